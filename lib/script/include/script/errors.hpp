#pragma once
// Runtime errors (thrown at once), link errors (collected, then thrown together by the
// link step) and the runtime's optional log stream.
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

enum RuntimeErrorCode : std::int32_t {
    RE_ARRAY_ALLOC = 3001,
    RE_STACK_OVERFLOW = 3002,
    RE_VERSION = 3003,
    RE_EVENT_ARGS = 3004,
    RE_OPEN_FILE = 3006,
    RE_ARRAY_BOUNDS = 3007,
    RE_NIL_OBJECT = 3008,
    RE_NULL_EVENT = 3011,
    RE_MALFORMED = 3012,
    RE_DIVISION_BY_ZERO = 3013,
    RE_INVALID_OPERATION = 3014,
};

enum LinkErrorCode : std::int32_t {
    LE_NOT_FOUND = 5001,
    LE_WRONG_TYPE = 5002,
};

// The runtime's thrown error.
class CQSRuntimeError : public std::exception {
public:
    CQSRuntimeError(std::string function_name, std::string message, std::string class_name, std::int32_t code);
    const char* what() const noexcept override { return message.c_str(); }

    std::string function_name;
    std::string message;
    std::string class_name;
    std::int32_t code;
};

// One recorded link error.
struct CQSLinkError {
    std::string message;
    std::string class_name;
    std::string item_name;
    std::int32_t code = 0;
};

// What a failed link step throws: every link error of the unit, in the order met.
struct CQSLinkErrors {
    std::vector<CQSLinkError> errors;
};

// Logs "RuntimeError <message> <function> <class>" and throws.
[[noreturn]] void RaiseRuntimeError(std::int32_t code, std::string_view message, std::string_view function_name,
                                    std::string_view class_name);
// 3014 "invalid operation" with empty names.
[[noreturn]] void RaiseInvalidOperation();

// Appends to the runtime's link-error list and logs the error.
void RecordLinkError(std::int32_t code, std::string_view message, std::string_view class_name,
                     std::string_view item_name);
void RecordLinkError(std::int32_t code, std::string_view message, std::string_view item_name);
const std::vector<CQSLinkError>& LinkErrors();
void ClearLinkErrors();

// The log stream (none by default: every log call then does nothing).
void SetRuntimeLog(std::ostream* log);
std::ostream* RuntimeLog();

// printf formatting into 500 bytes (at most 499 characters, longer texts are cut).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogText(std::string_view text);

} // namespace qs
