/*
 * Builds a label caption from one entry of an executable's version information, optionally
 * preceded by a Dutch prefix. The setters for key, prefix and language store their value, and a
 * changed value leads to UpdateCaption, which asks GetVersionText for the text anew. The file to
 * read is shared by all labels in the process, while the entry and language belong to each label.
 * Failed queries end up as text in the caption.
 */
#include "desktop/versionlabel.hpp"

#include <cstdio>
#include <optional>
#include <vector>

#include "plat/path.hpp"
#include "plat/versioninfo.hpp"

namespace dsk {

namespace {

struct Field {
    const char* key;
    const char* prefix;
};
// Indexed by the numeric value of TQuorVersionResources without a range check, so the rows must
// stay in the order of that enum.
constexpr Field kFields[] = {
    {"CompanyName", "Bedrijfsnaam:"}, {"FileDescription", "Omschrijving:"},
    {"FileVersion", "Versie:"},       {"InternalName", "Interne naam:"},
    {"LegalCopyright", "Copyright:"}, {"OriginalFilename", "Originele Betandsnaam:"},
    {"ProductName", "Productnaam:"},  {"ProductVersion", "Productversie:"},
    {"Comments", "Opmerkingen:"},     {"Flags", "Vlaggen:"},
};

const char* const kVersionError = "< Error retrieving version info >";
const char* const kTranslationError = "< Error retrieving translation info >";

std::string& VersionFile()
{
    static std::string file;
    return file;
}

} // namespace

void TQuorVersionLabel::SetVersionFile(const std::string& path)
{
    // Existing labels are not told; they read the new file at their next UpdateCaption.
    VersionFile() = path;
}

TQuorVersionLabel::TQuorVersionLabel(TComponent* owner) : TLabel(owner)
{
    SetWordWrap(false);
    SetAutoSize(true);
    SetShowInfoPrefix(true);
    SetTransparent(false);
    SetLangCharset("-1");
    SetVersionResource(VR_FILE_VERSION);
}

void TQuorVersionLabel::SetVersionResource(TQuorVersionResources r)
{
    m_resource = r;
    const Field& f = kFields[static_cast<int>(r)];
    // This call also sets the prefix to the bare key, so the Dutch prefix has to be set after it.
    SetVersionResourceKey(f.key);
    SetInfoPrefix(f.prefix);
}

void TQuorVersionLabel::SetVersionResourceKey(const std::string& key)
{
    if (key == m_key)
        return;
    m_key = key;
    SetInfoPrefix(key);
}

void TQuorVersionLabel::SetInfoPrefix(const std::string& prefix)
{
    if (prefix == m_prefix)
        return;
    m_prefix = prefix;
    UpdateCaption();
}

void TQuorVersionLabel::SetShowInfoPrefix(bool v)
{
    if (v == m_showPrefix)
        return;
    m_showPrefix = v;
    UpdateCaption();
}

void TQuorVersionLabel::SetLangCharset(const std::string& v)
{
    if (v == m_langCharset)
        return;
    m_langCharset = v;
    UpdateCaption();
}

void TQuorVersionLabel::UpdateCaption()
{
    SetCaption(GetVersionText());
}

std::string TQuorVersionLabel::GetVersionText()
{
    auto withPrefix = [this](const std::string& text) { return m_showPrefix ? m_prefix + " " + text : text; };
    // An empty shared path selects the running program itself.
    const std::string file = VersionFile().empty() ? plat::program_file() : VersionFile();
    const std::optional<plat::FileVersionInfo> info = plat::FileVersionInfo::FromFile(file);
    if (!info)
        return withPrefix("");
    std::vector<std::uint8_t> value;
    if (m_resource == VR_FLAGS) {
        if (!info->QueryValue("\\", value))
            return withPrefix(kVersionError);
        if (value.size() < 2)
            return withPrefix("");
        std::uint32_t flags = 0;
        // The flags are the little-endian 32-bit word at offset 28 of the fixed block; a block
        // under 32 bytes counts as no flags.
        if (value.size() >= 32)
            flags = value[28] | value[29] << 8 | value[30] << 16 | static_cast<std::uint32_t>(value[31]) << 24;
        // The position in this array is the bit number: flags 0x3 give "Debug Build, Pre-Release
        // Build" once the leading separator is cut.
        static const char* const names[] = {", Debug Build",   ", Pre-Release Build", ", Patched Build",
                                            ", Private Build", ", InfoInferred",      ", Special Build"};
        std::string text;
        for (int bit = 0; bit < 6; ++bit)
            if (flags & (1u << bit))
                text += names[bit];
        if (text.rfind(", ", 0) == 0)
            text.erase(0, 2);
        return withPrefix(text);
    }
    if (m_langCharset == "-1") {
        if (!info->QueryValue("\\VarFileInfo\\Translation", value) || value.size() < 4)
            return withPrefix(kTranslationError);
        char key[9];
        // Two little-endian words become eight hex digits: bytes 09 04 B0 04 give "040904B0".
        // SetLangCharset("-1") makes the lookup run again.
        std::snprintf(key, sizeof key, "%04X%04X", value[0] | value[1] << 8, value[2] | value[3] << 8);
        m_langCharset = key; // the property keeps the resolved key
    }
    std::string text;
    if (!info->QueryString("\\StringFileInfo\\" + m_langCharset + "\\" + m_key, text))
        return withPrefix(kVersionError);
    return withPrefix(text);
}

} // namespace dsk
