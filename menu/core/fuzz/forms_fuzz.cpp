// The menu's INI readers as the form-definition module reads the Forms.ini chain, over
// files from memory: an input holds Forms.ini, FormsA.ini and FormsB.ini, split at its
// NULs. Inside a read scope, the chain answers the [Default] keys and every key of the
// first file's first section as text and as number (a value naming a language text is
// given as that text); the checked reader reads the same keys, its lists and its
// multi-line texts. A refusal is the readers' exception.
//
// As in the menu, the chain and the checked reader name the files by their full paths,
// so they share one parse a file. The full names are made once, at the start: the files
// are only in memory, so a look at the disk for them on every run would find nothing,
// the same nothing every time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/quorobj.hpp"
#include "menu/inifiles.hpp"
#include "plat/file_access.hpp"
#include "plat/path.hpp"

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The name of the text's first section header, or "".
std::string first_section(std::string_view text)
{
    const std::size_t open = text.find('[');
    const std::size_t close = open == std::string_view::npos ? open : text.find(']', open);
    return close == std::string_view::npos ? std::string() : std::string(text.substr(open + 1, close - open - 1));
}

// The chain's files by their full names: Forms.ini, FormsA.ini, FormsB.ini.
std::string g_names[3];

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    plat::program_memory_files();
    const std::string forms = plat::full_path("Forms.ini");
    const std::string base = forms.substr(0, forms.size() - 4);
    g_names[0] = forms;
    g_names[1] = base + "A.ini";
    g_names[2] = base + "B.ini";
    menu::SetLanguageTextSource([](const std::string& name) -> std::optional<std::string> {
        if (name.rfind("TXT_", 0) == 0)
            return "text of " + name;
        return std::nullopt;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::MemoryFiles& files = plat::program_memory_files();
    files.clear();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() < 3) {
        const std::size_t nul = rest.find('\0');
        parts.push_back(rest.substr(0, nul));
        if (nul == std::string_view::npos)
            break;
        rest.remove_prefix(nul + 1);
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        files.put(g_names[i], bytes_of(parts[i]));
    const std::string section = first_section(parts[0]);
    static const char* const kDefaults[] = {
        "Caption",     "Hint",      "Font",         "FontStyles",        "FontName",  "FontSize",
        "BtnFontSize", "FontColor", "BtnFontColor", "DisabledFontColor", "ColWidth0", "ColWidth5"};
    try {
        const menu::TIniReadScope scope;
        menu::TMultiIniFile chain(g_names[0]);
        for (const char* key : kDefaults) {
            (void)chain.ReadString("Default", key, "default");
            (void)chain.ReadInteger("Default", key, 7);
        }
        for (const std::string& key : menu::TIniFile(g_names[0]).ReadSection(section)) {
            (void)chain.ReadString(section, key, "");
            (void)chain.ReadInteger(section, key, -1);
        }
        menu::TSafeIniFile safe(menu::TSafeIniFile::FullName{g_names[0]});
        std::vector<std::string> list;
        (void)safe.ReadSectionList(section, &list);
        for (const std::string& key : safe.ReadSection(section)) {
            (void)safe.ReadMultiLineString(section, key);
            (void)safe.ReadInteger(section, key, 0);
            (void)safe.ReadBool(section, key, false);
        }
        (void)safe.ReadString(section, "Missing", "");
    } catch (const dsk::Exception&) {
    }
    // The run frees the files it made: a run that leaves more behind than the last one
    // looks like a leak to libFuzzer, which then runs it again and searches the heap.
    files.clear();
    return 0;
}
