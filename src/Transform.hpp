/* Turns a page's client-hints report into request headers: the JSON of the
 * browser's high-entropy values, its base64 form, or a structured user agent. Each
 * call returns a map from header name ("sec-ch-ua", "sec-ch-ua-platform", ...) to
 * header value exactly as produced. The object keeps one output buffer that grows
 * to the largest output it has needed; it must not be used by two threads at once. */
#ifndef QUORVEX_TRANSFORM_HPP
#define QUORVEX_TRANSFORM_HPP

#include <cstddef>
#include <map>
#include <string>
#include <vector>
#include "transformc.h"

namespace Quorvex::DeviceDetection {

class Transform {
public:
	Transform() : Transform(1024) {}
	/* A buffer of the capacity; 0 gives an empty buffer that grows on first use. */
	explicit Transform(size_t capacity);

	/* Each throws FatalException for input that is not valid (status 34) and when
	 * the buffer cannot grow. */
	std::map<std::string, std::string> fromJsonGHEV(const std::string &json);
	std::map<std::string, std::string> fromBase64GHEV(const std::string &base64);
	std::map<std::string, std::string> fromSUA(const std::string &json);

	size_t getBufferSize() const { return buffer.size(); }

private:
	using Method = quorvexTransformIterateResult (*)(
		const char *, char *, size_t, quorvexKeyValuePairArray *, quorvexException *);
	std::map<std::string, std::string> apply(Method method, const std::string &input);

	std::vector<char> buffer;
};

}

#endif
