/* The client-hints transform over a growing buffer: the core reports the size it
 * needed when the output did not fit, the buffer grows to the larger of twice its
 * size and that size, and the transform runs again. */
#include "Transform.hpp"

#include <algorithm>
#include <memory>
#include "Exceptions.hpp"

using namespace Quorvex::DeviceDetection;
using Quorvex::Common::FatalException;
using Quorvex::Common::NativeBoundary;

// One pair per header the transform can produce.
static const uint32_t headersCapacity = 8;

Transform::Transform(size_t capacity) {
	NativeBoundary([&] { buffer.assign(capacity, '\0'); });
}

std::map<std::string, std::string> Transform::apply(Method method, const std::string &input) {
	struct ArrayFree {
		void operator()(quorvexKeyValuePairArray *array) const noexcept {
			quorvexKeyValuePairArrayFree(array);
		}
	};
	std::unique_ptr<quorvexKeyValuePairArray, ArrayFree> headers(
		quorvexKeyValuePairArrayCreate(headersCapacity));
	if (!headers) {
		throw Quorvex::Common::StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	while (true) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexTransformIterateResult result = method(
			input.c_str(), buffer.data(), buffer.size(), headers.get(), exception);
		if (exception->status == STATUS_INSUFFICIENT_MEMORY) {
			headers->count = 0;
			try {
				buffer.resize(std::max(buffer.size() * 2, result.written + 1), '\0');
			}
			catch (...) {
				throw FatalException(exception);
			}
			continue;
		}
		if (exception->status == STATUS_INVALID_INPUT) {
			throw FatalException(exception);
		}
		return NativeBoundary([&] {
			std::map<std::string, std::string> map;
			for (uint32_t i = 0; i < headers->count; i++) {
				const quorvexKeyValuePair &pair = headers->items[i];
				// The first value given for a header is kept.
				map.emplace(std::string(pair.key, pair.keyLength),
					std::string(pair.value, pair.valueLength));
			}
			return map;
		});
	}
}

std::map<std::string, std::string> Transform::fromJsonGHEV(const std::string &json) {
	return apply(quorvexTransformGhevFromJson, json);
}

std::map<std::string, std::string> Transform::fromBase64GHEV(const std::string &base64) {
	return apply(quorvexTransformGhevFromBase64, base64);
}

std::map<std::string, std::string> Transform::fromSUA(const std::string &json) {
	return apply(quorvexTransformSua, json);
}
