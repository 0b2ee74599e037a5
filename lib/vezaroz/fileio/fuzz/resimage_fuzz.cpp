// Fuzz target: a resource image container of three files (index, check and data file)
// cut from one input, opened, searched, and every item unpacked, read and sought. The
// files are handed over in memory (plat::MemoryFiles).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_layout.hpp"
#include "plat/file_access.hpp"
#include "quorsupport/resimage.hpp"

namespace {

void exercise_item(CResourceImage& c, int index)
{
    if (c.OpenItem(index) != RES_OK)
        return;
    const int size = c.GetCurrentItemSize();
    std::vector<std::uint8_t> buf(64);
    int read = 0;
    while (c.Read(buf.data(), 7, 9, &read) == RES_OK) {
    }
    c.Seek(0, 0);
    c.Seek(size / 2, 0);
    c.Read(buf.data(), 1, 64, &read);
    c.Seek(-3, 1);
    c.Seek(-1, 2);
    c.Read(buf.data(), 1, 1, &read);
    c.Seek(0, 2);
    c.Read(buf.data(), 0, 1, &read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    resfuzz::Files files = resfuzz::split(data, size);
    plat::MemoryFiles& memory = plat::program_memory_files();
    memory.put("f.IND", std::move(files.ind));
    if (files.has_chk)
        memory.put("f.CHK", std::move(files.chk));
    else
        memory.remove("f.CHK");
    memory.put("f.IMG", std::move(files.img));

    CResourceImage c;
    c.Open("f.img");
    const int count = c.GetCount();
    for (int i = 0; i < count && i < 64; ++i) {
        c.Find(c.GetItem(i).name);
        exercise_item(c, i);
    }
    c.OpenItem(-1);
    c.OpenItem(count);
    c.Find("");
    c.Find("X");
    c.CloseItem();
    return 0;
}
