/* Error sinks and the argument message text. */
#include "errors.hpp"

#include "proxy.hpp"

namespace Quorvex::Binding {
namespace {

// Only builds the Error and leaves nothing pending, so a sink can keep it unthrown.
v8::Local<v8::Value> makeError(v8::Isolate *isolate, std::string_view text) {
	v8::Local<v8::String> message;
	if (!v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
			static_cast<int>(text.size())).ToLocal(&message)) {
		// V8 gives no string for a text over its length limit; the literal keeps the message
		// handle from being empty.
		message = v8::String::NewFromUtf8Literal(isolate, "native failure");
	}
	return v8::Exception::Error(message);
}

} // namespace

void throwError(v8::Isolate *isolate, std::string_view text) {
	isolate->ThrowException(makeError(isolate, text));
}

std::string argumentMessage(std::string_view where, int argument, std::string_view spelling,
	bool nullReference) {
	// With where "f", argument 2, spelling "int" and a null reference: "invalid null reference in
	// method 'f', argument 2 of type 'int'".
	std::string text = nullReference ? "invalid null reference in method '" : "in method '";
	text += where;
	text += "', argument ";
	text += std::to_string(argument);
	text += " of type '";
	text += spelling;
	text += "'";
	return text;
}

void PlainSink::report(int, std::string_view text) {
	throwError(isolate_, text);
	failed_ = thrown_ = true;
}

void OverloadSink::report(int code, std::string_view text) {
	// This is a Local, valid only while the handle scope open at this call lives; clear() resets
	// the flags but leaves it set.
	recorded_ = makeError(isolate_, text);
	failed_ = true;
	// After a type mismatch failed() is true and thrown() false, so no exception is pending.
	if (code != codeTypeError) {
		isolate_->ThrowException(recorded_);
		thrown_ = true;
	}
}

} // namespace Quorvex::Binding
