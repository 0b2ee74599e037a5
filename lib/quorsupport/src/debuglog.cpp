#include "quorsupport/debuglog.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "plat/clock.hpp"
#include "plat/crt.hpp"
#include "plat/msgbox.hpp"
#include "plat/path.hpp"
#include "plat/process.hpp"

namespace {

const char kLogFile[] = "debug.txt";

bool g_first_log_line = true;
int g_log_enabled = 0;
int g_log_target = 0;
FatalWindowHooks g_window_hooks;
FatalErrorHook g_fatal_hook = nullptr;

// How long a check that the log's name still leads to the file kept open holds, in
// milliseconds of the clock in force. A game with the log on writes thousands of lines a
// second (the AI's waypoint searches trace every candidate); looking the name up again
// before each of them took about as long as writing the line.
constexpr std::uint64_t kNameCheckMs = 100;

// The log file, kept open between lines. Each line is one write to the file opened for
// appending, so every line is in the file as soon as the call returns, also when the
// process dies right after. The name is looked up again before a line when the last
// check is kNameCheckMs old or the product changed its working folder since: when it no
// longer names the file kept open (the folder changed, or the file was deleted or
// replaced), the name is resolved and opened afresh, so the lines go where opening the
// file for each line would put them (a change made by another program within the last
// tenth of a second aside).
class LogFile {
public:
    // Appends `text`; with `empty_first` the file is emptied (or created) first.
    void write(const char* text, bool empty_first)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!still_open())
            reopen();
        if (m_fd < 0)
            return;
        if (empty_first && ::ftruncate(m_fd, 0) != 0)
            return;
        std::size_t left = std::strlen(text);
        while (left > 0) {
            const ssize_t n = ::write(m_fd, text, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            text += n;
            left -= static_cast<std::size_t>(n);
        }
    }

    void close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        close_locked();
    }

private:
    bool still_open()
    {
        if (m_fd < 0)
            return false;
        const std::uint64_t now = plat::clock().now_ms();
        const std::uint64_t folder_changes = plat::folder_changes();
        if (folder_changes == m_folder_changes && now >= m_checked_ms && now - m_checked_ms < kNameCheckMs)
            return true;
        struct stat st {};
        if (::stat(m_name.c_str(), &st) != 0 || st.st_dev != m_dev || st.st_ino != m_ino)
            return false;
        m_checked_ms = now;
        m_folder_changes = folder_changes;
        return true;
    }

    void reopen()
    {
        close_locked();
        m_name = plat::resolve_path(kLogFile);
        m_fd = ::open(m_name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) != 0)
            close_locked();
        m_dev = st.st_dev;
        m_ino = st.st_ino;
        m_checked_ms = plat::clock().now_ms();
        m_folder_changes = plat::folder_changes();
    }

    void close_locked()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    std::mutex m_mutex;
    int m_fd = -1;
    std::string m_name; // the resolved name the file was opened by
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    std::uint64_t m_checked_ms = 0;     // when the name was last found to lead to the file
    std::uint64_t m_folder_changes = 0; // plat::folder_changes() then
};

LogFile& log_file()
{
    static auto* file = new LogFile; // never destroyed: a line may come late at exit
    return *file;
}

// The debugger channel of the log target: Linux has no such channel, so the text is dropped.
void debugger_output(const char*)
{
}

__attribute__((format(printf, 1, 0))) void write_debug_log_v(const char* format, va_list ap)
{
    if (g_log_enabled != 1)
        return;
    char buf[1024] = {};
    if (g_log_target == 0) {
        plat::vformat_bounded(buf, sizeof buf, format, ap);
        log_file().write(buf, false);
    } else if (g_log_target == 1) {
        plat::vformat_bounded(buf, sizeof buf, format, ap);
        debugger_output(buf);
    }
}

} // namespace

std::string FormatString(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string s = plat::vformat_string(1023, format, ap);
    va_end(ap);
    return s;
}

void LogDebug(const char* format, ...)
{
    const std::size_t flen = std::strlen(format);
    const char last = flen ? format[flen - 1] : '\0';
    char buf[1024] = {};
    va_list ap;
    va_start(ap, format);
    plat::vformat_bounded(buf, 1023, format, ap);
    va_end(ap);
    if (last != '\n')
        std::strcat(buf, "\n");
    log_file().write(buf, g_first_log_line);
    g_first_log_line = false;
    std::fputs(buf, stdout);
    std::fflush(stdout);
    debugger_output(buf);
}

void LogDebugString(const std::string& text)
{
    LogDebug("%s", text.c_str());
}

void set_debug_output(int target, int enabled)
{
    g_log_target = target;
    g_log_enabled = enabled;
}

bool debug_output_enabled()
{
    return g_log_enabled == 1;
}

void write_debug_log(const char* format, ...)
{
    if (g_log_enabled != 1)
        return;
    va_list ap;
    va_start(ap, format);
    write_debug_log_v(format, ap);
    va_end(ap);
}

void set_fatal_window_hooks(const FatalWindowHooks& hooks)
{
    g_window_hooks = hooks;
}

void set_fatal_error_hook(FatalErrorHook hook)
{
    g_fatal_hook = hook;
}

void throw_on_fatal_error()
{
    set_fatal_error_hook([](const char* text) { throw FatalErrorRaised{text}; });
}

void fatal_error(const char* format, ...)
{
    char text[400];
    va_list ap;
    va_start(ap, format);
    plat::vformat_bounded(text, sizeof text, format, ap);
    va_end(ap);
    if (g_fatal_hook)
        g_fatal_hook(text);

    set_debug_output(0, 1);
    write_debug_log("[%d] %s\n", 0, text);

    if (g_window_hooks.minimize_window)
        g_window_hooks.minimize_window();
    if (g_window_hooks.flush_messages) {
        while (g_window_hooks.flush_messages() != 0) {
        }
    }
    plat::message_box("Fout", text, plat::MB_ICONERROR | plat::MB_SETFOREGROUND);
    plat::fatal_exit(1);
}

void fatal_count_past(const std::string& file, const std::string& section, const std::string& key, long long value,
                      long long most, const char* what)
{
    fatal_error("%s, [%s] %s=%lld: more than the %lld %s", file.c_str(), section.c_str(), key.c_str(), value, most,
                what);
}

int CompareStrings3Way(const std::string& a, const std::string& b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return ca < cb ? 0 : 2;
    }
    if (a.size() == b.size())
        return 1;
    return a.size() < b.size() ? 0 : 2;
}

unsigned int GetFileSizeByName(const std::string& name, int* high)
{
    const long long size = plat::file_size(name);
    const auto u = size < 0 ? 0ull : static_cast<unsigned long long>(size);
    if (high)
        *high = static_cast<int>(u >> 32);
    return static_cast<unsigned int>(u & 0xffffffffu);
}

namespace quor_detail {
void reset_debug_log_for_tests()
{
    g_first_log_line = true;
    log_file().close();
}
} // namespace quor_detail
