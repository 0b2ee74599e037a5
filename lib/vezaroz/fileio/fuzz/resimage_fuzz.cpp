// Fuzz target: a resource image container of three files (index, check and data file)
// cut from one input, opened, searched, and every item unpacked, read and sought.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_layout.hpp"
#include "quorsupport/resimage.hpp"

namespace {

std::string g_work_dir;

void remove_work_dir()
{
    std::error_code ec;
    std::filesystem::remove_all(g_work_dir, ec);
}

// A folder of this process for the three files, removed again at exit.
const std::string& work_dir()
{
    if (g_work_dir.empty()) {
        char tmpl[] = "/tmp/resimage_fuzz_XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made)
            std::abort();
        g_work_dir = made;
        std::atexit(remove_work_dir);
    }
    return g_work_dir;
}

void write_or_remove(const std::string& path, const std::vector<std::uint8_t>& data, bool present)
{
    if (!present) {
        std::remove(path.c_str());
        return;
    }
    // Plain writes: the files are thrown away, so no need to sync them.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size())
        std::abort();
    std::fclose(f);
}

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
    const resfuzz::Files files = resfuzz::split(data, size);
    const std::string base = work_dir() + "/f";
    write_or_remove(base + ".IND", files.ind, true);
    write_or_remove(base + ".CHK", files.chk, files.has_chk);
    write_or_remove(base + ".IMG", files.img, true);

    CResourceImage c;
    c.Open(base + ".img");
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
