#include "plat/file_access.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plat/bytes.hpp"
#include "plat/path.hpp"

namespace plat {
namespace {

class DiskFile final : public ReadFile {
public:
    explicit DiskFile(std::FILE* f) : m_file(f) {}
    ~DiskFile() override { std::fclose(m_file); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override
    {
        if (offset > static_cast<std::uint64_t>(INT64_MAX) || fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
            return 0;
        return std::fread(buf, 1, n, m_file);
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
    long long size(std::string_view name) override { return file_size(name); }
    bool exists(std::string_view name) override { return file_exists(name); }
    bool writable(std::string_view name) override { return ::access(resolve_path(name).c_str(), W_OK) == 0; }
    bool replace(std::string_view name, std::span<const std::uint8_t> data) override
    {
        return write_file_atomic(name, data);
    }
};

class MemoryFile final : public ReadFile {
public:
    explicit MemoryFile(std::shared_ptr<const std::vector<std::uint8_t>> data) : m_data(std::move(data)) {}
    std::size_t read_at(std::uint64_t offset, void* buf, std::size_t n) override
    {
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
FileAccess* g_access = &g_disk;

} // namespace

FileAccess& file_access()
{
    return *g_access;
}

void set_file_access(FileAccess* access)
{
    g_access = access ? access : &g_disk;
}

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
    static const bool installed = (set_file_access(&files), true);
    (void)installed;
    return files;
}

void MemoryFiles::put(std::string name, std::vector<std::uint8_t> data)
{
    m_files[std::move(name)] = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
}

void MemoryFiles::remove(std::string_view name)
{
    if (auto it = m_files.find(name); it != m_files.end())
        m_files.erase(it);
}

const std::vector<std::uint8_t>* MemoryFiles::find(std::string_view name) const
{
    const auto it = m_files.find(name);
    return it == m_files.end() ? nullptr : it->second.get();
}

std::unique_ptr<ReadFile> MemoryFiles::open_read(std::string_view name)
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return nullptr;
    return std::make_unique<MemoryFile>(it->second);
}

std::optional<std::vector<std::uint8_t>> MemoryFiles::read_all(std::string_view name, std::size_t max_size)
{
    const std::vector<std::uint8_t>* data = find(name);
    if (!data || data->size() > max_size)
        return std::nullopt;
    return *data;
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

bool MemoryFiles::writable(std::string_view name)
{
    return exists(name);
}

bool MemoryFiles::replace(std::string_view name, std::span<const std::uint8_t> data)
{
    put(std::string(name), std::vector<std::uint8_t>(data.begin(), data.end()));
    return true;
}

} // namespace plat
