#include "quorsupport/debuglog.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
bool g_log_buffered = false;

// How long a check that the log's name still leads to the file kept open holds, in
// milliseconds of the clock in force. A game with the log on writes thousands of lines a
// second (the AI's waypoint searches trace every candidate); looking the name up again
// before each of them took about as long as writing the line.
constexpr std::uint64_t kNameCheckMs = 100;

// How many bytes of lines a buffered log holds before it writes them out.
constexpr std::size_t kBufferBytes = 64 * 1024;

// The log file, kept open between lines. Unbuffered (the default), each line is one write to
// the file opened for appending, so every line is in the file as soon as the call returns,
// also when the process dies right after. Buffered (the game program), lines are kept in
// memory and written out in batches: when kBufferBytes are held, by a thread of its own every
// period of real time (a program that waits, or loads without frames, shows its lines within
// that time, while the game's clock may stand still), before a line that follows a change of
// the product's working folder, on the fatal path, at exit and when a fault ends the process.
// A game with the log on writes thousands of lines a second, and a write per line was a good
// part of a traced race's time. The name is looked up again before a write when the last
// check is kNameCheckMs old or the product changed its working folder since: when it no
// longer names the file kept open (the folder changed, or the file was deleted or replaced),
// the name is resolved and opened afresh, so the lines go where opening the file for each
// line would put them (a change made by another program within the last tenth of a second
// aside).
class LogFile {
public:
    // Appends `text`; with `empty_first` the file is emptied (or created) first.
    void write(const char* text, bool empty_first)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_buffered) {
            // Lines held from before a change of folder go to the file the name led to then,
            // the file kept open.
            if (m_held > 0 && plat::folder_changes() != m_held_folder_changes)
                write_out_locked(false);
            if (empty_first) {
                write_out_locked(true);
                empty_locked();
            }
            if (m_fd < 0)
                reopen();
            const std::size_t length = std::strlen(text);
            if (m_held + length > kBufferBytes)
                write_out_locked(true);
            if (length > kBufferBytes) {
                write_locked(text, length);
                return;
            }
            if (m_held == 0)
                m_held_folder_changes = plat::folder_changes();
            std::memcpy(m_buffer + m_held, text, length);
            m_held.store(m_held.load() + length);
            return;
        }
        if (empty_first)
            empty_locked();
        write_locked(text, std::strlen(text));
    }

    // Keeps lines in memory from now on (see the class).
    void buffer(std::chrono::milliseconds period)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_buffer)
            m_buffer = new char[kBufferBytes]; // never freed: a fault's handler may write it
        m_buffered = true;
        // The writer never ends (nor does the log): it sleeps a period at a time until the
        // process ends.
        std::thread([this, period] {
            for (;;) {
                std::this_thread::sleep_for(period);
                // To the file kept open: the name is looked at again by the next line (the
                // look reads the product's clock, which belongs to the main thread).
                const std::lock_guard<std::mutex> held(m_mutex);
                if (m_buffered)
                    write_out_locked(false);
            }
        }).detach();
    }

    // Writes out the lines held; with `stop_buffering` every later line is written at once.
    void flush(bool stop_buffering)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        write_out_locked(true);
        if (stop_buffering)
            m_buffered = false;
    }

    // From the handler of a signal that ends the process (a fault, a request to quit): the
    // lines held, written without a lock or an allocation (the buffer never moves). A line
    // being added when the signal came may be cut.
    void flush_from_fault_handler()
    {
        const std::size_t held = m_held.load();
        if (held == 0 || held > kBufferBytes)
            return;
        write_fd_locked(m_buffer, held);
        m_held = 0;
    }

    void close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        write_out_locked(true);
        close_locked();
    }

private:
    // Writes the lines held: to where the name leads now (`check_name`), or to the file kept
    // open, where it led when they came.
    void write_out_locked(bool check_name)
    {
        if (m_held == 0)
            return;
        if (check_name)
            write_locked(m_buffer, m_held);
        else
            write_fd_locked(m_buffer, m_held);
        m_held = 0;
    }

    void empty_locked()
    {
        if (!still_open())
            reopen();
        if (m_fd >= 0 && ::ftruncate(m_fd, 0) != 0)
            return; // a file that cannot be emptied is appended to
    }

    void write_locked(const char* text, std::size_t left)
    {
        if (!still_open())
            reopen();
        write_fd_locked(text, left);
    }

    // Also called without the lock from a signal's handler: a write and nothing else.
    void write_fd_locked(const char* text, std::size_t left)
    {
        if (m_fd < 0)
            return;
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
    bool m_buffered = false;
    char* m_buffer = nullptr;                // kBufferBytes, once buffered
    std::atomic<std::size_t> m_held = 0;     // bytes of lines in m_buffer
    std::uint64_t m_held_folder_changes = 0; // plat::folder_changes() then
};

LogFile& log_file()
{
    static auto* file = new LogFile; // never destroyed: a line may come late at exit
    return *file;
}

// The faults whose signals end the process: the buffered log writes out what it holds, then
// the handler in place before (the sanitizers' report, or the default action) takes over.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous_fault_actions[sizeof kFaultSignals / sizeof kFaultSignals[0]];

void on_fault_signal(int signal, siginfo_t* info, void* context)
{
    log_file().flush_from_fault_handler();
    for (std::size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i) {
        if (kFaultSignals[i] != signal)
            continue;
        const struct sigaction& previous = g_previous_fault_actions[i];
        ::sigaction(signal, &previous, nullptr);
        if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
        if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
            return;
        }
    }
    // A signal sent by a program (raise, kill) is sent again to meet the action now in place;
    // a fault of an instruction comes again when the handler returns.
    if (!info || info->si_code <= 0)
        ::raise(signal);
}

// The sanitizers end the process after a report without the exit handlers; each runtime
// calls the callback set in it first. GCC links AddressSanitizer's and UBSan's runtimes as
// two libraries with a copy each of this setter, and a name resolves to the first of them
// only, AddressSanitizer's: UBSan's fatal report ended the process by _exit with the lines
// held lost. So the callback is set through the setter of every loaded object that has one
// (one runtime linked into the program, as clang does it, has the only copy).
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));
using SetDeathCallback = void (*)(void (*)(void));

void set_death_callback_in_every_runtime(void (*callback)(void))
{
    std::vector<SetDeathCallback> setters;
    if (__sanitizer_set_death_callback)
        setters.push_back(__sanitizer_set_death_callback);
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) {
        // Found through the object's handle, a name resolves in the object itself first.
        void* object = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!object)
            continue;
        const auto setter = reinterpret_cast<SetDeathCallback>(::dlsym(object, "__sanitizer_set_death_callback"));
        if (setter && std::find(setters.begin(), setters.end(), setter) == setters.end())
            setters.push_back(setter);
        ::dlclose(object);
    }
    for (SetDeathCallback setter : setters)
        setter(callback);
}

// The requests to quit that end a process by their default action (a closed terminal or a
// logout sends SIGHUP): where the program left that action in place when the log began to
// hold its lines, the log writes them out first, then the signal ends the process as it
// would have. A program that handles a request itself (the game) writes them out itself.
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void on_quit_signal(int signal)
{
    log_file().flush_from_fault_handler();
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal, &default_action, nullptr);
    ::raise(signal); // blocked until the handler returns, then the default action
}

std::atomic<bool> g_fatal_box_waits{false};

void write_out_at_exit()
{
    // Lines logged by exit handlers that run after this one are written at once.
    log_file().flush(true);
}

void write_out_on_fatal_path()
{
    log_file().flush(false);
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
    // A buffered log leaves stdout to its own buffering too (written at exit and on the fatal
    // path).
    if (!g_log_buffered)
        std::fflush(stdout);
    debugger_output(buf);
}

void LogDebugString(const std::string& text)
{
    LogDebug("%s", text.c_str());
}

void buffer_debug_log(std::chrono::milliseconds period)
{
    if (g_log_buffered)
        return;
    g_log_buffered = true;
    log_file().buffer(period);
    std::atexit(write_out_at_exit);
    plat::set_fatal_exit_hook(write_out_on_fatal_path);
    set_death_callback_in_every_runtime(write_out_on_fatal_path);
    for (std::size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i) {
        struct sigaction action {};
        action.sa_sigaction = on_fault_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(kFaultSignals[i], &action, &g_previous_fault_actions[i]);
    }
    for (int signal : kQuitSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = on_quit_signal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void flush_debug_log()
{
    log_file().flush(false);
}

void flush_debug_log_in_signal_handler()
{
    log_file().flush_from_fault_handler();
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

    log_fatal_line(text);
    // The box waits for a person, who may end the program instead (a kill, a logout).
    log_file().flush(false);

    if (g_window_hooks.minimize_window)
        g_window_hooks.minimize_window();
    if (g_window_hooks.flush_messages) {
        while (g_window_hooks.flush_messages() != 0) {
        }
    }
    g_fatal_box_waits.store(true);
    plat::message_box("Fout", text, plat::MB_ICONERROR | plat::MB_SETFOREGROUND);
    plat::fatal_exit(1);
}

void log_fatal_line(const char* text)
{
    set_debug_output(0, 1);
    write_debug_log("[%d] %s\n", 0, text);
}

bool fatal_box_waits()
{
    return g_fatal_box_waits.load();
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
