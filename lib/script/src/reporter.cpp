/*
 * Takes numbered messages, counts the errors and fatal ones, and sends each to the message list
 * and the log, and to stdout when echo is set. The location and context strings are state that is
 * set before a report, and the empty ones are left out of the output. Fatal records its message
 * first and then throws, so it does not return to its caller.
 */
#include "script/reporter.hpp"

#include <cstdarg>
#include <cstdio>

#include "plat/crt.hpp"

#include "script/errors.hpp"

namespace qs {
namespace {

const char* prefix(std::int32_t number)
{
    if (MessageReporter::IsError(number))
        return "Error C";
    if (MessageReporter::IsFatal(number))
        return "Fatal Error F";
    return "Warning W";
}

} // namespace

MessageReporter& Reporter()
{
    // One instance shared by all callers, built on first use.
    static MessageReporter r;
    return r;
}

void MessageReporter::Report(std::int32_t number, const std::string& text)
{
    if (IsError(number) || IsFatal(number))
        ++error_count;
    if (echo) {
        std::string e;
        if (!heading.empty())
            e += heading + "\n";
        if (!source_file.empty())
            e += source_file + "(" + std::to_string(line) + "): ";
        e += prefix(number) + std::to_string(number) + ": ";
        // The echoed line shows the function only when there is no class; the log below writes
        // both.
        if (!class_context.empty())
            e += class_context + ": ";
        else if (!function_context.empty())
            e += function_context + ": ";
        if (!extra_context.empty())
            e += extra_context + ": ";
        if (!item_context.empty())
            e += item_context + ": ";
        e += text + "\n";
        std::fputs(e.c_str(), stdout);
    }
    messages.push_back(
        {source_file, line, heading, function_context, extra_context, class_context, item_context, number, text});
    if (!heading.empty())
        LogPrintf("%s\n", heading.c_str());
    if (!source_file.empty())
        LogPrintf("%s(%d):", source_file.c_str(), line);
    LogText(prefix(number));
    LogPrintf("%d:", number);
    if (!class_context.empty())
        LogPrintf("%s.", class_context.c_str());
    if (!function_context.empty())
        LogPrintf("%s.", function_context.c_str());
    if (!item_context.empty())
        LogPrintf("%s:", item_context.c_str());
    LogPrintf("%s\n", text.c_str());
    // The 101st error gets here after it has been recorded. Fatal calls Report again, and the
    // IsFatal test keeps a fatal message from starting another one.
    if (error_count > 100 && !IsFatal(number))
        Fatal(2001, "Error count exceeds 100, quitting");
}

void MessageReporter::ReportItem(const std::string& item, std::int32_t number, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string text = plat::vformat_string(499, format, ap);
    va_end(ap);
    item_context = item;
    // Report can throw through Fatal. Without the clear on that path, the item would stick to
    // later messages.
    try {
        Report(number, text);
    } catch (...) {
        item_context.clear();
        throw;
    }
    item_context.clear();
}

void MessageReporter::Fatal(std::int32_t number, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string text = plat::vformat_string(499, format, ap);
    va_end(ap);
    Report(number, text);
    throw CFatalErrorThrow{};
}

} // namespace qs
