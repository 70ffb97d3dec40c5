// Fuzz target for the unique headers and the evidence iteration over them. The first
// byte sizes the pseudo-header buffer; the rest is split at newlines: lines before an
// empty line are the data set's header names (0x1F bytes make pseudo-headers), lines
// after it are header evidence as field=value. Every name and value lives in an
// allocation of exactly its size, so AddressSanitizer sees any read past it. Checks
// the finished array's invariants and that built values fit the buffer.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "evidence.h"
#include "headers.h"

namespace {

struct Names {
	std::vector<std::vector<uint8_t>> records;
	static int64_t get(void *state, uint32_t index, quorvexCollectionItem *item) {
		Names *names = (Names *)state;
		if (index >= names->records.size()) return -1;
		item->data.ptr = names->records[index].data();
		return index;
	}
};

struct Check {
	const char *buffer;
	size_t length;
};

bool checkPair(void *state, quorvexEvidenceKeyValuePair *pair) {
	Check *check = (Check *)state;
	if (pair->field == NULL) {
		// A built value: its text and NUL lie inside the buffer.
		if (pair->parsedValue != check->buffer || pair->parsedLength + 1 > check->length ||
			pair->parsedValue[pair->parsedLength] != '\0') {
			abort();
		}
	}
	return true;
}

void checkInvariants(const quorvexHeaders *headers) {
	if (headers->count != headers->capacity) abort();
	for (uint32_t i = 0; i < headers->count; i++) {
		const quorvexHeader *h = &headers->items[i];
		if (h->index != i || strlen(h->name) != h->nameLength || h->nameLength == 0) abort();
		for (uint32_t s = 0; s < h->segmentHeaders->count; s++) {
			const quorvexHeader *segment = h->segmentHeaders->items[s];
			if (segment < headers->items || segment >= headers->items + headers->count) abort();
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1) return 0;
	size_t bufferLength = data[0];
	std::vector<std::string> lines(1);
	for (size_t i = 1; i < size; i++) {
		if (data[i] == '\n') lines.emplace_back();
		else lines.back() += (char)data[i];
	}
	Names names;
	std::deque<std::vector<char>> texts; // elements never move
	size_t line = 0;
	for (; line < lines.size() && !lines[line].empty() && names.records.size() < 64; line++) {
		const std::string &n = lines[line];
		// The record's size covers the text and its NUL; the first byte can turn the
		// NUL into text, leaving a record whose text is not terminated.
		std::vector<uint8_t> r(2 + n.size() + 1, 0);
		int16_t recordSize = (int16_t)(n.size() + 1);
		memcpy(r.data(), &recordSize, 2);
		memcpy(r.data() + 2, n.data(), n.size());
		if (data[0] & 1) r.back() = 'x';
		names.records.push_back(r);
	}
	QUORVEX_EXCEPTION_CREATE;
	quorvexHeaders *headers = quorvexHeadersCreate(true, &names, Names::get, exception);
	if (headers == NULL) abort();
	checkInvariants(headers);

	quorvexEvidenceKeyValuePairArray *evidence = quorvexEvidenceCreate(2);
	for (line++; line < lines.size(); line++) {
		const std::string &l = lines[line];
		size_t eq = l.find('=');
		if (eq == std::string::npos) continue;
		texts.emplace_back(l.begin(), l.begin() + eq);
		const std::vector<char> &field = texts.back();
		texts.emplace_back(l.begin() + eq + 1, l.end());
		const std::vector<char> &value = texts.back();
		quorvexEvidenceAddPair(evidence, EVIDENCE_HEADER, field.data(), field.size(), value.data(), value.size());
	}
	std::vector<quorvexHeader *> all;
	for (uint32_t i = 0; i < headers->count; i++) all.push_back(&headers->items[i]);
	quorvexHeaderPtrs list = { (uint32_t)all.size(), (uint32_t)all.size(), all.data() };
	char *buffer = bufferLength == 0 ? NULL : (char *)malloc(bufferLength);
	Check check = { buffer, bufferLength };
	quorvexEvidenceIterateForHeaders(evidence, EVIDENCE_ALL, &list, buffer, bufferLength, &check, checkPair);
	for (uint32_t i = 0; i < headers->count; i++) {
		quorvexHeaderGetIndex(headers, headers->items[i].name, headers->items[i].nameLength);
	}
	free(buffer);
	quorvexEvidenceFree(evidence);
	quorvexHeadersFree(headers);
	return 0;
}
