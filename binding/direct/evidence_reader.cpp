/* The evidence reader of the direct addon; the rules are in evidence_reader.hpp. */
#include "evidence_reader.hpp"

#include <cstring>

#include "napi_text.hpp"

namespace qvx_direct {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c; }

bool isCookieSpace(char c) { return c == ' ' || c == '\t'; }

int hexDigit(char c) {
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	if (c >= 'A' && c <= 'F') return c - 'A' + 10;
	return -1;
}

// Appends the bytes as UTF-8, each invalid sequence (its longest valid start) one
// U+FFFD, as the WHATWG decoder does.
void appendRepairedUtf8(const std::string &bytes, std::string &out) {
	static const char replacement[] = "\xEF\xBF\xBD";
	const size_t n = bytes.size();
	size_t i = 0;
	while (i < n) {
		const unsigned char b = (unsigned char)bytes[i];
		if (b < 0x80) {
			out.push_back((char)b);
			i++;
			continue;
		}
		size_t needed = 0;
		unsigned char lower = 0x80, upper = 0xBF;
		if (b >= 0xC2 && b <= 0xDF) needed = 1;
		else if (b >= 0xE0 && b <= 0xEF) {
			needed = 2;
			if (b == 0xE0) lower = 0xA0;
			if (b == 0xED) upper = 0x9F;
		}
		else if (b >= 0xF0 && b <= 0xF4) {
			needed = 3;
			if (b == 0xF0) lower = 0x90;
			if (b == 0xF4) upper = 0x8F;
		}
		if (needed == 0) {
			out.append(replacement, 3);
			i++;
			continue;
		}
		size_t seen = 0;
		while (seen < needed && i + 1 + seen < n) {
			const unsigned char c = (unsigned char)bytes[i + 1 + seen];
			if (c < lower || c > upper) break;
			lower = 0x80;
			upper = 0xBF;
			seen++;
		}
		if (seen == needed) out.append(bytes, i, needed + 1);
		else out.append(replacement, 3);
		// A byte that broke the sequence starts the next one.
		i += 1 + seen;
	}
}

// Reads a header, cookie or query value: a string, or for a header an array of
// strings joined as HTTP joins repeated headers. False with a TypeError naming the key.
bool readValue(napi_env env, napi_value value, napi_valuetype type, bool allowArray, const char *separator,
	napi_value name, std::string &out) {
	if (type == napi_string) return readText(env, value, out);
	bool isArray = false;
	if (allowArray) napi_is_array(env, value, &isArray);
	std::string keyText;
	if (!isArray) {
		readText(env, name, keyText);
		return throwType(env, "evidence \"" + keyText + "\" must be text" + (allowArray ? " or an array of text" : "") +
			", not " + typeName(env, value));
	}
	uint32_t length = 0;
	napi_get_array_length(env, value, &length);
	out.clear();
	for (uint32_t i = 0; i < length; i++) {
		napi_value part = nullptr;
		if (napi_get_element(env, value, i, &part) != napi_ok) return false;
		napi_typeof(env, part, &type);
		if (type != napi_string) {
			readText(env, name, keyText);
			return throwType(env, "evidence \"" + keyText + "\" must be text or an array of text, not an array holding " +
				typeName(env, part));
		}
		if (i > 0) out.append(separator);
		if (!readText(env, part, out, out.size())) return false;
	}
	return true;
}

// Reads a property name into `out` (room for maxKeyBytes + 1 bytes) as UTF-8 in ASCII
// lower case. False for a name longer than any key read (or not a string). Names are
// nearly always ASCII, and V8's UTF-16 copy of them is much quicker than its UTF-8
// writer, so they are narrowed here and only the others written as UTF-8.
bool readName(napi_env env, napi_value name, char *out, size_t &written) {
	char16_t units[maxKeyBytes + 1];
	size_t copied = 0;
	if (napi_get_value_string_utf16(env, name, units, maxKeyBytes + 1, &copied) != napi_ok) return false;
	size_t i = 0;
	while (i < copied && units[i] < 0x80) {
		out[i] = lowerAscii((char)units[i]);
		i++;
	}
	if (i < copied) {
		if (napi_get_value_string_utf8(env, name, out, maxKeyBytes + 1, &copied) != napi_ok) return false;
		for (size_t c = 0; c < copied; c++) out[c] = lowerAscii(out[c]);
	}
	written = copied;
	// A name that filled the buffer may have been cut: longer than any key read.
	return written + 3 < maxKeyBytes;
}

}  // namespace

void EvidenceTable::add(const std::string &key, uint32_t hintBit) {
	const size_t dot = key.find('.');
	if (dot == std::string::npos || byKey.count(key) != 0) return;
	const std::string prefix = key.substr(0, dot);
	EvidenceSlot slot;
	slot.prefix = prefix == "header" ? EVIDENCE_HEADER : prefix == "cookie" ? EVIDENCE_COOKIE
		: prefix == "query" ? EVIDENCE_QUERY : EVIDENCE_EMPTY;
	if (slot.prefix == EVIDENCE_EMPTY) return;
	slot.field = key.substr(dot + 1);
	slot.key = key;
	slot.hintBit = hintBit;
	byKey.emplace(key, (int)slots.size());
	if (key == "header.cookie") cookieSlot = (int)slots.size();
	slots.push_back(std::move(slot));
}

void RequestTexts::reset(size_t slots) {
	values.assign(slots, std::string());
	filled.assign(slots, 0);
	filledList.clear();
	filledList.reserve(slots);
}

void RequestTexts::clear() {
	for (int slot : filledList) filled[(size_t)slot] = 0;
	filledList.clear();
}

std::string &RequestTexts::fill(int slot) {
	if (!filled[(size_t)slot]) {
		filled[(size_t)slot] = 1;
		filledList.push_back(slot);
	}
	return values[(size_t)slot];
}

void RequestTexts::cutAtZero(int slot) {
	std::string &text = values[(size_t)slot];
	const size_t zero = std::strlen(text.c_str());
	if (zero < text.size()) text.resize(zero);
}

void addCookies(const EvidenceTable &table, std::string_view header, RequestTexts &texts) {
	std::string key;
	size_t start = 0;
	const size_t n = header.size();
	while (start < n) {
		size_t end = header.find(';', start);
		if (end == std::string_view::npos) end = n;
		const size_t eq = header.find('=', start);
		if (eq != std::string_view::npos && eq < end) {
			size_t a = start, b = eq;
			while (a < b && isCookieSpace(header[a])) a++;
			while (b > a && isCookieSpace(header[b - 1])) b--;
			if (b > a && b - a <= maxKeyBytes) {
				key.assign("cookie.");
				for (size_t i = a; i < b; i++) key.push_back(lowerAscii(header[i]));
				const int slot = table.find(key);
				if (slot >= 0 && !texts.isFilled(slot)) {
					size_t va = eq + 1, vb = end;
					while (va < vb && isCookieSpace(header[va])) va++;
					while (vb > va && isCookieSpace(header[vb - 1])) vb--;
					texts.fill(slot).assign(header.data() + va, vb - va);
					texts.cutAtZero(slot);
				}
			}
		}
		start = end + 1;
	}
}

void decodeQueryPart(std::string_view part, std::string &out) {
	std::string bytes;
	bytes.reserve(part.size());
	for (size_t i = 0; i < part.size(); i++) {
		const char c = part[i];
		if (c == '+') bytes.push_back(' ');
		else if (c == '%' && i + 2 < part.size() && hexDigit(part[i + 1]) >= 0 && hexDigit(part[i + 2]) >= 0) {
			bytes.push_back((char)(hexDigit(part[i + 1]) * 16 + hexDigit(part[i + 2])));
			i += 2;
		}
		else bytes.push_back(c);
	}
	out.clear();
	appendRepairedUtf8(bytes, out);
}

void addQuery(const EvidenceTable &table, std::string_view query, RequestTexts &texts) {
	std::string name, key;
	size_t start = 0;
	const size_t n = query.size();
	while (start < n) {
		size_t end = query.find('&', start);
		if (end == std::string_view::npos) end = n;
		size_t eq = query.find('=', start);
		if (eq == std::string_view::npos || eq > end) eq = end;
		if (eq > start && eq - start <= maxKeyBytes * 3) {
			decodeQueryPart(query.substr(start, eq - start), name);
			key.assign("query.");
			for (char c : name) key.push_back(lowerAscii(c));
			const int slot = table.find(key);
			if (slot >= 0 && !texts.isFilled(slot)) {
				std::string &value = texts.fill(slot);
				if (eq < end) decodeQueryPart(query.substr(eq + 1, end - eq - 1), value);
				else value.clear();
				texts.cutAtZero(slot);
			}
		}
		start = end + 1;
	}
}

namespace {

// What one request's reading carries from key to key: the Cookie header seen, if any.
struct ReadingState {
	std::string cookieHeader;
	bool haveCookieHeader = false;
};

// Reads one key of the input and its value into the texts. The value is read from the
// input (`value` null: only for a key the engine reads, so a getter of any other key
// never runs) or given by the caller, who read it already. False with a JavaScript
// exception pending.
bool readKey(napi_env env, const EvidenceTable &table, napi_value input, napi_value name, napi_value value,
	RequestTexts &texts, ReadingState &reading) {
	// "header." and the name, lower case: no key the engine reads is longer.
	char key[7 + maxKeyBytes + 8];
	char *small = key + 7;
	size_t written = 0;
	if (!readName(env, name, small, written)) return true;
	const bool prefixed = (written > 7 && (std::memcmp(small, "header.", 7) == 0 || std::memcmp(small, "cookie.", 7) == 0)) ||
		(written > 6 && std::memcmp(small, "query.", 6) == 0);
	const char *start = small;
	size_t keyLength = written;
	if (!prefixed) {
		std::memcpy(key, "header.", 7);
		start = key;
		keyLength += 7;
	}
	const std::string_view keyText(start, keyLength);
	const bool isCookieHeader = keyText == "header.cookie";
	const int slot = table.find(keyText);
	if (slot < 0 && !isCookieHeader) return true;
	if (value == nullptr && napi_get_property(env, input, name, &value) != napi_ok) {
		bool pending = false;
		napi_is_exception_pending(env, &pending);
		return pending || throwType(env, "detection input must be an object");
	}
	napi_valuetype type = napi_undefined;
	napi_typeof(env, value, &type);
	if (type == napi_undefined || type == napi_null) return true;
	if (isCookieHeader) {
		// Cookies come from the Cookie header, which is evidence itself when the
		// engine reads it; the later spelling of the header wins.
		if (!readValue(env, value, type, true, "; ", name, reading.cookieHeader)) return false;
		if (slot >= 0) {
			texts.fill(slot) = reading.cookieHeader;
			texts.cutAtZero(slot);
		}
		reading.haveCookieHeader = true;
		return true;
	}
	const bool isHeader = keyText.compare(0, 7, "header.") == 0;
	if (!readValue(env, value, type, isHeader, table.slots[(size_t)slot].field == "cookie" ? "; " : ", ", name,
			texts.fill(slot))) {
		return false;
	}
	texts.cutAtZero(slot);
	return true;
}

// The cookies of the Cookie header and the query string, after the explicit keys.
bool finishReading(napi_env env, const EvidenceTable &table, napi_value query, RequestTexts &texts,
	const ReadingState &reading) {
	if (reading.haveCookieHeader) addCookies(table, reading.cookieHeader, texts);
	if (query != nullptr) {
		napi_valuetype type = napi_undefined;
		napi_typeof(env, query, &type);
		if (type == napi_string) {
			std::string q;
			if (!readText(env, query, q)) return false;
			addQuery(table, q, texts);
		}
	}
	return true;
}

}  // namespace

bool readRequest(napi_env env, const EvidenceTable &table, napi_value input, napi_value keys, napi_value query,
	RequestTexts &texts) {
	texts.clear();
	napi_value names = keys;
	uint32_t count = 0;
	if (names == nullptr || napi_get_array_length(env, names, &count) != napi_ok) {
		napi_valuetype type = napi_undefined;
		napi_typeof(env, input, &type);
		bool isArray = false;
		if (type == napi_object) napi_is_array(env, input, &isArray);
		if (type != napi_object || isArray) {
			return throwType(env, std::string("detection input must be a headers object, a request or an evidence object, not ") +
				typeName(env, input));
		}
		if (napi_get_all_property_names(env, input, napi_key_own_only,
				static_cast<napi_key_filter>(napi_key_enumerable | napi_key_skip_symbols), napi_key_numbers_to_strings,
				&names) != napi_ok) {
			return false;
		}
		napi_get_array_length(env, names, &count);
	}
	ReadingState reading;
	for (uint32_t i = 0; i < count; i++) {
		napi_value name = nullptr;
		if (napi_get_element(env, names, i, &name) != napi_ok) return false;
		if (!readKey(env, table, input, name, nullptr, texts, reading)) return false;
	}
	return finishReading(env, table, query, texts, reading);
}

bool readPairs(napi_env env, const EvidenceTable &table, const napi_value *pairs, size_t count, napi_value query,
	RequestTexts &texts) {
	texts.clear();
	ReadingState reading;
	for (size_t i = 0; i + 1 < count; i += 2) {
		if (!readKey(env, table, nullptr, pairs[i], pairs[i + 1], texts, reading)) return false;
	}
	return finishReading(env, table, query, texts, reading);
}

}  // namespace qvx_direct
