// Shared helpers for the Hash engine suites: a resource manager over a fixture
// data set, evidence built from key texts, and value texts read from results.
#ifndef QUORVEX_HASH_TEST_SUPPORT_H
#define QUORVEX_HASH_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "evidence.h"
#include "hash.h"
#include "resultsHash.h"

// The build must define QVX_FIXTURE_DIR; the stem "tiny" then gives that directory followed by
// "/tiny.hash".
inline std::string fixturePath(const std::string &stem) {
	return std::string(QVX_FIXTURE_DIR) + "/" + stem + ".hash";
}

// A file that cannot be opened gives an empty vector and no error, so a test that needs the
// fixture should check for empty first. Binary mode keeps the bytes free of newline translation.
inline std::vector<uint8_t> readFixture(const std::string &stem) {
	std::ifstream in(fixturePath(stem), std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A resource manager holding a data set built from a fixture, from memory (a copy
// the data set frees) or from the file.
class HashManager {
public:
	HashManager() = default;
	// A copy would make two destructors free the same manager.
	HashManager(const HashManager &) = delete;
	HashManager &operator=(const HashManager &) = delete;
	~HashManager() {
		if (ready_) quorvexResourceManagerFree(&manager_);
	}

	// Takes the configuration by value so that freeData can be set without touching the caller's.
	// Use one init per object, as neither init method frees a manager already held.
	quorvexStatusCode initFromMemory(const std::string &stem, quorvexConfigHash config,
		const char *properties = nullptr) {
		std::vector<uint8_t> image = readFixture(stem);
		void *copy = malloc(image.size());
		memcpy(copy, image.data(), image.size());
		config.b.freeData = true;
		quorvexPropertiesRequired required = { nullptr, 0, properties, nullptr };
		QUORVEX_EXCEPTION_CREATE;
		quorvexStatusCode status = quorvexHashInitManagerFromMemory(
			&manager_, &config, &required, copy, image.size(), exception);
		// With freeData set, a successful init hands the copy to the data set, and freeing it here
		// as well would be a double free. After a failure it still belongs to this method.
		if (status != STATUS_SUCCESS) free(copy);
		ready_ = status == STATUS_SUCCESS;
		return status;
	}

	quorvexStatusCode initFromFile(const std::string &stem, const quorvexConfigHash &config,
		const char *properties = nullptr) {
		quorvexPropertiesRequired required = { nullptr, 0, properties, nullptr };
		QUORVEX_EXCEPTION_CREATE;
		quorvexStatusCode status = quorvexHashInitManagerFromFile(
			&manager_, &config, &required, fixturePath(stem).c_str(), exception);
		ready_ = status == STATUS_SUCCESS;
		return status;
	}

	// Points into this object, so whatever is built on the manager has to be freed before the
	// HashManager goes out of scope.
	quorvexResourceManager *get() { return &manager_; }

private:
	quorvexResourceManager manager_ = {};
	bool ready_ = false;
};

// Evidence from "prefix.field" keys; the texts live as long as the object.
class TestEvidence {
public:
	explicit TestEvidence(std::vector<std::pair<std::string, std::string>> entries) {
		// The extra one keeps the capacity at 1 or more, even for an empty list of entries.
		evidence_ = quorvexEvidenceCreate((uint32_t)entries.size() + 1);
		for (auto &entry : entries) {
			texts_.push_back(entry.first);
			const std::string &key = texts_.back();
			texts_.push_back(entry.second);
			const std::string &value = texts_.back();
			const quorvexEvidencePrefixMap *prefix = quorvexEvidenceMapPrefix(key.c_str());
			EXPECT_NE(nullptr, prefix) << key;
			quorvexEvidenceAddPair(evidence_, prefix->prefixEnum, key.c_str() + prefix->prefixLength,
				key.size() - prefix->prefixLength, value.c_str(), value.size());
		}
	}
	// The evidence goes first: members are destroyed after this body, so texts_ still holds the
	// strings while the array is freed.
	~TestEvidence() { quorvexEvidenceFree(evidence_); }
	TestEvidence(const TestEvidence &) = delete;
	TestEvidence &operator=(const TestEvidence &) = delete;
	quorvexEvidenceKeyValuePairArray *get() { return evidence_; }

private:
	quorvexEvidenceKeyValuePairArray *evidence_;
	// A list, because push_back never moves its elements. In a vector, growth would move short
	// strings stored inside the objects and leave the pointers given to the evidence dangling.
	std::list<std::string> texts_;
};

inline int requiredIndex(quorvexResultsHash *results, const char *name) {
	return quorvexPropertiesGetRequiredPropertyIndexFromName(results->dataSet->b.available, name);
}

// The value texts of the property, or {"<null>"} when there are none.
inline std::vector<std::string> valuesOf(quorvexResultsHash *results, const char *name) {
	QUORVEX_EXCEPTION_CREATE;
	quorvexCollectionItem *items = quorvexResultsHashGetValues(results, requiredIndex(results, name), exception);
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception)) << name;
	if (items == nullptr) return { "<null>" };
	std::vector<std::string> texts;
	// Each text is copied into its own string, so the returned vector can outlive the results.
	for (uint32_t i = 0; i < results->values.count; i++) {
		texts.push_back(quorvexStringText((const quorvexString *)items[i].data.ptr));
	}
	return texts;
}

// Values "a" and "b" give "a|b", a single value comes back without a bar, and a property without
// values gives "<null>".
inline std::string valueOf(quorvexResultsHash *results, const char *name) {
	std::vector<std::string> texts = valuesOf(results, name);
	std::string joined;
	for (size_t i = 0; i < texts.size(); i++) joined += (i ? "|" : "") + texts[i];
	return joined;
}

// A null return becomes "<cut>" followed by what the buffer holds, so a test can compare that
// outcome as text too.
inline std::string deviceIdOf(quorvexResultsHash *results) {
	char buffer[QUORVEX_HASH_DEVICE_ID_SIZE];
	const char *text = quorvexHashGetDeviceIdFromResults(results, buffer, sizeof(buffer), nullptr);
	return text == nullptr ? std::string("<cut>") + buffer : std::string(text);
}

#endif
