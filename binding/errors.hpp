/* Error sinks and message texts. Every wrapper reports a failure to a sink: the plain
 * sink throws it at once; the overload sink throws at once too, except a type mismatch,
 * which it only records so that the dispatcher may try the next overload. */
#pragma once

#include <string>
#include <string_view>

#include <v8.h>

namespace Quorvex::Binding {

// Throws a JavaScript Error with the text.
void throwError(v8::Isolate *isolate, std::string_view text);

// "in method '<where>', argument <n> of type '<spelling>'", prefixed with "invalid null
// reference " for a refused null.
std::string argumentMessage(std::string_view where, int argument, std::string_view spelling,
	bool nullReference = false);

class ErrorSink {
public:
	explicit ErrorSink(v8::Isolate *isolate) : isolate_(isolate) {}
	virtual ~ErrorSink() = default;
	virtual void report(int code, std::string_view text) = 0;
	bool failed() const { return failed_; }
	// True when the failure was thrown into JavaScript, not only recorded.
	bool thrown() const { return thrown_; }
	void clear() { failed_ = thrown_ = false; }

protected:
	v8::Isolate *isolate_;
	bool failed_ = false;
	bool thrown_ = false;
};

class PlainSink final : public ErrorSink {
public:
	using ErrorSink::ErrorSink;
	void report(int code, std::string_view text) override;
};

class OverloadSink final : public ErrorSink {
public:
	using ErrorSink::ErrorSink;
	void report(int code, std::string_view text) override;
	v8::Local<v8::Value> recorded() const { return recorded_; }

private:
	v8::Local<v8::Value> recorded_;
};

} // namespace Quorvex::Binding
