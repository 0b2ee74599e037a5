#pragma once
// The language's message reporter: numbered errors, fatal errors and warnings, counted,
// echoed, logged and recorded; more than 100 errors end the work with fatal error 2001.
#include <cstdint>
#include <string>
#include <vector>

namespace qs {

struct CompilerMessage {
    std::string source_file;
    std::int32_t line = 0;
    std::string heading;
    std::string function_context;
    std::string extra_context;
    std::string class_context;
    std::string item_context;
    std::int32_t number = 0;
    std::string text;
};

// Thrown after a fatal error; the message has been reported already.
struct CFatalErrorThrow {};

class MessageReporter {
public:
    void Report(std::int32_t number, const std::string& text);
    void ReportItem(const std::string& item, std::int32_t number, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    [[noreturn]] void Fatal(std::int32_t number, const char* format, ...) __attribute__((format(printf, 3, 4)));

    static bool IsError(std::int32_t number) { return number >= 1000 && number <= 1046; }
    static bool IsFatal(std::int32_t number) { return number >= 2001 && number <= 2005; }

    std::string source_file;
    std::string heading;
    std::int32_t line = 0;
    std::string function_context;
    std::string extra_context;
    std::string item_context;
    std::string class_context;
    std::vector<CompilerMessage> messages;
    std::int32_t error_count = 0;
    bool echo = false;
};

// The one reporter of the program.
MessageReporter& Reporter();

} // namespace qs
