// The graph walk over hand-built graphs (test/fixtures/hash-graph.json): one
// component per scenario, its root record at the component's index.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graph.h"
#include "profile.h"

namespace {

// Walks small hand-built graphs and checks which profile is reached, by which method and in how
// many steps. Each enumerator is the index of both a root record and a component in the fixture,
// so their order must match it. SetUp opens the image and fills the graph settings; a test changes
// tolerances or switches graphs on and off, calls walk, then reads the state and result left in
// the fixture. Settings last until the test changes them, while the result is cleared on each
// walk.
enum Component {
	CYCLE, ROLL, SHORT_TEXT, SIGNED, DIFFERENCE, DRIFT, SINGLE_DIFFERENCE, TABLE, LIST,
	GRAPHS, BAD_WINDOW, BAD_OFFSET, BAD_TABLE, COMPONENT_COUNT
};

// The matched text buffer has one character more than this, for the terminator.
constexpr size_t kCapacity = 500;

class HashGraph : public ::testing::Test {
protected:
	void SetUp() override {
		std::ifstream in(QVX_FIXTURE_DIR "/hash-graph.hash", std::ios::binary);
		image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		// A file that could not be opened reads as no bytes and stops here.
		ASSERT_FALSE(image_.empty());
		ASSERT_EQ(STATUS_SUCCESS, quorvexHashImageOpen(image_.data(), (uint32_t)image_.size(), &header_, collections_));
		graph_.nodes = collections_[HASH_COLLECTION_NODES];
		// A node takes at least 18 bytes before its records, so 1800 bytes could hold no more than
		// 100 nodes. A walk longer than that has met a node twice, which is how a cycle is ended.
		graph_.maxNodesInWalk = header_.nodes.length / 18;
		// The performance graph stays off unless a test turns it on.
		graph_.usePredictiveGraph = true;
		matched_.assign(kCapacity + 1, '\0');
		offsets_.assign(COMPONENT_COUNT, -1);
		overridden_.assign(COMPONENT_COUNT, 0);
	}
	void TearDown() override { quorvexHashImageFreeCollections(collections_); }

	// A walk leaves a profile offset in its state, while the fixture is described by profile ids;
	// this turns the id into the offset to compare with.
	int32_t profileOffset(uint32_t id) {
		uint32_t offset = 0;
		EXPECT_NE(nullptr, quorvexProfileGetOffsetForProfileId(collections_[HASH_COLLECTION_PROFILE_OFFSETS], id, &offset, nullptr)) << id;
		return (int32_t)offset;
	}

	// Walks the component's graphs for the text; returns whether it matched.
	bool walk(Component c, const std::string &text, quorvexException *exception = nullptr) {
		// Copied into a member because the result points at the text and is read after the
		// caller's string may be gone.
		text_ = text;
		result_ = {};
		result_.matchedUserAgent = matched_.data();
		result_.matchedUserAgentLength = kCapacity;
		// Unmatched places keep their underscore. The character after these was set to zero in
		// SetUp and is left alone.
		memset(matched_.data(), '_', kCapacity);
		result_.targetUserAgent = text_.c_str();
		result_.targetUserAgentLength = text_.size();
		result_.profileOffsets = offsets_.data();
		result_.profileIsOverridden = overridden_.data();
		// Clears what an earlier walk in the same test stored, so -1 means that this walk stored
		// nothing.
		std::fill(offsets_.begin(), offsets_.end(), -1);
		quorvexCollectionItem rootItem, componentItem;
		quorvexCollectionItemInit(&rootItem);
		quorvexCollectionItemInit(&componentItem);
		quorvexCollectionKey rootKey = { (uint32_t)c, &quorvexHashKeyTypeRootNodes };
		auto *roots = (const quorvexHashRootNodes *)collections_[HASH_COLLECTION_ROOT_NODES]->get(
			collections_[HASH_COLLECTION_ROOT_NODES], &rootKey, &rootItem, nullptr);
		EXPECT_NE(nullptr, roots);
		// Components are read one after another; skip to the one wanted.
		uint32_t componentOffset = 0;
		const quorvexComponent *component = nullptr;
		for (int i = 0; i <= (int)c; i++) {
			// The item is used again for each component, so what it holds is released before the
			// next read.
			quorvexCollectionRelease(&componentItem);
			quorvexCollectionKey key = { componentOffset, &quorvexCollectionKeyTypeComponent };
			component = (const quorvexComponent *)collections_[HASH_COLLECTION_COMPONENTS]->get(
				collections_[HASH_COLLECTION_COMPONENTS], &key, &componentItem, nullptr);
			// Components differ in size, so the next one is found by adding the size of the one
			// just read.
			componentOffset += quorvexComponentSize(component);
		}
		quorvexHashWalkStateInit(&state_, &graph_, &result_, exception);
		bool found = quorvexHashGraphEvaluateRoots(&state_, (uint32_t)c, component, roots);
		// Must follow the evaluation, matched or not: it fills in the method and closes the
		// matched text. The root and component items are released after it, once the walk has
		// finished with them.
		quorvexHashGraphCompleteResult(&state_);
		quorvexCollectionRelease(&rootItem);
		quorvexCollectionRelease(&componentItem);
		return found;
	}

	// Reads up to the terminator, so it relies on the completed result ending the text at the
	// length of the target, not at the end of the buffer.
	std::string matchedText() const { return std::string(result_.matchedUserAgent); }

	// The collections read straight from these bytes, so the vector must not be resized while they
	// are open. A byte changed here is seen by the next walk, which the negative count test
	// depends on.
	std::vector<uint8_t> image_;
	quorvexDataSetHashHeader header_;
	quorvexCollection *collections_[QUORVEX_HASH_COLLECTION_COUNT];
	quorvexHashGraph graph_ = {};
	quorvexHashWalkState state_;
	quorvexResultHash result_;
	std::string text_;
	std::vector<char> matched_;
	std::vector<int32_t> offsets_;
	std::vector<uint8_t> overridden_;
};

TEST(HashWindow, PowersAndRollingHash) {
	// Entry 0 is zero, not one; the last character of a window is added without a multiplier.
	EXPECT_EQ(0u, quorvexHashPowers[0]);
	EXPECT_EQ(997u, quorvexHashPowers[1]);
	EXPECT_EQ(994009u, quorvexHashPowers[2]);
	// 97 * 994009 + 98 * 997 + 99 = 96516678. Rolling on to "bcd" takes off 97 * 994009,
	// multiplies the rest, 97805, by 997 and adds 100, giving 97511685.
	EXPECT_EQ(96516678u, quorvexHashWindow("abc", 3));
	EXPECT_EQ(97511685u, quorvexHashWindow("bcd", 3));
	// Bytes above 127 count as negative characters.
	EXPECT_EQ((uint32_t)-23, quorvexHashWindow("\xe9", 1));
}

// The window "abc" does not match and "bcd" does, within the same node, so the count stays at one
// iteration.
TEST_F(HashGraph, RollsToTheSecondWindow) {
	ASSERT_TRUE(walk(ROLL, "abcd"));
	EXPECT_EQ(profileOffset(101), state_.profileOffset);
	EXPECT_EQ("_bcd", matchedText());
	EXPECT_EQ(1, result_.matchedNodes);
	EXPECT_EQ(1, result_.iterations);
	EXPECT_EQ(MATCH_METHOD_PREDICTIVE, result_.method);
}

TEST_F(HashGraph, TextShorterThanTheWindowFollowsNoMatch) {
	ASSERT_TRUE(walk(SHORT_TEXT, "a"));
	EXPECT_EQ(profileOffset(202), state_.profileOffset);
	EXPECT_EQ(2, result_.iterations);
	EXPECT_EQ("a", matchedText());
	// Nothing can match an empty text, yet the state still ends at the default profile 200. The
	// return value and the method tell a default from a match.
	EXPECT_FALSE(walk(SHORT_TEXT, ""));
	EXPECT_EQ(profileOffset(200), state_.profileOffset);
	EXPECT_EQ(MATCH_METHOD_NONE, result_.method);
}

TEST_F(HashGraph, BytesAboveAsciiAreSigned) {
	// Two literals, because A is a hex digit and would otherwise be read as part of the escape.
	ASSERT_TRUE(walk(SIGNED, "\xe9" "A"));
	EXPECT_EQ(profileOffset(301), state_.profileOffset);
}

TEST_F(HashGraph, HashTableSlotsAndCollisionRuns) {
	struct { const char *text; uint32_t profile; bool found; } cases[] = {
		{ "b", 701, true },  // the slot itself
		{ "a", 702, true },  // first of the run
		{ "c", 703, true },  // later in the run
		{ "d", 700, false }, // stored after the run, but its slot holds another code
		{ "e", 700, false },
	};
	// A code is reached through its slot alone, so a record stored elsewhere in the node, as for
	// d, is not found and the walk takes the no-match branch to 700.
	for (const auto &c : cases) {
		EXPECT_EQ(c.found, walk(TABLE, c.text)) << c.text;
		EXPECT_EQ(profileOffset(c.profile), state_.profileOffset) << c.text;
	}
}

TEST_F(HashGraph, SortedListFindsEveryCodeAtAnyPosition) {
	const char *words[] = { "foo", "bar", "baz", "qux", "abc" };
	for (uint32_t i = 0; i < 5; i++) {
		// Moves each word one place further on: "--foo" first, "------abc" last.
		std::string text = std::string(i + 2, '-') + words[i];
		ASSERT_TRUE(walk(LIST, text)) << text;
		EXPECT_EQ(profileOffset(801 + i), state_.profileOffset);
		EXPECT_EQ(std::string(i + 2, '_') + words[i], matchedText());
	}
	EXPECT_FALSE(walk(LIST, "abd-zzz"));
	// The window at the first position is the last tested when the range ends there.
	EXPECT_FALSE(walk(LIST, std::string(11, '-') + "foo"));
	// Ten dashes put the word at position 10, the last that is tested; eleven put it one beyond.
	EXPECT_TRUE(walk(LIST, std::string(10, '-') + "foo"));
}

TEST_F(HashGraph, ExactWalkIsNotRepeatedWithoutTolerances) {
	EXPECT_FALSE(walk(DIFFERENCE, "aop"));
	EXPECT_EQ(3, result_.iterations);
	EXPECT_EQ(profileOffset(400), state_.profileOffset);
}

TEST_F(HashGraph, DifferenceRetriesFromTheDeepestNode) {
	graph_.difference = 5;
	// Exact walk of three nodes, then break depths 3 and 2 find nothing; depth 1 lets
	// the second node match 'o' to 'q' within 2.
	ASSERT_TRUE(walk(DIFFERENCE, "aop"));
	EXPECT_EQ(profileOffset(403), state_.profileOffset);
	// Three nodes in the exact walk, three each at break depths 3 and 2, then two at depth 1,
	// where the second node matches and ends the walk: 11 in all.
	EXPECT_EQ(3 + 3 + 3 + 2, result_.iterations);
	EXPECT_EQ(2, result_.difference);
	EXPECT_EQ(1, result_.matchedNodes);
	EXPECT_EQ("_o_", matchedText());
	// Out of reach of the tolerance: every retry is counted.
	graph_.difference = 1;
	// The letters o and q are 2 apart, so a tolerance of 1 finds nothing. The exact walk and three
	// full retries make 12.
	EXPECT_FALSE(walk(DIFFERENCE, "aop"));
	EXPECT_EQ(3 + 3 * 3, result_.iterations);
	EXPECT_EQ(0, result_.difference);
}

TEST_F(HashGraph, SingleHashDifferenceKeepsTheClosestWindow) {
	graph_.difference = 5;
	// The b is 1 away from the code sought and the a is 2 away, both within the tolerance of 5.
	// The b must win in "ba" and in "ab", so the first acceptable window is not simply taken.
	ASSERT_TRUE(walk(SINGLE_DIFFERENCE, "ba"));
	EXPECT_EQ(profileOffset(601), state_.profileOffset);
	EXPECT_EQ(1, result_.difference);
	EXPECT_EQ(2 + 2 + 2, result_.iterations);
	EXPECT_EQ("b_", matchedText());
	ASSERT_TRUE(walk(SINGLE_DIFFERENCE, "ab"));
	EXPECT_EQ("_b", matchedText());
}

TEST_F(HashGraph, DriftWidensWithinTheText) {
	// The range begins at position 3. In the first row "ab" is at 0, three places before it; in
	// the third it is at 7, four places after 3. A drift of 2 reaches back to position 1 and so
	// misses a match at 0.
	struct { const char *text; int32_t drift; bool found; int32_t driftReported; } cases[] = {
		{ "abxyzw", 10, true, 3 },      // widened to start at 0, not at -7
		{ "xyzab", 10, true, 0 },       // found in range: no drift
		{ "xxxxxxxab", 10, true, 4 },   // after the range
		{ "abxyzw", 2, false, 0 },      // widened to 1 only
		{ "xxxxxxxab", 0, false, 0 },
	};
	for (const auto &c : cases) {
		graph_.drift = c.drift;
		EXPECT_EQ(c.found, walk(DRIFT, c.text)) << c.text;
		EXPECT_EQ(c.driftReported, result_.drift) << c.text;
		EXPECT_EQ(profileOffset(c.found ? 501 : 500), state_.profileOffset) << c.text;
	}
}

TEST_F(HashGraph, DifferenceAndDriftTogetherDoNotWiden) {
	graph_.difference = 1;
	graph_.drift = 10;
	// Drift alone finds it before the combined pass is tried.
	EXPECT_TRUE(walk(DRIFT, "abxyzw"));
	EXPECT_EQ(3, result_.drift);
	graph_.drift = 0;
	// With drift off, the difference tolerance still looks at the original positions, where "ab"
	// is not found.
	EXPECT_FALSE(walk(DRIFT, "abxyzw"));
}

TEST_F(HashGraph, MethodFollowsTheGraphsThatMatched) {
	struct { bool performance, predictive; const char *text; bool found; quorvexHashMatchMethod method; uint32_t profile; } cases[] = {
		{ true, true, "P", true, MATCH_METHOD_PERFORMANCE, 901 },
		{ true, true, "Q", true, MATCH_METHOD_PREDICTIVE, 902 },
		{ false, true, "P", false, MATCH_METHOD_NONE, 900 },
		{ true, false, "Q", false, MATCH_METHOD_NONE, 900 },
		{ false, false, "PQ", false, MATCH_METHOD_NONE, 0 },
	};
	for (const auto &c : cases) {
		graph_.usePerformanceGraph = c.performance;
		graph_.usePredictiveGraph = c.predictive;
		EXPECT_EQ(c.found, walk(GRAPHS, c.text)) << c.text;
		EXPECT_EQ(c.method, result_.method) << c.text;
		// With both graphs off no node is visited, so the last row has no profile to compare.
		if (c.profile != 0) {
			EXPECT_EQ(profileOffset(c.profile), state_.profileOffset) << c.text;
		}
		// Even a match is left in the state and not stored here; storing it is up to the caller.
		EXPECT_EQ(-1, offsets_[GRAPHS]);
	}
	// Both graphs matching for one result makes the method combined.
	graph_.usePerformanceGraph = true;
	graph_.usePredictiveGraph = true;
	walk(GRAPHS, "P");
	// The walk of "P" ends with the performance match, so the second count is raised by hand
	// before the method is worked out again.
	state_.predictiveMatches++;
	quorvexHashGraphCompleteResult(&state_);
	EXPECT_EQ(MATCH_METHOD_COMBINED, result_.method);
}

TEST_F(HashGraph, AllowUnmatchedStoresTheDefaultProfile) {
	graph_.usePerformanceGraph = false;
	graph_.usePredictiveGraph = false;
	graph_.allowUnmatched = true;
	EXPECT_FALSE(walk(GRAPHS, "P"));
	// No graph ran, yet the default is stored in the component's slot, unlike an ordinary miss,
	// which leaves -1.
	EXPECT_EQ(profileOffset(900), offsets_[GRAPHS]);
	EXPECT_EQ(MATCH_METHOD_NONE, result_.method);
	EXPECT_EQ(0, result_.iterations);
}

TEST_F(HashGraph, MalformedGraphsEndWithAStatus) {
	struct { Component component; quorvexStatusCode status; } cases[] = {
		{ CYCLE, STATUS_BAD_DATA_FORMAT },
		{ BAD_WINDOW, STATUS_BAD_DATA_FORMAT },
		{ BAD_OFFSET, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE },
	};
	for (const auto &c : cases) {
		// Repeated with no exception to write to: the walk must still stop and report no match
		// when it has nowhere to put the status.
		for (bool withException : { true, false }) {
			QUORVEX_EXCEPTION_CREATE;
			EXPECT_FALSE(walk(c.component, "abc", withException ? exception : nullptr));
			if (withException) {
				EXPECT_EQ(c.status, exception->status) << c.component;
			}
			EXPECT_LE((uint32_t)result_.iterations, graph_.maxNodesInWalk);
		}
	}
	// Table indexes outside the node are never followed.
	graph_.usePerformanceGraph = true;
	QUORVEX_EXCEPTION_CREATE;
	EXPECT_FALSE(walk(BAD_TABLE, "ab", exception));
	// Unlike the cases above, a bad table index is no error. It counts as no match, and the walk
	// ends at the default 1300.
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	EXPECT_EQ(profileOffset(1300), state_.profileOffset);
}

// A node whose record count is negative holds no records: it matches nothing, by
// table or by binary search, and the walk goes on along its no-match branch.
TEST_F(HashGraph, NegativeHashCountsHoldNoRecords) {
	graph_.usePerformanceGraph = true;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	quorvexCollectionKey key = { (uint32_t)ROLL, &quorvexHashKeyTypeRootNodes };
	auto *roots = (const quorvexHashRootNodes *)collections_[HASH_COLLECTION_ROOT_NODES]->get(
		collections_[HASH_COLLECTION_ROOT_NODES], &key, &item, nullptr);
	ASSERT_NE(nullptr, roots);
	std::vector<uint8_t *> nodes;
	for (int32_t root : { roots->performanceRoot, roots->predictiveRoot }) {
		// Root offsets count from the start of the nodes collection, so its own start in the image
		// is added. A root of 0 means that there is no such graph.
		if (root > 0) nodes.push_back(image_.data() + header_.nodes.start + root);
	}
	quorvexCollectionRelease(&item);
	ASSERT_FALSE(nodes.empty());
	for (int32_t count : { INT32_MIN, -1 }) {
		// A table size of 0 selects the binary search and 3 the table lookup, so both see each
		// negative count.
		for (int32_t table : { 0, 3 }) {
			for (uint8_t *node : nodes) {
				// The record count is at byte 10 of a node and the table size at 14. memcpy is
				// used because nodes need not be aligned.
				memcpy(node + 10, &count, sizeof(count));
				memcpy(node + 14, &table, sizeof(table));
			}
			QUORVEX_EXCEPTION_CREATE;
			EXPECT_FALSE(walk(ROLL, "abcd", exception)) << count << " " << table;
			EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception)) << count << " " << table;
			EXPECT_EQ(0, result_.matchedNodes);
		}
	}
}

} // namespace
