// Writes the seed inputs of resimage_fuzz: containers made by the packer, in the fuzz
// input layout, into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_layout.hpp"
#include "plat/bytes.hpp"
#include "respack/respack.hpp"

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The packed container comes with a check file, so has_chk starts true; main turns it off for the
// one seed that goes without.
resfuzz::Files files_of(const std::vector<respack::Item>& items)
{
    const respack::Container c = respack::pack(items);
    return resfuzz::Files{c.ind, c.chk, c.img, true};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    // The values repeat every 13 bytes (0, 7, 1, 8, 2, ...), so this item packs well.
    std::vector<std::uint8_t> pattern(3000);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>((i * 7) % 13);

    std::vector<std::pair<std::string, resfuzz::Files>> seeds;
    seeds.emplace_back("empty", files_of({}));
    // Covers a name of exactly 20 characters and an item without data.
    seeds.emplace_back(
        "three",
        files_of({{"a.txt", bytes_of("hello")}, {"exactly_twenty_chars", bytes_of("twenty")}, {"Empty.bin", {}}}));
    seeds.emplace_back("pattern", files_of({{"pattern.bin", pattern}, {"tail", bytes_of("end")}}));
    auto no_chk = files_of({{"x", bytes_of("no check file")}});
    // With has_chk false, join writes the 0xFFFF mark; clearing chk alone would mean a check file
    // of length 0.
    no_chk.has_chk = false;
    no_chk.chk.clear();
    seeds.emplace_back("nochk", no_chk);
    auto newer = files_of({{"y", bytes_of("newer check file")}});
    // Only the first byte changes; the rest of the check file stays as packed.
    newer.chk[0] = 3;
    seeds.emplace_back("chkv3", newer);

    // Stops at the first seed that cannot be written; those before it stay in the folder.
    for (const auto& [name, files] : seeds) {
        const auto path = (dir / name).string();
        if (!plat::write_file_atomic(path, resfuzz::join(files))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
