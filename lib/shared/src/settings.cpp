// Settings objects and the debug switches.
#include "shared/settings.hpp"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "plat/crt.hpp"
#include "plat/profile.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/ini.hpp"

namespace {

constexpr int kIntNotParsed = INT_MIN; // the bit pattern 0x80000000
const char* const kDefaultFile = ".\\QUORVANI.INI";

// Made at the first call, so a settings object constructed during static initialisation in another
// source finds the folder ready.
std::string& IniFolder()
{
    static std::string folder = "Ini\\";
    return folder;
}

int& WriteFailures()
{
    static int count = 0;
    return count;
}

// The value this process last wrote for each key of a file, by file, section and key
// (names folded to lower case).
std::unordered_map<std::string, std::string>& WrittenValues()
{
    static std::unordered_map<std::string, std::string> values;
    return values;
}

// The key of WrittenValues for a key of a file, in a buffer of the thread that the next call
// overwrites: a lookup makes no new string.
const std::string& WrittenKey(const CIniFile* file, std::string_view section, std::string_view key)
{
    thread_local std::string buffer;
    buffer.assign(file->GetName());
    buffer += '\n';
    buffer += section;
    buffer += '\n';
    buffer += key;
    // Folded as the tree compares names.
    for (char& c : buffer)
        c = static_cast<char>(plat::ascii_lower(c));
    return buffer;
}

} // namespace

// The path is fixed here from the folder of the moment: "DEBUG.INI" becomes "Ini\DEBUG.INI" with
// the initial folder. No default is passed, so Construct takes a value from the file only.
CQuorSettings::CQuorSettings(const std::string& name, const std::string& section, const std::string& file,
                             QuorSettingsCallback callback)
    : m_Name(name), m_Section(section)
{
    m_File = IniFolder() + (file.empty() ? std::string(kDefaultFile) : file);
    Construct(callback, nullptr);
}

CQuorSettings::CQuorSettings(const std::string& name, const std::string& section, float def, const std::string& file,
                             QuorSettingsCallback callback)
    : m_Name(name), m_Section(section)
{
    m_File = IniFolder() + (file.empty() ? std::string(kDefaultFile) : file);
    // The default is kept as text with six decimals: 0.1f becomes "0.100000", and a default below
    // half a millionth becomes zero.
    const std::string text = FormatString("%f", static_cast<double>(def));
    Construct(callback, &text);
}

CQuorSettings::CQuorSettings(const std::string& name, const std::string& section, int def, const std::string& file,
                             QuorSettingsCallback callback)
    : m_Name(name), m_Section(section)
{
    m_File = IniFolder() + (file.empty() ? std::string(kDefaultFile) : file);
    const std::string text = FormatString("%d", def);
    Construct(callback, &text);
}

CQuorSettings::CQuorSettings(const std::string& name, const std::string& section, const char* def,
                             const std::string& file, QuorSettingsCallback callback)
    : m_Name(name), m_Section(section)
{
    m_File = IniFolder() + (file.empty() ? std::string(kDefaultFile) : file);
    // Null becomes an empty text, which still counts as a default.
    const std::string text = def ? def : "";
    Construct(callback, &text);
}

CQuorSettings::CQuorSettings(const std::string& name, const std::string& section, const std::string& def,
                             const std::string& file, QuorSettingsCallback callback)
    : m_Name(name), m_Section(section)
{
    m_File = IniFolder() + (file.empty() ? std::string(kDefaultFile) : file);
    Construct(callback, &def);
}

// The default is set first and Read then replaces it with the file's value if there is one:
// default 5 and file value 7 end as 7. The callback is stored only after both steps and then
// called once with the result.
void CQuorSettings::Construct(QuorSettingsCallback callback, const std::string* def)
{
    const std::string& a_Name = m_Name;
    QUOR_ASSERT(a_Name.length() > 0);
    m_IntCache = kIntNotParsed;
    if (def)
        Set(def->c_str());
    Read();
    m_Callback = callback;
    if (m_Callback)
        m_Callback(*this);
}

CQuorSettings::~CQuorSettings()
{
    // The last chance to save: this also writes a default whose key was missing, since Read marked
    // it dirty.
    if (m_HasValue && m_Dirty)
        Write();
}

// Returns 0 when the value is unchanged, 4 when Validate refuses it and the old value stays, 1
// when it was taken and OnChange agreed, and 3 when it was taken and OnChange returned false.
int CQuorSettings::Set(const char* a_String)
{
    if (!a_String)
        a_String = "";
    CheckLength(a_String);
    // Without the test of m_HasValue a first Set of an empty text would look unchanged and never
    // count as a value.
    if (m_HasValue && m_Value == a_String)
        return 0;
    if (!Validate(a_String))
        return 4;
    m_Value = a_String;
    // Both caches go back to their "not parsed" marks, or GetInt and GetFloat would go on
    // returning the old number.
    m_FloatCache = 0.0f;
    m_IntCache = kIntNotParsed;
    m_Dirty = true;
    m_HasValue = true;
    if (m_AutoWrite) {
        Write();
        m_Dirty = false;
    }
    return OnChange() ? 1 : 3;
}

// Takes the value from the parsed tree, not from the disk, and returns whether the key was found
// there.
bool CQuorSettings::Read()
{
    const std::string* value = FindValue(CIniSystem::Instance().GetFile(m_File)->GetSection(m_Section), m_Name);
    if (value) {
        // Set may write the value back (auto-write), which may change the tree's copy.
        const std::string found = *value;
        const int r = Set(found.c_str());
        // After 0 or 1 the object holds just what the file holds, so there is nothing to save.
        // After 3 or 4 the mark stays as Set left it.
        if (r == 0 || r == 1)
            m_Dirty = false;
        return true;
    }
    // The file lacks the key, so the value held now still has to be written: at once with
    // auto-write, otherwise later or in the destructor.
    m_Dirty = true;
    if (m_HasValue && m_AutoWrite) {
        Write();
        m_Dirty = false;
    }
    return false;
}

void CQuorSettings::Write()
{
    WriteKey(m_File, m_Section, m_Name, m_Value);
}

void CQuorSettings::WriteKey(const std::string& fileName, std::string_view sectionName, std::string_view name,
                             const std::string& value)
{
    CIniFile* file = CIniSystem::Instance().GetFile(fileName);
    CIniSetting* setting = nullptr;
    if (CIniSection* section = file->GetSection(sectionName))
        setting = section->GetSetting(name);
    // The tree is updated along with the file, so later readers in this process see the new value
    // without parsing again.
    if (setting)
        setting->SetValue(value);
    // The file already holds a value this process wrote there for the key: writing that
    // very value again would leave the file as it is, so it is not written. A key the
    // parsed file lacks is written to the file but never added to the tree, so each later
    // object of that key writes its default again; a key whose tree value reads as missing
    // ("=") is written again whenever its tree is parsed anew.
    const std::string& key = WrittenKey(file, sectionName, name);
    if (const auto it = WrittenValues().find(key); it != WrittenValues().end() && it->second == value)
        return;
    // The key refers to the thread's buffer; the copy keeps it whole even if a call below leads
    // back to WrittenKey.
    const std::string written = key;
    const std::string full = GetFullIniPath(fileName);
    // A string view need not end in a terminator, so the names are copied into strings for this
    // call.
    if (!plat::write_private_profile_string(std::string(sectionName).c_str(), std::string(name).c_str(), value.c_str(),
                                            full.c_str())) {
        // Only the first five failures of the process are logged, counted over all files together.
        if (++WriteFailures() <= 5)
            LogDebugString(FormatString("Cannot write to INI file %s", fileName.c_str()));
        // After a failed write the remembered value no longer counts, so the next attempt goes to
        // the file even with a value written before.
        WrittenValues().erase(written);
        return;
    }
    WrittenValues()[written] = value;
}

// Only reports a text that is too long; nothing is cut, and the caller goes on if the handler
// returns.
void CQuorSettings::CheckLength(const char* text)
{
    if (!(std::strlen(text) <= MAX_LENGTH))
        GetAssertHandler()("strlen( a_String ) <= MAX_LENGTH", __FILE__, __LINE__, std::string());
}

// A value of "=", as the line "a==" gives, counts as missing, just like an absent section or key.
// The pointer leads into the tree, so copy the text before anything that may change the setting.
const std::string* CQuorSettings::FindValue(const CIniSection* section, std::string_view name)
{
    if (section)
        if (CIniSetting* setting = section->GetSetting(name))
            if (setting->GetValue() != "=")
                return &setting->GetValue();
    return nullptr;
}

void CQuorSettings::SetAutoWrite(bool on)
{
    m_AutoWrite = on;
    // A value that was waiting is written at once and does not have to wait for the next Set or
    // the destructor.
    if (on && m_HasValue && m_Dirty) {
        Write();
        m_Dirty = false;
    }
}

int CQuorSettings::GetInt()
{
    // A text that really reads as INT_MIN equals the mark and is parsed at each call, with the
    // same result.
    if (m_IntCache == kIntNotParsed)
        m_IntCache = plat::atoi(m_Value);
    return m_IntCache;
}

float CQuorSettings::GetFloat()
{
    // Zero serves as the mark here, so a value of zero or an unreadable text is parsed again each
    // time; the result is the same.
    if (m_FloatCache == 0.0f)
        m_FloatCache = ParseFloat(m_Value, nullptr);
    return m_FloatCache;
}

// Adds the backslash that the constructors need to append a file name: "Mods" becomes "Mods\". An
// empty folder stays empty. Objects made earlier keep the path they were built with.
void CQuorSettings::SetIniFolder(const std::string& folder)
{
    IniFolder() = folder;
    if (!folder.empty() && folder.back() != '\\')
        IniFolder() += '\\';
}

const std::string& CQuorSettings::GetIniFolder()
{
    return IniFolder();
}

CQuorSettingsFile::CQuorSettingsFile(const std::string& file)
    : m_Name(IniFolder() + (file.empty() ? std::string(kDefaultFile) : file))
{
}

const CIniSection* CQuorSettingsFile::Section(std::string_view name) const
{
    // The file is fetched at the first question and not in the constructor, so making the object
    // reads nothing.
    if (!m_File)
        m_File = CIniSystem::Instance().GetFile(m_Name);
    // Readers ask for the keys of a section one after another; the tree does not change
    // while they read (a default written goes to the file only).
    if (!m_SectionKnown || m_SectionName != name) {
        m_SectionName = name;
        m_Section = m_File->GetSection(name);
        m_SectionKnown = true;
    }
    return m_Section;
}

// Returns null for a missing key and writes nothing, unlike Read. The text belongs to the tree.
const std::string* CQuorSettingsFile::Find(std::string_view section, std::string_view name) const
{
    QUOR_ASSERT(name.length() > 0);
    const std::string* value = CQuorSettings::FindValue(Section(section), name);
    if (value)
        CQuorSettings::CheckLength(value->c_str());
    return value;
}

std::size_t CQuorSettingsFile::KeyCount(std::string_view section) const
{
    const CIniSection* s = Section(section);
    // Counts the settings in the tree, including those whose value is "="; a missing section gives
    // 0.
    return s ? s->Settings().size() : 0;
}

std::string CQuorSettingsFile::Read(std::string_view section, std::string_view name, const std::string& def) const
{
    QUOR_ASSERT(name.length() > 0);
    CQuorSettings::CheckLength(def.c_str());
    if (const std::string* value = CQuorSettings::FindValue(Section(section), name)) {
        CQuorSettings::CheckLength(value->c_str());
        return *value;
    }
    // A key absent from the tree stays absent after this, so the next Read comes here again, and
    // WriteKey then skips a default it has already written.
    CQuorSettings::WriteKey(m_Name, section, name, def);
    return def;
}

// Reads a number at the start of the text and ignores what follows: "1.5abc" gives 1.5, while
// "abc" gives 0 and sets the flag. The flag tells a real zero from a failure; pass null if that
// does not matter.
float ParseFloat(const std::string& text, bool* failed)
{
    float value = 0.0f;
    const bool read = std::sscanf(text.c_str(), "%f", &value) == 1;
    if (failed)
        *failed = !read;
    return read ? value : 0.0f;
}

namespace {

CQuorSettings& DebugSwitch(CQuorSettings*& slot, const char* key)
{
    if (!slot) {
        slot = new CQuorSettings(key, "Debug", 0, "DEBUG.INI", nullptr);
        slot->SetAutoWrite(true);
    }
    return *slot;
}

} // namespace

// The static pointer lies inside the generated function, so each switch has a slot of its own.
#define DEBUG_SWITCH(fn, key)                                                                                          \
    CQuorSettings& fn()                                                                                                \
    {                                                                                                                  \
        static CQuorSettings* settings = nullptr;                                                                      \
        return DebugSwitch(settings, key);                                                                             \
    }

DEBUG_SWITCH(GetDebugAnimationSystem, "DebugAnimationSystem")
DEBUG_SWITCH(GetDebugObjectManager, "DebugObjectManager")
DEBUG_SWITCH(GetDebugPedestrians, "DebugPedestrians")
DEBUG_SWITCH(GetDebugParticleSystem, "DebugParticleSystem")
DEBUG_SWITCH(GetDebugAISystem, "DebugAISystem")
DEBUG_SWITCH(GetDebugOverlay, "DebugOverlay")
DEBUG_SWITCH(GetDebugAIBonuses, "DebugAIBonuses")

void shared_detail::reset_settings_write_failures_for_tests()
{
    // Lets the next five failures be logged again.
    WriteFailures() = 0;
}
