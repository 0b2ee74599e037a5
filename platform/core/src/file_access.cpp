/*
 * Answers file requests through one replaceable FileAccess object, which callers fetch with
 * file_access(). It starts as the disk, where names go through the path resolver; it can be
 * swapped for files held in memory, or for a wrapper that records the calls, can make reads fail
 * and passes the rest to an inner access. Content is read whole, or piecewise through the ReadFile
 * that open_read returns. The current access is a plain pointer that owns nothing, so an installed
 * object must stay alive until another takes its place.
 */
#include "plat/file_access.hpp"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plat/bytes.hpp"
#include "plat/path.hpp"

namespace plat {
namespace {

// Owns the stream and closes it on destruction, hence no copies; the stream must not be null,
// which open_read checks before it makes one.
class DiskFile final : public ReadFile {
public:
    explicit DiskFile(std::FILE* f) : m_file(f) {}
    ~DiskFile() override { std::fclose(m_file); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Returns fewer than n bytes at the end of the file or on an error, without telling which.
    // With 10 bytes in the file, 8 asked for at offset 6 give 4. The range check subtracts rather
    // than adds, so it cannot overflow itself.
    std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override
    {
        // Straight from the file at the offset: no seek, and no stream buffer filled
        // with bytes the caller does not want.
        if (offset > static_cast<std::uint64_t>(INT64_MAX) || n > static_cast<std::uint64_t>(INT64_MAX) - offset)
            return 0;
        const int fd = ::fileno(m_file);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got =
                ::pread(fd, static_cast<std::uint8_t*>(buf) + done, n - done, static_cast<off_t>(offset + done));
            // A signal came before any byte was read; the same piece is asked for again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    std::FILE* m_file;
};

// The product's file access: every name through the path resolver.
class Disk final : public FileAccess {
public:
    std::unique_ptr<ReadFile> open_read(std::string_view name) override
    {
        std::FILE* f = open_file(name, "rb");
        return f ? std::make_unique<DiskFile>(f) : nullptr;
    }
    std::optional<std::vector<std::uint8_t>> read_all(std::string_view name, std::size_t max_size) override
    {
        return read_file(name, max_size);
    }
    // On success error is 0; otherwise it holds an errno value and nothing is returned, not even
    // the part already read.
    std::optional<std::vector<std::uint8_t>> read_all_checked(std::string_view name, std::size_t max_size,
                                                              int& error) override
    {
        error = 0;
        std::FILE* f = open_file(name, "rb");
        if (!f) {
            // An error of 0 would mean success to the caller, so EIO stands in when errno says
            // nothing.
            error = errno != 0 ? errno : EIO;
            return std::nullopt;
        }
        std::vector<std::uint8_t> out;
        // A regular file of known size is read straight into a buffer of that size; what
        // follows (a file that grew meanwhile, or one of unknown size) goes through a
        // smaller buffer.
        struct stat st {};
        if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<std::uint64_t>(st.st_size) <= max_size) {
            out.resize(static_cast<std::size_t>(st.st_size));
            // The second resize drops the tail when the file shrank after fstat and fread came
            // back short.
            out.resize(std::fread(out.data(), 1, out.size(), f));
        }
        std::uint8_t buf[65536];
        for (;;) {
            const std::size_t n = std::fread(buf, 1, sizeof buf, f);
            if (n == 0)
                break;
            // A file too large for the direct read above arrives here with out still empty: with a
            // limit of 100 and 300 bytes on disk, the first round sees 0 + 300 > 100 and ends with
            // EFBIG. Exactly max_size bytes are accepted.
            if (out.size() + n > max_size) {
                error = EFBIG;
                break;
            }
            out.insert(out.end(), buf, buf + n);
        }
        // Asked before fclose, which ends the stream's error flag and may change errno. An EFBIG
        // already set is kept.
        if (error == 0 && std::ferror(f) != 0)
            error = errno != 0 ? errno : EIO;
        std::fclose(f);
        if (error != 0)
            return std::nullopt;
        return out;
    }
    std::optional<FileStamp> stamp(std::string_view name) override
    {
        struct stat st {};
        std::string resolved;
        if (!resolve_path_status(name, resolved, st))
            return std::nullopt;
        FileStamp s;
        s.device = static_cast<std::uint64_t>(st.st_dev);
        s.inode = static_cast<std::uint64_t>(st.st_ino);
        s.size = static_cast<std::int64_t>(st.st_size);
        // Seconds are widened to 64 bits before the multiplication; 2 s and 5 ns become
        // 2000000005.
        s.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.changed_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        return s;
    }
    long long size(std::string_view name) override { return file_size(name); }
    bool exists(std::string_view name) override { return file_exists(name); }
    // False for a file that does not exist, even where replace could create it.
    bool writable(std::string_view name) override { return ::access(resolve_path(name).c_str(), W_OK) == 0; }
    bool replace(std::string_view name, std::span<const std::uint8_t> data) override
    {
        return write_file_atomic(name, data);
    }
};

// Shares ownership of the content it was opened on, so it goes on reading the old bytes after the
// name is put again or removed.
class MemoryFile final : public ReadFile {
public:
    explicit MemoryFile(std::shared_ptr<const std::vector<std::uint8_t>> data) : m_data(std::move(data)) {}
    std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override
    {
        // Turning away offsets at or past the end first keeps the subtraction below from wrapping
        // around.
        if (offset >= m_data->size())
            return 0;
        const std::size_t count = std::min<std::size_t>(n, m_data->size() - static_cast<std::size_t>(offset));
        if (count > 0)
            std::memcpy(buf, m_data->data() + offset, count);
        return count;
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> m_data;
};

Disk g_disk;
// Never null, since set_file_access turns null into the disk; file_access() relies on that.
FileAccess* g_access = &g_disk;

} // namespace

// Fallback for an access that does not report causes itself: the reason is worked out afterwards
// from whether the name exists. A file that read_all refused for its size therefore shows as EIO,
// not EFBIG.
std::optional<std::vector<std::uint8_t>> FileAccess::read_all_checked(std::string_view name, std::size_t max_size,
                                                                      int& error)
{
    auto data = read_all(name, max_size);
    error = data ? 0 : exists(name) ? EIO : ENOENT;
    return data;
}

// An access without stamps gives the same answer as for a missing file.
std::optional<FileStamp> FileAccess::stamp(std::string_view)
{
    return std::nullopt;
}

FileAccess& file_access()
{
    return *g_access;
}

void set_file_access(FileAccess* access)
{
    g_access = access ? access : &g_disk;
}

// Remembers the access in force before replacing it. Scopes must end in the reverse order of their
// start, because each destructor puts back the one it saw; the given access must outlive the
// scope.
ScopedFileAccess::ScopedFileAccess(FileAccess& access) : m_previous(&file_access())
{
    set_file_access(&access);
}

ScopedFileAccess::~ScopedFileAccess()
{
    set_file_access(m_previous);
}

MemoryFiles& program_memory_files()
{
    static MemoryFiles files;
    // Runs on the first call only, so a later call does not push aside an access that was set in
    // between.
    static const bool installed = (set_file_access(&files), true);
    (void)installed;
    return files;
}

void MemoryFiles::put(std::string name, std::vector<std::uint8_t> data)
{
    // Numbered across every MemoryFiles of the program, so a stamp never names the content
    // of another set of files (one made later at the same address, say).
    static std::atomic<std::uint64_t> generations{0};
    // The content is replaced by a new vector, never changed in place, which is what lets files
    // already open keep theirs. The generation rises even when the same bytes are put again.
    m_files[std::move(name)] = {std::make_shared<const std::vector<std::uint8_t>>(std::move(data)), ++generations};
}

void MemoryFiles::remove(std::string_view name)
{
    if (auto it = m_files.find(name); it != m_files.end())
        m_files.erase(it);
}

// The pointer is good only until the name is put again or removed, unless an open file still holds
// that content. Names go to the map as given, without the path resolver.
const std::vector<std::uint8_t>* MemoryFiles::find(std::string_view name) const
{
    const auto it = m_files.find(name);
    return it == m_files.end() ? nullptr : it->second.data.get();
}

std::unique_ptr<ReadFile> MemoryFiles::open_read(std::string_view name)
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return nullptr;
    return std::make_unique<MemoryFile>(it->second.data);
}

std::optional<std::vector<std::uint8_t>> MemoryFiles::read_all(std::string_view name, std::size_t max_size)
{
    int error = 0;
    return read_all_checked(name, max_size, error);
}

std::optional<std::vector<std::uint8_t>> MemoryFiles::read_all_checked(std::string_view name, std::size_t max_size,
                                                                       int& error)
{
    const std::vector<std::uint8_t>* data = find(name);
    // A missing name is told apart before the size is looked at; content of exactly max_size bytes
    // passes.
    error = !data ? ENOENT : data->size() > max_size ? EFBIG : 0;
    if (error != 0)
        return std::nullopt;
    return *data;
}

std::optional<FileStamp> MemoryFiles::stamp(std::string_view name)
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return std::nullopt;
    FileStamp s;
    // The generation takes the inode's place, so two contents of equal size still get different
    // stamps.
    s.inode = it->second.generation;
    s.size = static_cast<std::int64_t>(it->second.data->size());
    return s;
}

long long MemoryFiles::size(std::string_view name)
{
    const std::vector<std::uint8_t>* data = find(name);
    return data ? static_cast<long long>(data->size()) : -1;
}

bool MemoryFiles::exists(std::string_view name)
{
    return find(name) != nullptr;
}

// Agrees with the disk in refusing a missing name, although replace would create it.
bool MemoryFiles::writable(std::string_view name)
{
    return exists(name);
}

bool MemoryFiles::replace(std::string_view name, std::span<const std::uint8_t> data)
{
    put(std::string(name), std::vector<std::uint8_t>(data.begin(), data.end()));
    return true;
}

// An error of 0 lifts the failure again. It affects open_read and the two whole-file reads; stamp,
// size, exists, writable and replace still reach the inner access.
void RecordingFiles::fail_reads(std::string name, int error)
{
    if (error == 0)
        m_failures.erase(name);
    else
        m_failures[std::move(name)] = error;
}

// Both texts must match exactly; what is the word given to record, such as "open" or "read", and
// name is the spelling the caller used.
std::size_t RecordingFiles::count(std::string_view what, std::string_view name) const
{
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) { return c.what == what && c.name == name; }));
}

int RecordingFiles::failure(std::string_view name) const
{
    const auto it = m_failures.find(name);
    return it == m_failures.end() ? 0 : it->second;
}

std::unique_ptr<ReadFile> RecordingFiles::open_read(std::string_view name)
{
    // Recorded before the failure is looked up, so attempts that are made to fail are counted too.
    record("open", name);
    return failure(name) != 0 ? nullptr : m_inner.open_read(name);
}

std::optional<std::vector<std::uint8_t>> RecordingFiles::read_all(std::string_view name, std::size_t max_size)
{
    int error = 0;
    // Goes through the checked read, which does the recording, so one call leaves one "read" and
    // not two.
    return read_all_checked(name, max_size, error);
}

std::optional<std::vector<std::uint8_t>> RecordingFiles::read_all_checked(std::string_view name, std::size_t max_size,
                                                                          int& error)
{
    record("read", name);
    error = failure(name);
    if (error != 0)
        return std::nullopt;
    return m_inner.read_all_checked(name, max_size, error);
}

std::optional<FileStamp> RecordingFiles::stamp(std::string_view name)
{
    record("stamp", name);
    return m_inner.stamp(name);
}

long long RecordingFiles::size(std::string_view name)
{
    record("size", name);
    return m_inner.size(name);
}

bool RecordingFiles::exists(std::string_view name)
{
    record("exists", name);
    return m_inner.exists(name);
}

bool RecordingFiles::writable(std::string_view name)
{
    record("writable", name);
    return m_inner.writable(name);
}

bool RecordingFiles::replace(std::string_view name, std::span<const std::uint8_t> data)
{
    record("replace", name);
    return m_inner.replace(name, data);
}

} // namespace plat
