/*
 * Keeps two pieces of process-wide state, a list of link errors and a pointer to an optional log
 * stream, and offers the calls that report through them. A runtime error goes to the log, if one
 * is set, and is then thrown; a link error is added to the list, and control returns to the
 * caller, who can read and clear the list later. With no log set, the logging calls write nothing.
 */
#include "script/errors.hpp"

#include <cstdarg>
#include <cstdio>

#include "plat/crt.hpp"
#include <ostream>

namespace qs {
namespace {

std::vector<CQSLinkError>& link_list()
{
    // Built on first use, so code that runs during static initialisation can record errors too.
    static std::vector<CQSLinkError> list;
    return list;
}

std::ostream*& log_stream()
{
    static std::ostream* log = nullptr;
    return log;
}

} // namespace

CQSRuntimeError::CQSRuntimeError(std::string fn, std::string msg, std::string cls, std::int32_t c)
    : function_name(std::move(fn)), message(std::move(msg)), class_name(std::move(cls)), code(c)
{
}

void RaiseRuntimeError(std::int32_t code, std::string_view message, std::string_view function_name,
                       std::string_view class_name)
{
    if (std::ostream* log = RuntimeLog()) {
        *log << "RuntimeError " << message << ' ' << function_name << ' ' << class_name;
        // Flushed before the throw, so the line is not left in a buffer if the exception ends the
        // program.
        log->flush();
    }
    throw CQSRuntimeError(std::string(function_name), std::string(message), std::string(class_name), code);
}

void RaiseInvalidOperation()
{
    RaiseRuntimeError(RE_INVALID_OPERATION, "invalid operation", "", "");
}

void RecordLinkError(std::int32_t code, std::string_view message, std::string_view class_name,
                     std::string_view item_name)
{
    link_list().push_back({std::string(message), std::string(class_name), std::string(item_name), code});
    if (std::ostream* log = RuntimeLog())
        *log << "Link Error LE" << code << ": " << message << '\n';
}

void RecordLinkError(std::int32_t code, std::string_view message, std::string_view item_name)
{
    link_list().push_back({std::string(message), std::string(), std::string(item_name), code});
    if (std::ostream* log = RuntimeLog())
        *log << "Link error : " << message;
}

const std::vector<CQSLinkError>& LinkErrors()
{
    // This is the live list, not a copy: later records and ClearLinkErrors change what the caller
    // sees.
    return link_list();
}

void ClearLinkErrors()
{
    link_list().clear();
}

void SetRuntimeLog(std::ostream* log)
{
    log_stream() = log;
}

std::ostream* RuntimeLog()
{
    return log_stream();
}

std::string FormatText(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string s = plat::vformat_string(499, format, ap);
    va_end(ap);
    return s;
}

void LogPrintf(const char* format, ...)
{
    std::ostream* log = RuntimeLog();
    if (!log)
        return;
    va_list ap;
    va_start(ap, format);
    const std::string s = plat::vformat_string(499, format, ap);
    va_end(ap);
    *log << s;
}

void LogText(std::string_view text)
{
    if (std::ostream* log = RuntimeLog())
        *log << text;
}

} // namespace qs
