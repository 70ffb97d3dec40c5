// The ways an exact walk over memory nodes can scan (one window at a time, through node
// filters, eight or sixteen windows at once) must find the same windows. Seeded random graphs of
// single-code, table and sorted-list nodes with wide position ranges, whose codes are
// windows of the texts walked, so that matches fall at every place in a block of
// eight, at the ends of ranges and past the prefix hashes (rolled windows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "graph.h"
#include "nodeFilters.h"

namespace {

void putInt32(std::vector<uint8_t> &out, int32_t v) {
	for (int i = 0; i < 4; i++) out.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}

void putInt16(std::vector<uint8_t> &out, int16_t v) {
	out.push_back((uint8_t)v);
	out.push_back((uint8_t)((uint16_t)v >> 8));
}

struct Record { uint32_t code; int32_t next; };

// One node's bytes: a hash table of tableSize slots (codes alone in their slot held
// there, the others in runs ended by a code 0) or, with tableSize 0, a sorted list.
void putNode(std::vector<uint8_t> &out, int32_t noMatch, int16_t first, int16_t last, uint8_t window,
	std::vector<Record> records, uint32_t tableSize) {
	std::vector<Record> laid;
	if (tableSize == 0) {
		std::sort(records.begin(), records.end(), [](const Record &a, const Record &b) { return a.code < b.code; });
		laid = records;
	} else {
		std::map<uint32_t, std::vector<Record>> bySlot;
		for (const Record &r : records) bySlot[r.code % tableSize].push_back(r);
		laid.assign(tableSize, Record{ 0, 0 });
		for (auto &[slot, group] : bySlot) {
			if (group.size() == 1) {
				laid[slot] = group[0];
				continue;
			}
			laid[slot] = Record{ 0, (int32_t)laid.size() };
			laid.insert(laid.end(), group.begin(), group.end());
			laid.push_back(Record{ 0, 0 });
		}
	}
	putInt32(out, noMatch);
	out.push_back(0);
	putInt16(out, first);
	putInt16(out, last);
	out.push_back(window);
	putInt32(out, (int32_t)laid.size());
	putInt32(out, (int32_t)tableSize);
	for (const Record &r : laid) {
		putInt32(out, (int32_t)r.code);
		putInt32(out, r.next);
	}
}

struct Outcome {
	bool found;
	int32_t profile, iterations, nodes;
	quorvexStatusCode status;
	std::string matched;
	bool operator==(const Outcome &) const = default;
};

class HashGraphScan : public ::testing::Test {
protected:
	static constexpr int kNodes = 60;

	// Builds a graph whose nodes take their codes from windows of the texts.
	void build(uint32_t seed, const std::vector<std::string> &texts) {
		std::mt19937 random(seed);
		auto between = [&](int low, int high) { return (int)(random() % (uint32_t)(high - low + 1)) + low; };
		std::vector<uint8_t> windows(kNodes);
		std::vector<std::vector<Record>> records(kNodes);
		std::vector<int32_t> noMatch(kNodes);
		std::vector<uint32_t> tables(kNodes);
		// A target: a later node, or a leaf (a negated profile offset).
		auto target = [&](int from) { return from + 1 < kNodes && between(0, 3) > 0 ? -(from + 1 + between(0, kNodes - from - 2)) - 1000 : -between(1, 50); };
		for (int i = 0; i < kNodes; i++) {
			windows[i] = (uint8_t)between(1, 24);
			const int shape = between(0, 2);
			// Up to 40 codes keep a filter within registers; up to 150, one read from memory.
			const int count = shape == 0 ? 1 : between(0, 3) == 0 ? between(41, 150) : between(2, 40);
			for (int k = 0; k < count; k++) {
				const std::string &text = texts[random() % texts.size()];
				uint32_t code = random();
				if (text.size() >= windows[i] && between(0, 3) > 0) {
					code = quorvexHashWindow(text.data() + random() % (text.size() - windows[i] + 1), windows[i]);
				}
				bool known = false;
				for (const Record &r : records[i]) known = known || r.code == code;
				if (!known) records[i].push_back(Record{ code, target(i) });
			}
			tables[i] = shape == 2 ? (uint32_t)between(1, (int)records[i].size() * 2) : 0;
			noMatch[i] = target(i);
		}
		// Lay the nodes out, then turn the node numbers into their offsets. Offset 0
		// holds a node no branch can name.
		std::vector<int32_t> offsets(kNodes);
		for (int pass = 0; pass < 2; pass++) {
			nodes_.clear();
			putNode(nodes_, -1, 0, 0, 1, { { 1, -1 } }, 0);
			for (int i = 0; i < kNodes; i++) {
				offsets[i] = (int32_t)nodes_.size();
				auto resolve = [&](int32_t next) { return next <= -1000 ? offsets[-(next + 1000)] : next; };
				std::vector<Record> resolved = records[i];
				for (Record &r : resolved) r.next = resolve(r.next);
				const bool root = i == 0;
				putNode(nodes_, resolve(noMatch[i]), (int16_t)(root ? 0 : between(-30, 30)),
					(int16_t)(root ? between(0, 1300) : between(-30, 30)), windows[i], resolved, tables[i]);
			}
		}
		root_ = offsets[0];
		quorvexMemoryReader reader = { nodes_.data(), nodes_.data(), nodes_.data() + nodes_.size(), (int32_t)nodes_.size() };
		quorvexCollectionHeader header = { 0, (uint32_t)nodes_.size(), 0 };
		collection_ = quorvexCollectionCreateFromMemory(&reader, header);
		ASSERT_NE(nullptr, collection_);
		graph_ = {};
		graph_.nodes = collection_;
		graph_.maxNodesInWalk = (uint32_t)nodes_.size() / 18 + 1;
		graph_.usePerformanceGraph = true;
		ASSERT_EQ(STATUS_SUCCESS, quorvexHashNodeFiltersBuild(&filters_, nodes_.data(), (uint32_t)nodes_.size()));
	}

	void TearDown() override {
		quorvexHashNodeFiltersFree(&filters_);
		if (collection_ != nullptr) collection_->freeCollection(collection_);
		collection_ = nullptr;
	}

	Outcome walk(const std::string &text) {
		std::vector<char> matched(2000, '_');
		int32_t offset = -1;
		uint8_t overridden = 0;
		quorvexResultHash result = {};
		result.matchedUserAgent = matched.data();
		result.matchedUserAgentLength = matched.size() - 1;
		result.targetUserAgent = text.data();
		result.targetUserAgentLength = text.size();
		result.profileOffsets = &offset;
		result.profileIsOverridden = &overridden;
		quorvexComponent component = {};
		quorvexHashRootNodes roots = { root_, 0 };
		QUORVEX_EXCEPTION_CREATE;
		quorvexHashWalkState state;
		quorvexHashWalkStateInit(&state, &graph_, &result, exception);
		const bool found = quorvexHashGraphEvaluateRoots(&state, 0, &component, &roots);
		quorvexHashGraphCompleteResult(&state);
		return Outcome{ found, state.profileOffset, result.iterations, result.matchedNodes, exception->status,
			std::string(matched.data(), std::min(text.size(), matched.size() - 1)) };
	}

	std::vector<uint8_t> nodes_;
	int32_t root_ = 0;
	quorvexCollection *collection_ = nullptr;
	quorvexHashNodeFilters filters_ = {};
	quorvexHashGraph graph_ = {};
};

TEST_F(HashGraphScan, FiltersAndVectorScansFindWhatOneByOneFinds) {
	std::mt19937 random(7);
	std::vector<std::string> texts;
	const std::string alphabet = "ab-/ (;\xe9";
	for (int i = 0; i < 60; i++) {
		// Mostly short texts; some longer than the prefix hashes; some with runs of
		// zero bytes, whose windows hash to 0 like a table's empty slots.
		size_t length = i % 10 == 9 ? 1000 + random() % 300 : random() % 200;
		std::string text;
		for (size_t k = 0; k < length; k++) text += i % 7 == 6 && k % 30 < 12 ? '\0' : alphabet[random() % alphabet.size()];
		texts.push_back(text);
	}
	const bool vector = quorvexHashVectorScanAvailable();
	const bool wide = vector && quorvexHashWideVectorScanAvailable();
	int found = 0;
	for (uint32_t seed = 1; seed <= 12; seed++) {
		TearDown();
		build(seed, texts);
		for (const std::string &text : texts) {
			graph_.filters = nullptr;
			graph_.vectorScan = false;
			graph_.wideVectorScan = false;
			const Outcome plain = walk(text);
			found += plain.found ? 1 : 0;
			graph_.filters = &filters_;
			EXPECT_TRUE(plain == walk(text)) << "filtered, seed " << seed << ", text of " << text.size();
			if (vector) {
				graph_.vectorScan = true;
				EXPECT_TRUE(plain == walk(text)) << "vector, seed " << seed << ", text of " << text.size();
			}
			if (wide) {
				// Sixteen windows a block, masked last blocks and the prefix hashes built
				// sixteen characters a step.
				graph_.wideVectorScan = true;
				EXPECT_TRUE(plain == walk(text)) << "wide vector, seed " << seed << ", text of " << text.size();
			}
		}
	}
	// The graphs must match often enough for the comparison to mean something.
	EXPECT_GT(found, 200);
}

} // namespace
