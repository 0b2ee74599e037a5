#pragma once
// The file access of the readers and writers that take whole files or read files at
// offsets (the profile functions, the resource containers). The product goes to the disk
// through the path resolver; a test or a fuzz target installs MemoryFiles to hand the same
// code bytes held in memory, so nothing touches the disk on that path.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A file open for reading at any offset.
class ReadFile {
public:
    virtual ~ReadFile() = default;
    // Copies up to n bytes from `offset` into buf: fewer at the end of the file, 0 past it
    // or on a read error.
    virtual std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) = 0;
};

// What tells one content of a file from another for a cache: on disk the device, inode,
// size and the modification and change times (a replacement gives a new inode, a write
// new times); in memory a number that every put or replace renews, unique in the program.
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified_ns = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

class FileAccess {
public:
    virtual ~FileAccess() = default;
    // Opens a file for reading; null when it cannot be opened.
    virtual std::unique_ptr<ReadFile> open_read(std::string_view name) = 0;
    // The whole file; nullopt when it cannot be read or holds more than max_size bytes.
    virtual std::optional<std::vector<std::uint8_t>> read_all(std::string_view name, std::size_t max_size) = 0;
    // The same, with the reason when it cannot be read: an errno value, ENOENT when there
    // is no such file, EFBIG when it holds more than max_size bytes. By default the reason
    // is ENOENT or EIO, by whether the file exists.
    virtual std::optional<std::vector<std::uint8_t>> read_all_checked(std::string_view name, std::size_t max_size,
                                                                      int& error);
    // The stamp of an existing file; nullopt when there is no such file or the access
    // keeps none (then nothing may be cached).
    virtual std::optional<FileStamp> stamp(std::string_view name);
    // The size in bytes; -1 when there is no such file.
    virtual long long size(std::string_view name) = 0;
    virtual bool exists(std::string_view name) = 0;
    // True when the existing file may be replaced.
    virtual bool writable(std::string_view name) = 0;
    // Replaces (or creates) the whole file at once; false leaves the old file whole.
    virtual bool replace(std::string_view name, std::span<const std::uint8_t> data) = 0;
};

// The file access in force: the disk unless a test has installed another.
FileAccess& file_access();
// Installs a file access for the whole program (not owned); null puts the disk back.
void set_file_access(FileAccess* access);

// Installs a file access for a scope and puts the previous one back at its end.
class ScopedFileAccess {
public:
    explicit ScopedFileAccess(FileAccess& access);
    ~ScopedFileAccess();
    ScopedFileAccess(const ScopedFileAccess&) = delete;
    ScopedFileAccess& operator=(const ScopedFileAccess&) = delete;

private:
    FileAccess* m_previous;
};

// Files held in memory by name, the name compared exactly as given (no resolver). A file
// open for reading keeps the content it was opened with, as a file replaced by rename.
class MemoryFiles final : public FileAccess {
public:
    void put(std::string name, std::vector<std::uint8_t> data);
    void remove(std::string_view name);
    void clear() { m_files.clear(); }
    // The content of a file, or null.
    const std::vector<std::uint8_t>* find(std::string_view name) const;

    std::unique_ptr<ReadFile> open_read(std::string_view name) override;
    std::optional<std::vector<std::uint8_t>> read_all(std::string_view name, std::size_t max_size) override;
    std::optional<std::vector<std::uint8_t>> read_all_checked(std::string_view name, std::size_t max_size,
                                                              int& error) override;
    std::optional<FileStamp> stamp(std::string_view name) override;
    long long size(std::string_view name) override;
    bool exists(std::string_view name) override;
    bool writable(std::string_view name) override;
    bool replace(std::string_view name, std::span<const std::uint8_t> data) override;

private:
    struct Content {
        std::shared_ptr<const std::vector<std::uint8_t>> data;
        std::uint64_t generation = 0;
    };
    std::map<std::string, Content, std::less<>> m_files;
};

// A file access over another that records each call with the name it was given
// ("open", "read", "size", "exists", "writable", "replace", "stamp") and can make reads
// of a name fail with an errno value, the file itself untouched. Tests see through it
// which files a step touches, and how often, and how a step takes a file it cannot read.
class RecordingFiles final : public FileAccess {
public:
    struct Call {
        std::string what;
        std::string name;
    };
    explicit RecordingFiles(FileAccess& inner) : m_inner(inner) {}

    // Reads (open, read) of the name, as given, fail with the errno value; 0 ends it.
    void fail_reads(std::string name, int error);
    const std::vector<Call>& calls() const { return m_calls; }
    // How many calls of that kind named the file.
    std::size_t count(std::string_view what, std::string_view name) const;
    void clear_calls() { m_calls.clear(); }

    std::unique_ptr<ReadFile> open_read(std::string_view name) override;
    std::optional<std::vector<std::uint8_t>> read_all(std::string_view name, std::size_t max_size) override;
    std::optional<std::vector<std::uint8_t>> read_all_checked(std::string_view name, std::size_t max_size,
                                                              int& error) override;
    std::optional<FileStamp> stamp(std::string_view name) override;
    long long size(std::string_view name) override;
    bool exists(std::string_view name) override;
    bool writable(std::string_view name) override;
    bool replace(std::string_view name, std::span<const std::uint8_t> data) override;

private:
    void record(const char* what, std::string_view name) { m_calls.push_back({what, std::string(name)}); }
    int failure(std::string_view name) const;

    FileAccess& m_inner;
    std::vector<Call> m_calls;
    std::map<std::string, int, std::less<>> m_failures;
};

// A MemoryFiles installed for the rest of the program at the first call: the file access
// of a fuzz target, which hands every input over in memory.
MemoryFiles& program_memory_files();

} // namespace plat
