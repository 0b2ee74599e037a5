// ini_bench [PRODUCT_DIR]: parse times of the INI tree (CIniFile::Parse) and of inih's
// INIReader over the same bytes in memory, and their ratio, for every INI file of the
// product folder and for a file of 10,000 sections. Each parse builds its lookup
// structure and frees it again. Exit code 0 when the INI tree is at least as fast as
// INIReader on every input, else 1.
#include <INIReader.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plat/bytes.hpp"
#include "plat/crt.hpp"
#include "shared/ini.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Input {
    std::string name;
    std::string text;
};

std::string synthetic(int sections, int keys)
{
    std::string text = "; generated\r\n";
    char line[96];
    for (int s = 0; s < sections; ++s) {
        std::snprintf(line, sizeof line, "[Section%05d]\r\n", s);
        text += line;
        for (int k = 0; k < keys; ++k) {
            std::snprintf(line, sizeof line, "Key%d = value %d of section %d\r\n", k, k, s);
            text += line;
        }
    }
    return text;
}

// Seconds a parse of one input takes: the best of several rounds of enough parses to
// last about 20 ms each.
template <typename Parse>
double seconds_per_parse(const Parse& parse)
{
    int reps = 1;
    for (;;) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i)
            parse();
        if (Clock::now() - t0 > std::chrono::milliseconds(20) || reps >= (1 << 20))
            break;
        reps *= 2;
    }
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i)
            parse();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / reps);
    }
    return best;
}

std::size_t g_sink = 0; // keeps the parses from being optimised away

} // namespace

int main(int argc, char** argv)
{
    const fs::path product = argc > 1 ? fs::path(argv[1]) : fs::path(RUZI_DEFAULT_PRODUCT_DIR);
    std::vector<Input> inputs;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(product, ec)) {
        if (!e.is_regular_file() || !plat::iequals(e.path().extension().string(), ".ini"))
            continue;
        const auto bytes = plat::read_file(e.path().string());
        if (bytes)
            inputs.push_back({fs::relative(e.path(), product).string(), std::string(bytes->begin(), bytes->end())});
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "ini_bench: no INI files under %s (build the content first)\n", product.c_str());
        return 2;
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    inputs.push_back({"10,000 sections of 3 keys", synthetic(10000, 3)});

    std::printf("%-32s %10s %12s %12s %8s\n", "input", "bytes", "INI tree us", "INIReader us", "ratio");
    bool all = true;
    double tree_total = 0, inih_total = 0;
    for (const Input& in : inputs) {
        const double tree = seconds_per_parse([&] {
            CIniFile file("bench.ini");
            file.Parse(in.text);
            g_sink += file.Sections().size();
        });
        const double inih = seconds_per_parse([&] {
            INIReader reader(in.text.data(), in.text.size());
            g_sink += static_cast<std::size_t>(reader.ParseError() + 1);
        });
        tree_total += tree;
        inih_total += inih;
        // The ratio is INIReader's time over the tree's: 1 or more means the tree is at
        // least as fast.
        std::printf("%-32s %10zu %12.2f %12.2f %8.2f\n", in.name.c_str(), in.text.size(), tree * 1e6, inih * 1e6,
                    inih / tree);
        all = all && tree <= inih;
    }
    std::printf("%-32s %10s %12.2f %12.2f %8.2f\n", "all", "", tree_total * 1e6, inih_total * 1e6,
                inih_total / tree_total);
    std::printf("%s (checksum %zu)\n",
                all ? "INI tree at least as fast as INIReader on every input"
                    : "INI tree slower than INIReader on some input",
                g_sink);
    return all ? 0 : 1;
}
