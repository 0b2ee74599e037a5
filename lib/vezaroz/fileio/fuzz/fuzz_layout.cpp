/*
 * Converts between one fuzz input and the three container files; join writes the fields in the
 * order split reads them, so the two must change together.
 */
#include "fuzz_layout.hpp"

#include <algorithm>

#include "plat/bytes.hpp"

namespace resfuzz {

Files split(const std::uint8_t* data, std::size_t size)
{
    Files f;
    plat::ByteReader r(data, size);
    const std::size_t ind_len = r.u16();
    const std::uint16_t chk_len = r.u16();
    // Without both lengths the result is three empty files, with has_chk still true.
    if (!r.ok())
        return f;
    // A length beyond the input is cut to what is left.
    auto take = [&r](std::size_t n) {
        const auto s = r.take(std::min(n, r.remaining()));
        return std::vector<std::uint8_t>(s.begin(), s.end());
    };
    f.ind = take(ind_len);
    f.has_chk = chk_len != kNoCheckFile;
    if (f.has_chk)
        f.chk = take(chk_len);
    f.img = take(r.remaining());
    return f;
}

std::vector<std::uint8_t> join(const Files& files)
{
    plat::ByteWriter w;
    // The cap keeps a real length from reading as the 0xFFFF mark.
    w.u16(static_cast<std::uint16_t>(std::min<std::size_t>(files.ind.size(), 0xFFFE)));
    w.u16(files.has_chk ? static_cast<std::uint16_t>(std::min<std::size_t>(files.chk.size(), 0xFFFE)) : kNoCheckFile);
    w.bytes(files.ind.data(), std::min<std::size_t>(files.ind.size(), 0xFFFE));
    if (files.has_chk)
        w.bytes(files.chk.data(), std::min<std::size_t>(files.chk.size(), 0xFFFE));
    w.bytes(files.img.data(), files.img.size());
    return w.data();
}

} // namespace resfuzz
