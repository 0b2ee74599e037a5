/*
 * Loads a container's index, works out how large each item is, and inflates one item at a time
 * into a buffer that Read and Seek move through. Open runs the steps in a fixed order: ReadIndex
 * fills m_items and m_index, ReadCheckFile adds check bytes to those entries, and ComputeSizes
 * needs both the entries and m_img_size. OpenItem then relies on the sizes found there, which
 * Unpack tests before it allocates. An open m_img stands for a current item, so reading and
 * seeking test it first.
 */
#include "quorsupport/resimage.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <span>

#include <sys/types.h>

#include "plat/bytes.hpp"
#include "plat/crt.hpp"
#include "plat/file_access.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr std::size_t kNameSize = 20;
// An index record is a 20-byte name field followed by a 4-byte offset, 24 bytes in all.
constexpr std::size_t kIndexRecordSize = kNameSize + 4;
// Two bytes of version and four of record count.
constexpr std::size_t kCheckHeaderSize = 6;
constexpr std::size_t kCheckRecordSize = 8;
constexpr unsigned kNewestCheckVersion = 2;
// Deflate never packs better than about 1032 to 1; an item that claims more than this
// many bytes per packed byte is damaged, and its size is not allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Changes A to Z only and leaves other bytes as they are, whatever the locale. Adding and finding
// both choose their bucket through it, so the two must go on folding the first letter alike.
char lower_ascii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_name(std::string s)
{
    for (auto& c : s)
        c = lower_ascii(c);
    return s;
}

// At most `limit` bytes from the start of an open file.
std::vector<std::uint8_t> read_up_to(plat::ReadFile& f, std::uint64_t limit)
{
    // Each read starts where the bytes gathered so far end, so short reads are harmless; with a
    // limit of 70000, full reads ask for 65536 and then 4464 bytes. A read of 0 bytes ends the
    // loop, so callers must expect fewer bytes than the limit.
    std::vector<std::uint8_t> out;
    std::uint8_t buf[65536];
    while (out.size() < limit) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, limit - out.size()));
        const std::size_t n = f.read_at(out.size(), buf, want);
        if (n == 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// Inflates a whole zlib stream into exactly `out_size` bytes at `out`. True only when the
// stream ends, its check value matches, and it gives exactly that many bytes.
bool inflate_exact(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t out_size)
{
    // zlib counts its buffers in uInt, and the casts below would cut a larger size short.
    if (in.size() > std::numeric_limits<uInt>::max() || out_size > std::numeric_limits<uInt>::max())
        return false;
    // Gives zlib a valid address where a side is empty. It is not written to, as avail_out is then
    // 0.
    std::uint8_t dummy = 0;
    z_stream zs{};
    zs.next_in = const_cast<Bytef*>(in.empty() ? &dummy : in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out_size == 0 ? &dummy : out;
    zs.avail_out = static_cast<uInt>(out_size);
    if (inflateInit(&zs) != Z_OK)
        return false;
    int ret = Z_OK;
    // Z_OK means that inflate made progress. Once the input runs out or the output is full, a
    // further call makes none and returns Z_BUF_ERROR, so a cut or oversized stream ends the loop
    // too.
    while (ret == Z_OK)
        ret = inflate(&zs, Z_NO_FLUSH);
    const bool whole = ret == Z_STREAM_END && zs.total_out == out_size;
    inflateEnd(&zs);
    return whole;
}

} // namespace

const char* ResResultName(int result)
{
    // The position in the table is the value of the result, so the order must follow TResResult: 7
    // gives "RES_ITEMS_NOT_EQUAL". A new result needs its name at the same place.
    static const char* const names[] = {"RES_OK",
                                        "RES_CHKFILE_MISSING",
                                        "RES_COULD_NOT_OPEN",
                                        "RES_COULD_NOT_READ",
                                        "RES_COULD_NOT_OPEN_IMG",
                                        "RES_COULD_NOT_CREATE",
                                        "RES_ITEMS_EQUAL",
                                        "RES_ITEMS_NOT_EQUAL",
                                        "RES_ITEM_NOT_FOUND",
                                        "RES_IMG_NOT_OPENED",
                                        "RES_END_OF_ITEM",
                                        "RES_SEEK_FAILED",
                                        "RES_NOT_CREATED",
                                        "RES_INCORRECT_VERSION",
                                        "RES_NAME_TOO_LONG",
                                        "RES_NOT_ENOUGH_MEMORY",
                                        "RES_FILE_NOT_FOUND",
                                        "RES_ILLEGAL_INDEX",
                                        "RES_NO_MEM"};
    if (result < 0 || result >= static_cast<int>(std::size(names)))
        return "RES_UNKNOWN";
    return names[result];
}

// --- name index -----------------------------------------------------------------------

unsigned CResourceNameIndex::Bucket(std::string_view name)
{
    // The cast to unsigned char keeps bytes above 127 from becoming huge bucket numbers. An empty
    // name goes to bucket 0.
    return name.empty() ? 0u : static_cast<unsigned char>(lower_ascii(name.front()));
}

void CResourceNameIndex::Add(int item, std::string_view name)
{
    m_buckets[Bucket(name)].push_back(item);
}

// Only one bucket is searched, in the order of adding, so of two equal names the one added first
// wins. The index holds bare numbers, hence the range check against the list passed in.
int CResourceNameIndex::Find(std::string_view name, const std::vector<TResItem>& items) const
{
    for (int item : m_buckets[Bucket(name)]) {
        if (item >= 0 && static_cast<std::size_t>(item) < items.size() &&
            plat::iequals(items[static_cast<std::size_t>(item)].name, name))
            return item;
    }
    return -1;
}

void CResourceNameIndex::Clear()
{
    for (auto& b : m_buckets)
        b.clear();
}

// --- container ------------------------------------------------------------------------

CResourceImage::~CResourceImage()
{
    CloseItem();
}

// Lets a failure set its text and return in one statement. Success does not clear the text, so it
// may stem from an earlier call.
TResResult CResourceImage::Fail(TResResult result, std::string text)
{
    m_error = std::move(text);
    return result;
}

TResResult CResourceImage::Open(const std::string& name)
{
    // Reopening replaces the index under an open item, so the item goes first.
    CloseItem();
    // Stays false if the index cannot be read, so that OpenItem refuses with RES_NOT_CREATED.
    m_opened = false;
    m_index.Clear();
    m_items.clear();
    m_img_size = 0;

    const auto parts = plat::splitpath(name);
    m_base_path = parts.drive + parts.dir + parts.fname;
    m_img_path = m_base_path + ".IMG";
    m_ind_path = m_base_path + ".IND";
    m_chk_path = m_base_path + ".CHK";

    const TResResult index_result = ReadIndex();
    if (index_result != RES_OK)
        return index_result;
    // The result is kept rather than acted on: a check file that is missing or too new is reported
    // to the caller, but the items can still be opened.
    const TResResult result = ReadCheckFile();

    // Must come before ComputeSizes, which takes this size as the end of the last item. A negative
    // size becomes 0, and Unpack's range test then refuses every item.
    m_img_size = std::max<long long>(plat::file_access().size(m_img_path), 0);
    ComputeSizes();

    m_opened = true;
    return result;
}

TResResult CResourceImage::ReadIndex()
{
    std::unique_ptr<plat::ReadFile> f = plat::file_access().open_read(m_ind_path);
    if (!f)
        return Fail(RES_COULD_NOT_OPEN, FormatString("Could not open %s", m_ind_path.c_str()));
    try {
        const std::vector<std::uint8_t> data = read_up_to(*f, std::numeric_limits<std::uint64_t>::max());
        f.reset();

        plat::ByteReader r(data.data(), data.size());
        r.u16(); // header, not used
        if (!r.ok())
            return Fail(RES_COULD_NOT_READ, FormatString("Could not read %s", m_ind_path.c_str()));
        // A record cut short at the end is ignored.
        m_items.reserve(r.remaining() / kIndexRecordSize);
        // With 50 bytes after the header, two records of 24 are taken and the last 2 bytes are
        // left.
        while (r.remaining() >= kIndexRecordSize) {
            TResItem item;
            item.name = lower_name(r.fixed_string(kNameSize));
            item.offset = r.u32();
            m_items.push_back(std::move(item));
            // The number is the entry's position in m_items. The name is taken from the stored
            // entry, as the local one has been moved from.
            const int number = static_cast<int>(m_items.size() - 1);
            m_index.Add(number, m_items.back().name);
        }
    } catch (const std::bad_alloc&) {
        // An index too large for memory: refused like one that cannot be read.
        m_items.clear();
        // Cleared together with m_items, since its numbers would otherwise point to entries that
        // are gone.
        m_index.Clear();
        return Fail(RES_COULD_NOT_READ, FormatString("Could not read %s", m_ind_path.c_str()));
    }
    return RES_OK;
}

TResResult CResourceImage::ReadCheckFile()
{
    const std::unique_ptr<plat::ReadFile> f = plat::file_access().open_read(m_chk_path);
    if (!f)
        return Fail(RES_CHKFILE_MISSING, FormatString("Could not open %s.", m_chk_path.c_str()));
    // Only the records that belong to an index entry are of use, so no more is read,
    // whatever count the file gives.
    const std::uint64_t wanted = kCheckHeaderSize + kCheckRecordSize * static_cast<std::uint64_t>(m_items.size());
    // For 3 entries at most 6 + 3 * 8 = 30 bytes are read.
    const std::vector<std::uint8_t> data = read_up_to(*f, wanted);

    plat::ByteReader r(data.data(), data.size());
    const unsigned version = r.u16();
    if (!r.ok())
        return Fail(RES_INCORRECT_VERSION, FormatString("Could not read %s", m_chk_path.c_str()));
    if (version > kNewestCheckVersion)
        return Fail(RES_INCORRECT_VERSION,
                    FormatString("Incorrect Chk version number. Current version:%d, version read:%d",
                                 static_cast<int>(kNewestCheckVersion), static_cast<int>(version)));
    const std::int32_t count = r.i32();
    // A file without a usable count is accepted, and the entries keep their zeroed check bytes.
    if (!r.ok() || count <= 0)
        return RES_OK;
    // The smallest of the three bounds holds: a count of 10 with 5 whole records read and 7
    // entries fills the first 5.
    const std::size_t records =
        std::min({static_cast<std::size_t>(count), r.remaining() / kCheckRecordSize, m_items.size()});
    for (std::size_t i = 0; i < records; ++i)
        r.bytes(m_items[i].check.data(), kCheckRecordSize);
    return RES_OK;
}

// A data file that cannot be opened leaves the sizes at 0 and sets only the error text; the result
// of Open does not change.
void CResourceImage::ComputeSizes()
{
    const std::unique_ptr<plat::ReadFile> f = plat::file_access().open_read(m_img_path);
    if (!f) {
        m_error = FormatString("Could not open %s", m_img_path.c_str());
        return;
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        TResItem& item = m_items[i];
        // An item ends where the next entry begins, the last one at the end of the file. Offsets 0
        // and 100 in a file of 250 bytes give packed sizes of 100 and 150. Offsets out of order
        // give a negative size, which is why the type is signed; Unpack refuses it.
        const std::int64_t next = i + 1 < m_items.size() ? m_items[i + 1].offset : m_img_size;
        item.packed_size = next - static_cast<std::int64_t>(item.offset);
        std::uint8_t field[4] = {};
        const std::size_t got = f->read_at(item.offset, field, sizeof field);
        plat::ByteReader r(field, got);
        item.unpacked_size = r.u32(); // 0 when the item lies past the end
    }
}

int CResourceImage::Find(std::string_view name) const
{
    return m_index.Find(name, m_items);
}

TResResult CResourceImage::OpenItem(int index)
{
    if (!m_opened)
        return Fail(RES_NOT_CREATED, "The resource has not been opened or created yet!");
    // A refused index returns before anything is dropped, so an item opened earlier stays current.
    if (index < 0 || index >= GetCount())
        return Fail(RES_ILLEGAL_INDEX, FormatString("Illegal index: %d MaxItems: %d!", index, GetCount()));
    // Going from one item straight to another reuses the file already open.
    if (!m_img) {
        m_img = plat::file_access().open_read(m_img_path);
        if (!m_img)
            return Fail(RES_COULD_NOT_OPEN_IMG, FormatString("Could not open %s", m_img_path.c_str()));
    }
    // The old item is freed before Unpack allocates the next, so the two unpacked buffers are not
    // held at once. If unpacking fails, the earlier item is therefore lost as well.
    m_unpacked.reset();
    m_size = 0;
    // Set before Unpack, which names this number in its error texts.
    m_current = index;
    m_pos = 0;

    // A damaged item is never handed out: the container is left without a current item.
    const TResResult result = Unpack(m_items[static_cast<std::size_t>(index)]);
    if (result != RES_OK)
        CloseItem();
    return result;
}

TResResult CResourceImage::Unpack(const TResItem& item)
{
    const int number = m_current;
    auto damaged = [&] {
        return Fail(RES_COULD_NOT_READ, FormatString("Damaged item %d in %s", number, m_img_path.c_str()));
    };
    // The item must hold its size field and lie wholly inside the data file.
    if (item.packed_size < 4 || static_cast<std::int64_t>(item.offset) + item.packed_size > m_img_size)
        return damaged();
    // Cannot go below 0, as a packed size under 4 was refused above.
    const auto stream_size = static_cast<std::uint64_t>(item.packed_size - 4);
    // Tested before the allocation: a stream of 100 bytes may claim up to 103200, and an empty one
    // only 0.
    if (item.unpacked_size > stream_size * kMaxInflateRatio)
        return damaged();

    // The unpacked buffer is not cleared first: it is handed out only when the stream
    // filled it exactly.
    std::vector<std::uint8_t> packed;
    try {
        packed.resize(static_cast<std::size_t>(item.packed_size));
        m_unpacked.reset(new std::uint8_t[std::max<std::size_t>(item.unpacked_size, 1)]);
    } catch (const std::bad_alloc&) {
        return Fail(RES_NO_MEM, FormatString("Not enough memory for item %d in %s", number, m_img_path.c_str()));
    }
    if (m_img->read_at(item.offset, packed.data(), packed.size()) != packed.size())
        return Fail(RES_COULD_NOT_READ, FormatString("Could not read from %s!", m_img_path.c_str()));
    plat::ByteReader r(packed.data(), packed.size());
    // Must be consumed even though its value is not needed, so that the take below starts at the
    // zlib stream.
    r.u32(); // the unpacked size, read when the container was opened
    if (!inflate_exact(r.take(static_cast<std::size_t>(stream_size)), m_unpacked.get(), item.unpacked_size))
        return damaged();
    // Set last, so m_size stays 0 until the buffer holds a complete item.
    m_size = item.unpacked_size;
    return RES_OK;
}

void CResourceImage::CloseItem()
{
    // The other item fields are set only after m_img has been opened, so without it there is
    // nothing to reset. The index and m_opened are kept, and another item can be opened
    // afterwards.
    if (!m_img)
        return;
    m_img.reset();
    m_unpacked.reset();
    m_size = 0;
    m_current = -1;
    m_pos = 0;
}

int CResourceImage::GetCurrentItemSize() const
{
    return m_img ? static_cast<int>(m_size) : 0;
}

TResResult CResourceImage::Read(void* buffer, int size, int count, int* read)
{
    if (!m_img)
        return Fail(RES_IMG_NOT_OPENED, "Image file not opened with OpenFile");
    // Set early so that the returns below report 0 elements.
    if (read)
        *read = 0;
    // Tested before the size, so a request for no elements succeeds even with a size of 0.
    if (count <= 0)
        return RES_OK;
    if (size <= 0)
        return Fail(RES_COULD_NOT_READ, FormatString("Could not read from %s!", m_img_path.c_str()));
    const std::size_t element = static_cast<std::size_t>(size);
    // Read and Seek keep m_pos at or below m_size, so the difference cannot wrap. With 10 bytes
    // left, a size of 4 and a count of 3, two elements fit: 8 bytes are copied, 2 stay unread and
    // the result is RES_END_OF_ITEM. Dividing here also avoids multiplying size by the requested
    // count, which could overflow.
    const std::size_t fit = (m_size - m_pos) / element;
    const std::size_t copied = std::min(fit, static_cast<std::size_t>(count));
    if (copied > 0) {
        std::memcpy(buffer, m_unpacked.get() + m_pos, copied * element);
        m_pos += copied * element;
    }
    if (read)
        *read = static_cast<int>(copied);
    // The elements that did fit have been delivered by now. Asking for exactly what is left gives
    // RES_OK.
    if (copied < static_cast<std::size_t>(count))
        return Fail(RES_END_OF_ITEM, "End of item reached");
    return RES_OK;
}

TResResult CResourceImage::Seek(int offset, int origin)
{
    if (!m_img)
        return RES_IMG_NOT_OPENED;
    // The sums are made in 64 bits, so a position plus any int offset cannot overflow.
    const auto end = static_cast<std::int64_t>(m_size);
    std::int64_t target = 0;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<std::int64_t>(m_pos) + offset;
        break;
    case 2:
        target = end + offset;
        break;
    // Any other origin leaves the position as it is and counts as success.
    default:
        return RES_OK;
    }
    // A target before the start is moved to the start and is not a failure in itself.
    if (target < 0)
        target = 0;
    // Reaching the end exactly counts as the end too: in an item of 100 bytes, origin 2 with
    // offset 0 moves to 100 and returns RES_END_OF_ITEM, while offset -1 moves to 99 and returns
    // RES_OK. Callers that seek to the end must expect that result; the position has moved all the
    // same.
    if (target >= end) {
        m_pos = m_size;
        return Fail(RES_END_OF_ITEM, "End of item reached");
    }
    m_pos = static_cast<std::size_t>(target);
    return RES_OK;
}
