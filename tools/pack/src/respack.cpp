/*
 * Checks a list of named byte blocks, builds the three files of a container in memory and writes
 * them in a separate step. The item loaders feed pack(), whose result goes to write_container(),
 * so a refused name or size is found before a file is written. One loop in pack() fills all three
 * buffers, which keeps the index and check records in step with the data. Failures leave as
 * exceptions.
 */
#include "respack/respack.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "plat/bytes.hpp"
#include "plat/crt.hpp"

namespace respack {
namespace {

void check_name(const std::string& name)
{
    if (name.empty())
        throw std::invalid_argument("an item needs a name");
    if (name.size() > kMaxNameLength)
        throw std::invalid_argument("item name longer than 20 characters: " + name);
    if (name.find('\0') != std::string::npos)
        throw std::invalid_argument("item name holds a zero byte");
}

std::vector<std::uint8_t> deflate_item(const std::vector<std::uint8_t>& data)
{
    // Half the range of uLong leaves compressBound room to add its overhead without wrapping
    // round.
    if (data.size() > std::numeric_limits<uLong>::max() / 2)
        throw std::length_error("item too large");
    // The buffer starts at zlib's worst-case length, so compress2 cannot run out of room. It takes
    // size as that capacity and sets it to the stream's real length, to which the buffer is then
    // cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not pack an item");
    out.resize(size);
    return out;
}

Item item_from_file(const std::filesystem::path& file)
{
    auto data = plat::read_file(file.string());
    if (!data)
        throw std::runtime_error("cannot read " + file.string());
    return Item{file.filename().string(), std::move(*data)};
}

} // namespace

Container pack(const std::vector<Item>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        check_name(items[i].name);
        // Each name is compared with those before it, so "Twin" followed by "tWIN" throws at the
        // second.
        for (std::size_t j = 0; j < i; ++j)
            if (plat::iequals(items[i].name, items[j].name))
                throw std::invalid_argument("item name given twice: " + items[i].name);
    }
    if (items.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("too many items");

    plat::ByteWriter img, ind, chk;
    ind.u16(0);
    chk.u16(kCheckVersion);
    chk.i32(static_cast<std::int32_t>(items.size()));
    for (const Item& item : items) {
        // The offset points at the item's size field, not at its stream: after a first item with a
        // 20-byte stream, the second starts at 4 + 20 = 24.
        const std::size_t offset = img.size();
        if (item.data.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("item too large: " + item.name);
        const auto stream = deflate_item(item.data);
        // Tests the item's end, not its start, so the whole data file stays within the signed
        // 32-bit range; the 4 is the size field.
        if (offset + 4 + stream.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::length_error("data file larger than 2 GiB");
        img.u32(static_cast<std::uint32_t>(item.data.size()));
        img.bytes(stream.data(), stream.size());

        ind.fixed_string(item.name, kMaxNameLength);
        ind.u32(static_cast<std::uint32_t>(offset));

        // The CRC covers the unpacked bytes, not the stream; an empty item gets 0.
        const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), item.data.data(), item.data.size());
        chk.u32(static_cast<std::uint32_t>(crc));
        chk.u32(static_cast<std::uint32_t>(item.data.size()));
    }
    return Container{std::move(img.data()), std::move(ind.data()), std::move(chk.data())};
}

void write_container(const std::filesystem::path& base, const Container& container)
{
    // Only the last extension goes: "a.b.c" becomes "a.b". The new ones are appended as text
    // below, since replacing again would lose ".b".
    std::filesystem::path stem = base;
    stem.replace_extension();
    if (stem.has_parent_path())
        std::filesystem::create_directories(stem.parent_path());
    const struct {
        const char* ext;
        const std::vector<std::uint8_t>& data;
    } files[] = {{".IMG", container.img}, {".IND", container.ind}, {".CHK", container.chk}};
    for (const auto& f : files) {
        const std::string path = stem.string() + f.ext;
        if (!plat::write_file_atomic(path, f.data))
            throw std::runtime_error("cannot write " + path);
    }
}

std::vector<Item> items_from_folder(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(e.path());
    // directory_iterator promises no order, so without the sort the same folder could give
    // different containers.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return items_from_files(files);
}

std::vector<Item> items_from_files(const std::vector<std::filesystem::path>& files)
{
    std::vector<Item> items;
    items.reserve(files.size());
    for (const auto& f : files)
        items.push_back(item_from_file(f));
    return items;
}

} // namespace respack
