// Any text through the INI tree's parser, from memory: it never fails unsafely, and every
// section and setting it reports is found again by its name, also in another case, as
// the first of that name (duplicates are refused). Only the first 4 KiB of an input are
// parsed (the target's maximum length is the same): the parser is linear and line by
// line, so a longer text only repeats paths (4 KiB hold far more than the 8 names past
// which names are indexed), and the runs stay fast. The names in the other case are
// written into one buffer kept between runs.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared/ini.hpp"

namespace {

// `s` in the other case (ASCII letters) in `out`.
const std::string& swap_case(const std::string& s, std::string& out)
{
    out.assign(s);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80)
            c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kMaxText = 4096;
    static std::string other;
    CIniFile file("ini_fuzz.ini");
    file.Parse(std::string_view(reinterpret_cast<const char*>(data), std::min(size, kMaxText)));
    for (const auto& section : file.Sections()) {
        if (file.GetSection(section->GetName()) != section.get() ||
            file.GetSection(swap_case(section->GetName(), other)) != section.get())
            std::abort();
        for (const auto& setting : section->Settings())
            if (section->GetSetting(setting->GetName()) != setting.get() ||
                section->GetSetting(swap_case(setting->GetName(), other)) != setting.get())
                std::abort();
    }
    return 0;
}
