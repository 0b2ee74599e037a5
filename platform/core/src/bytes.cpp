#include "plat/bytes.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "plat/file_access.hpp"
#include "plat/file_copy.hpp"
#include "plat/path.hpp"

namespace plat {

bool ByteReader::seek(std::size_t pos)
{
    if (!m_ok || pos > m_size) {
        m_ok = false;
        return false;
    }
    m_pos = pos;
    return true;
}

bool ByteReader::skip(std::size_t n)
{
    if (!m_ok || n > remaining()) {
        m_ok = false;
        return false;
    }
    m_pos += n;
    return true;
}

bool ByteReader::bytes(void* dst, std::size_t n)
{
    if (!m_ok || n > remaining()) {
        m_ok = false;
        if (dst && n)
            std::memset(dst, 0, n);
        return false;
    }
    if (n)
        std::memcpy(dst, m_data + m_pos, n);
    m_pos += n;
    return true;
}

std::span<const std::uint8_t> ByteReader::take(std::size_t n)
{
    if (!m_ok || n > remaining()) {
        m_ok = false;
        return {};
    }
    std::span<const std::uint8_t> s(m_data + m_pos, n);
    m_pos += n;
    return s;
}

void ByteReader::fail_read(std::size_t n)
{
    std::uint8_t b[8];
    bytes(b, n);
}

std::uint16_t ByteReader::u16()
{
    std::uint8_t b[2];
    bytes(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

float ByteReader::f32()
{
    std::uint32_t u = u32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double ByteReader::f64()
{
    std::uint64_t u = u64();
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

std::string ByteReader::fixed_string(std::size_t n)
{
    auto s = take(n);
    if (s.empty())
        return {};
    std::size_t len = 0;
    while (len < s.size() && s[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char*>(s.data()), len);
}

bool ByteReader::check_count(std::uint64_t count, std::size_t min_item_size)
{
    if (!m_ok)
        return false;
    if (min_item_size == 0)
        min_item_size = 1;
    if (count > remaining() / min_item_size) {
        m_ok = false;
        return false;
    }
    return true;
}

void ByteWriter::u16(std::uint16_t v)
{
    m_buf.push_back(static_cast<std::uint8_t>(v));
    m_buf.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::f32(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
}

void ByteWriter::f64(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    u64(u);
}

void ByteWriter::bytes(const void* data, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_buf.insert(m_buf.end(), p, p + n);
}

void ByteWriter::fixed_string(std::string_view s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        m_buf.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

void ByteWriter::patch_u32(std::size_t at, std::uint32_t v)
{
    if (at + 4 > m_buf.size())
        return;
    for (int i = 0; i < 4; ++i)
        m_buf[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::optional<std::vector<std::uint8_t>> read_file(std::string_view name, std::size_t max_size)
{
    // Straight into the result through the descriptor: no stream and its buffer, and for a
    // regular file one read of its size plus one that sees the end (a byte more than the
    // size is asked for, so a file that grew meanwhile is read on).
    const int fd = ::open(resolve_path(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    std::size_t room = 65536;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= max_size)
        room = static_cast<std::size_t>(st.st_size) + 1;
    std::size_t filled = 0;
    bool ok = true;
    for (;;) {
        if (filled == out.size())
            out.resize(filled + room);
        const ssize_t got = ::read(fd, out.data() + filled, out.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        if (filled > max_size) {
            ok = false;
            break;
        }
        room = 65536;
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    out.resize(filled);
    return out;
}

namespace {

// The file a name finally stands for: symbolic links followed (also one that points to a
// file not there yet), so a write replaces the link's target and keeps the link.
std::string final_target(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size())
            return path;
        link.resize(static_cast<std::size_t>(n));
        if (link[0] == '/') {
            path = link;
        } else {
            const std::size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
    return path;
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string(1, '/') : path.substr(0, slash);
}

// Creates a new file of our own beside the target (O_EXCL: nothing planted there is
// followed or taken over) with mode 0666, which the kernel cuts by the umask as for any
// file the program creates. The umask is never read or changed here: it belongs to the
// whole process, and the sound and window threads create files too. -1 when no name
// could be made.
int create_beside(const std::string& target, std::string& tmp)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint8_t noise[8] = {};
        if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise))
            return -1;
        tmp = target + ".";
        for (const std::uint8_t b : noise)
            tmp += kLetters[b % (sizeof kLetters - 1)];
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool write_all(int fd, std::span<const std::uint8_t> data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

namespace {

// The atomic replacement of write_file_atomic, its content written to the new file by
// `fill`.
template <class Fill>
bool replace_atomically(std::string_view name, Fill fill)
{
    const std::string target = final_target(resolve_path(name));
    const std::string folder = folder_of(target);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;

    std::string tmp;
    const int fd = create_beside(target, tmp);
    if (fd < 0)
        return false;
    // A replacement keeps the old file's bits; a new file has those it was created with.
    bool ok = !replacing || ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && fill(fd);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is on disk.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

bool write_file_atomic(std::string_view name, std::span<const std::uint8_t> data)
{
    return replace_atomically(name, [&](int fd) { return write_all(fd, data); });
}

bool copy_file_atomic(std::string_view from, std::string_view to)
{
    const std::unique_ptr<ReadFile> in = file_access().open_read(from);
    if (!in)
        return false;
    const long long size = file_access().size(from);
    if (size < 0)
        return false;
    return replace_atomically(to, [&](int fd) {
        std::vector<std::uint8_t> chunk(1 << 16);
        for (std::uint64_t at = 0; at < static_cast<std::uint64_t>(size);) {
            const std::size_t n = in->read_at(at, chunk.data(), chunk.size());
            if (n == 0 || !write_all(fd, std::span<const std::uint8_t>(chunk.data(), n)))
                return false;
            at += n;
        }
        return true;
    });
}

bool write_file_atomic(std::string_view name, std::string_view text)
{
    return write_file_atomic(
        name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace plat
