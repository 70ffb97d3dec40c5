// EngineBase: evidence keys from headers and overridable properties, the data
// update address, and ConfigBase's temporary directories and virtual concurrency.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineBase.hpp"

using namespace Quorvex::Common;

namespace {

// Drives EngineBase and ConfigBase through minimal concrete subclasses, so no data file is needed.
// TestEngine re-exports the key builders as public, and Headers assembles a core header array for
// them. The key tests pass input to a builder and compare the whole list from getKeys, which
// accumulates over the calls made on one engine. The other tests go through the public setters
// and, for ConfigBase, also read the core structure that the setters fill.
class TestConfig : public ConfigBase {
public:
	// The base is constructed before core, so it is handed the address of a member whose
	// initialiser has not run yet. Anything the base constructor wrote there would be cleared by
	// the = {} that follows.
	TestConfig() : ConfigBase(&core) {}
	quorvexConfigBase core = {};
};

class TestEngine : public EngineBase {
public:
	explicit TestEngine(ConfigBase *config) : EngineBase(config, nullptr) {}
	using EngineBase::addHeaderKeys;
	using EngineBase::addOverrideKeys;
	using EngineBase::appendKey;

	std::unique_ptr<ResultsBase> processBase(EvidenceBase *) override { return nullptr; }
	void refreshData(const unsigned char[], int32_t) override {}
	void refreshData(const void *, int32_t) override {}
	void refreshData(const char *) override {}
	void refreshData() override {}
	std::string getDataFilePath() override { return ""; }
	std::string getDataFileTempPath() override { return ""; }
	Date getPublishedTime() override { return Date(); }
	Date getUpdateAvailableTime() override { return Date(); }
	std::string getProduct() override { return "Product"; }
	std::string getType() override { return "Type"; }
};

// Unique headers built by hand: only the names matter to the keys.
class Headers {
public:
	// The parameter hides the member, so this-> matters in the body: each header.name has to point
	// into the copy held by the object, because the caller's list is usually a temporary that is
	// gone after construction.
	explicit Headers(const std::vector<std::string> &names) : names(names) {
		for (size_t i = 0; i < this->names.size(); i++) {
			quorvexHeader header = {};
			header.index = (uint32_t)i;
			header.name = this->names[i].data();
			header.nameLength = this->names[i].size();
			items.push_back(header);
		}
		// The items pointer is taken only after the loop, since push_back may move the vector's
		// storage while it grows.
		headers.count = headers.capacity = (uint32_t)items.size();
		headers.items = items.data();
	}
	const quorvexHeaders *get() const { return &headers; }

private:
	// items points into names and headers points into items, so the three have to live together,
	// and a copied object would still refer to the vectors of its source.
	std::vector<std::string> names;
	std::vector<quorvexHeader> items;
	quorvexHeaders headers = {};
};

using Keys = std::vector<std::string>;

TEST(OoEngineBase, HeaderKeysInHeaderOrderWithOptionalUpperPrefix) {
	// The second entry joins two header names with \x1f. It yields no keys, while its neighbours
	// yield a header and a query key each. The escape stops before the S because S is not a
	// hexadecimal digit.
	Headers headers({ "User-Agent", std::string("Sec-CH-UA-Platform\x1fSec-CH-UA-Platform-Version"),
		"Sec-CH-UA" });
	TestConfig config;
	{
		TestEngine engine(&config);
		engine.addHeaderKeys(headers.get());
		EXPECT_EQ(*engine.getKeys(), (Keys{ "header.User-Agent", "query.User-Agent",
			"header.Sec-CH-UA", "query.Sec-CH-UA" }));
	}
	// A second engine is built for the prefixed case, because keys already added to the first one
	// would stay in its list.
	config.setUseUpperPrefixHeaders(true);
	TestEngine engine(&config);
	engine.addHeaderKeys(headers.get());
	EXPECT_EQ(*engine.getKeys(), (Keys{ "header.HTTP_User-Agent", "query.HTTP_User-Agent",
		"header.HTTP_Sec-CH-UA", "query.HTTP_Sec-CH-UA" }));
}

TEST(OoEngineBase, AppendKeyKeepsOneOfEachExactKey) {
	TestConfig config;
	TestEngine engine(&config);
	// The pointer is fetched before any key exists and still shows the later ones, so getKeys
	// exposes the live list and not a snapshot.
	const std::vector<std::string> *keys = engine.getKeys();
	engine.appendKey("header.a");
	engine.appendKey("header.a");
	engine.appendKey("header.A");
	EXPECT_EQ(*keys, (Keys{ "header.a", "header.A" }));
	EXPECT_TRUE(engine.getIsThreadSafe());
	EXPECT_EQ(engine.getMetaData(), nullptr);
}

TEST(OoEngineBase, OverrideKeysWithAndWithoutPrefix) {
	// The override array points at available-property entries whose names are
	// string records.
	std::vector<uint8_t> record = { 6, 0, 'W', 'i', 'd', 't', 'h', 0 };
	quorvexPropertyAvailable available = {};
	available.name.data.ptr = record.data();
	available.name.data.used = (uint32_t)record.size();
	struct {
		quorvexOverridePropertyArray array;
		quorvexOverrideProperty items[1];
	} overrides = {};
	overrides.array.count = overrides.array.capacity = 1;
	// The core array reaches its entries through a pointer, which has to be aimed at the
	// neighbouring member by hand.
	overrides.array.items = overrides.items;
	overrides.items[0] = { 0, &available };

	TestConfig config;
	TestEngine engine(&config);
	overrides.array.prefix = true;
	engine.addOverrideKeys(&overrides.array);
	overrides.array.prefix = false;
	// The second call appends to the keys of the first. One property thus gives four keys: cookie
	// and query with the QVX_ prefix, then the same pair without it.
	engine.addOverrideKeys(&overrides.array);
	EXPECT_EQ(*engine.getKeys(), (Keys{ "cookie.QVX_Width", "query.QVX_Width",
		"cookie.Width", "query.Width" }));

	available.name.data.ptr = nullptr;
	try {
		engine.addOverrideKeys(&overrides.array);
		FAIL();
	}
	catch (const std::invalid_argument &e) {
		EXPECT_STREQ(e.what(), "Override evidence key was null.");
	}
}

TEST(OoEngineBase, DataUpdateUrlHasNoDefault) {
	TestConfig config;
	TestEngine engine(&config);
	// The automatic updates flag follows the address: off while it is empty, on once one is set,
	// and off again after it is emptied.
	EXPECT_EQ(engine.getDataUpdateUrl(), "");
	EXPECT_FALSE(engine.getAutomaticUpdatesEnabled());
	engine.setDataUpdateUrl("https://updates.example/data");
	EXPECT_EQ(engine.getDataUpdateUrl(), "https://updates.example/data");
	EXPECT_TRUE(engine.getAutomaticUpdatesEnabled());
	engine.setDataUpdateUrl("");
	EXPECT_FALSE(engine.getAutomaticUpdatesEnabled());
}

TEST(OoConfigBase, TempDirectoriesPointIntoTheConfiguration) {
	TestConfig config;
	std::vector<std::string> directories = { "/tmp/a", "/tmp/b" };
	config.setTempDirectories(directories);
	directories.clear();
	EXPECT_EQ(config.getTempDirectories(), (std::vector<std::string>{ "/tmp/a", "/tmp/b" }));
	ASSERT_EQ(config.core.tempDirectoryCount, 2);
	EXPECT_STREQ(config.core.tempDirectories[1], "/tmp/b");
	// An empty list resets both the count and the pointer, so the core never sees a zero count
	// beside a stale array.
	config.setTempDirectories({});
	EXPECT_EQ(config.core.tempDirectoryCount, 0);
	EXPECT_EQ(config.core.tempDirectories, nullptr);

	config.setUseTempFile(true);
	config.setReuseTempFile(true);
	EXPECT_TRUE(config.core.useTempFile && config.core.reuseTempFile);
	const ConfigBase &base = config;
	// Through a const base reference a plain configuration reports 0, whereas the same call on a
	// ConfigHash reaches its override.
	EXPECT_EQ(base.getConcurrency(), 0);
}

}
