// Fuzz target: any bytes as a data file holding one fixed-size and one variable-size
// collection, described by the first 24 bytes (two 12-byte collection headers). Every
// record is read through the file, cache and loaded variants, which must agree with
// each other on which reads succeed and on the bytes read, and never read outside the
// file or their buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "collectionFile.h"

namespace {

const quorvexCollectionKeyType *const variableTypes[] = {
	&quorvexCollectionKeyTypeString, &quorvexCollectionKeyTypeProfile, &quorvexCollectionKeyTypeComponent,
};

std::string tempPath() {
	char name[64];
	snprintf(name, sizeof(name), "/tmp/qvx-fuzz-collection-%d", (int)getpid());
	return name;
}

struct Outcome {
	bool ok;
	std::string bytes;
};

// Reads one record. For a fixed-size collection `fixedBytes` is the record's size as
// a file read sees it (the larger of the element size and the key type's bytes).
Outcome read(quorvexCollection *c, uint32_t key, const quorvexCollectionKeyType *type, uint32_t fixedBytes) {
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	quorvexCollectionKey k = { key, type };
	QUORVEX_EXCEPTION_CREATE;
	const uint8_t *bytes = (const uint8_t *)c->get(c, &k, &item, exception);
	Outcome o = { bytes != nullptr && QUORVEX_EXCEPTION_OKAY(exception), std::string() };
	if (o.ok) {
		uint32_t size = fixedBytes != 0 ? fixedBytes : type->getFinalSize != nullptr ?
			type->getFinalSize(bytes, nullptr) : type->initialBytesCount;
		// File and cache items hold exactly the bytes read; memory items point into
		// the block, whose bounds the memory get checks.
		if (strcmp(c->type, "CollectionMemory") != 0 && size > item.data.used) abort();
		o.bytes.assign((const char *)bytes, size);
		quorvexCollectionRelease(&item);
	}
	return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 24 || size > 1 << 16) return 0;
	quorvexCollectionHeader headers[2];
	for (int h = 0; h < 2; h++) {
		const uint8_t *p = data + 12 * h;
		headers[h] = { quorvexReadUInt32(p) % (uint32_t)(size + 16), quorvexReadUInt32(p + 4) % (uint32_t)(size + 16),
			quorvexReadUInt32(p + 8) % 64 };
	}
	headers[0].count = headers[0].count == 0 ? 1 : headers[0].count; // fixed
	headers[1].count = 0;                                              // variable
	std::string path = tempPath();
	FILE *out = fopen(path.c_str(), "wb");
	if (out == nullptr) return 0;
	fwrite(data, 1, size, out);
	fclose(out);

	quorvexFilePool pool;
	quorvexFilePoolReset(&pool);
	if (quorvexFilePoolInit(&pool, path.c_str(), 2, nullptr) != STATUS_SUCCESS) {
		quorvexFilePoolRelease(&pool);
		return 0;
	}
	const quorvexCollectionConfig configs[3] = { { true, 0, 0 }, { false, 0, 0 }, { false, 4, 2 } };
	quorvexCollection *c[3][2] = {};
	FILE *file = fopen(path.c_str(), "rb");
	for (int v = 0; v < 3; v++) {
		c[v][0] = quorvexCollectionCreateFromFile(file, &pool, &configs[v], headers[0], quorvexCollectionReadFileFixed);
		c[v][1] = quorvexCollectionCreateFromFile(file, &pool, &configs[v], headers[1], quorvexCollectionReadFileVariableKey);
	}
	fclose(file);
	// Only collections that fit in the file can be loaded; the others are compared
	// between the file and cache variants alone.
	for (int kind = 0; kind < 2; kind++) {
		if (c[1][kind] == nullptr || c[2][kind] == nullptr) continue;
		uint32_t limit = kind == 0 ? headers[0].count + 1 : headers[1].length + 1;
		// A cache knows records by position only, so one collection is read with one
		// record kind: the last byte of the second header chooses it.
		const quorvexCollectionKeyType *t = kind == 0 ? &quorvexCollectionKeyTypeInteger : variableTypes[data[23] % 3];
		uint32_t expect = kind == 0 ? (c[1][0]->elementSize > 4 ? c[1][0]->elementSize : 4) : 0;
		for (uint32_t key = 0; key < limit && key < 512; key++) {
			Outcome file = read(c[1][kind], key, t, expect);
			Outcome cached = read(c[2][kind], key, t, expect);
			if (file.ok != cached.ok || file.bytes != cached.bytes) abort();
			if (c[0][kind] != nullptr) {
				Outcome loaded = read(c[0][kind], key, t, expect);
				if (loaded.ok != file.ok || (loaded.ok && loaded.bytes != file.bytes)) abort();
			}
		}
	}
	for (int v = 0; v < 3; v++) {
		for (int kind = 0; kind < 2; kind++) {
			if (c[v][kind] != nullptr) c[v][kind]->freeCollection(c[v][kind]);
		}
	}
	quorvexFilePoolRelease(&pool);
	unlink(path.c_str());
	return 0;
}
