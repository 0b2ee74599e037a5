#include "menu/inifiles.hpp"

#include <climits>
#include <map>
#include <utility>

#include "menu/quorstring.hpp"
#include "plat/crt.hpp"
#include "plat/file_access.hpp"
#include "plat/path.hpp"
#include "plat/profile.hpp"

namespace menu {
namespace {

TLanguageTextSource g_textSource;

struct Kept {
    std::shared_ptr<const plat::ProfileText> text;
    bool loaded = false; // read from an existing file
};

int g_scopes = 0;
// Changes whenever the kept parses change, so a reader may keep using the parse it
// looked up last while it is unchanged.
std::uint64_t g_generation = 1;
std::map<std::string, Kept, std::less<>> g_kept;
std::map<std::string, std::size_t, std::less<>> g_parses;
// Names resolved while a scope is open, by the key they were asked for.
std::map<std::string, std::string, std::less<>> g_resolved;

Kept parse(const std::string& file)
{
    ++g_parses[file];
    auto text = plat::ProfileText::load(file.c_str());
    const bool loaded = text.has_value();
    return {std::make_shared<const plat::ProfileText>(text ? std::move(*text) : plat::ProfileText()), loaded};
}

// The file's parse. While a scope is open it is kept, by the file's name, and taken again
// for every read until a write through TIniFile drops it or the last scope ends; a file
// that changed while it was read (its stamp before and after differ) is not kept.
const Kept* parsed(const std::string& file, Kept& fresh)
{
    if (g_scopes == 0) {
        fresh = parse(file);
        return &fresh;
    }
    if (const auto it = g_kept.find(file); it != g_kept.end())
        return &it->second;
    plat::FileAccess& files = plat::file_access();
    const auto before = files.stamp(file);
    fresh = parse(file);
    if (before && files.stamp(file) == before) {
        ++g_generation;
        return &(g_kept[file] = fresh);
    }
    return &fresh;
}

void forget(const std::string& file)
{
    ++g_generation;
    g_kept.erase(file);
}

} // namespace

TIniReadScope::TIniReadScope()
{
    ++g_scopes;
}

TIniReadScope::~TIniReadScope()
{
    if (--g_scopes == 0) {
        ++g_generation;
        g_kept.clear();
        g_resolved.clear();
    }
}

std::string KeptResolvedName(const std::string& key, const std::function<std::string()>& resolve)
{
    if (g_scopes == 0)
        return resolve();
    if (const auto it = g_resolved.find(key); it != g_resolved.end())
        return it->second;
    return g_resolved.emplace(key, resolve()).first->second;
}

std::size_t IniParseCount(const std::string& fileName)
{
    const auto it = g_parses.find(fileName);
    return it == g_parses.end() ? 0 : it->second;
}

std::size_t IniParseTotal()
{
    std::size_t n = 0;
    for (const auto& [name, count] : g_parses)
        n += count;
    return n;
}

void ClearIniParseCounts()
{
    g_parses.clear();
}

std::optional<int> ParseDecimal(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size())
        return std::nullopt;
    long long n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX || n < INT_MIN)
        return std::nullopt;
    return static_cast<int>(n);
}

TIniFile::TIniFile(std::string fileName) : m_fileName(std::move(fileName))
{
}

TIniFile::~TIniFile() = default;

const plat::ProfileText& TIniFile::Text() const
{
    if (m_buffered) {
        if (!m_own)
            m_own = std::make_unique<plat::ProfileText>(*parse(m_fileName).text);
        return *m_own;
    }
    if (g_scopes > 0 && m_read && m_readGeneration == g_generation)
        return *m_read;
    Kept fresh;
    const Kept* k = parsed(m_fileName, fresh);
    m_read = k->text;
    m_readLoaded = k->loaded;
    m_readGeneration = k == &fresh ? 0 : g_generation;
    return *m_read;
}

std::string TIniFile::RawRead(const std::string& section, const std::string& key, const std::string& def) const
{
    return Text().get_string(section, key, def);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def)
{
    return RawRead(section, key, def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def)
{
    const auto v = ParseDecimal(ReadString(section, key, ""));
    return v ? *v : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def)
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (m_buffered) {
        Text();
        if (!m_own->set(section, key, value))
            throw dsk::Exception("Unable to write to " + m_fileName);
        m_dirty = true;
        return;
    }
    // As the profile function writes: the file as it is now with the key set, replaced at
    // once; a file that is there but cannot be read or replaced is not written. The
    // written text is kept as the file's parse for the rest of the scope.
    Kept fresh;
    const Kept* now = parsed(m_fileName, fresh);
    plat::FileAccess& files = plat::file_access();
    const bool exists = now->loaded || files.exists(m_fileName);
    // A key that already holds the value as written changes nothing: the file is left
    // alone (only names that can be written can be found).
    if (now->loaded && now->text->value(section, key) == std::optional<std::string_view>(value))
        return;
    auto next = std::make_shared<plat::ProfileText>(*now->text);
    if ((exists && (!now->loaded || !files.writable(m_fileName))) || !next->set(section, key, value) ||
        !next->save(m_fileName.c_str())) {
        forget(m_fileName);
        throw dsk::Exception("Unable to write to " + m_fileName);
    }
    if (g_scopes > 0) {
        ++g_generation;
        g_kept[m_fileName] = {std::move(next), true};
    }
}

void TIniFile::Buffer()
{
    m_buffered = true;
}

void TIniFile::UpdateFile()
{
    if (!m_buffered || !m_dirty)
        return;
    forget(m_fileName);
    plat::FileAccess& files = plat::file_access();
    if ((files.exists(m_fileName) && !files.writable(m_fileName)) || !m_own->save(m_fileName.c_str()))
        throw dsk::Exception("Unable to write to " + m_fileName);
    m_dirty = false;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    return Text().keys(section);
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return Text().has_keys(section);
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return Text().has_key(section, key);
}

bool TIniFile::FileExists() const
{
    // A parse kept in this scope came from the file: it is there.
    if (g_scopes > 0 && m_read && m_readGeneration == g_generation && m_readLoaded)
        return true;
    if (const auto it = g_kept.find(m_fileName); it != g_kept.end() && it->second.loaded)
        return true;
    return plat::file_access().exists(m_fileName);
}

// --- TSafeIniFile -----------------------------------------------------------------

namespace {

// The full name of a checked reader's file. A relative name depends on the current folder
// and the drive root, so it is kept under both (the form reader makes a reader per form,
// and resolving a name looks at every folder on its way).
std::string SafeFileName(const std::string& fileName)
{
    const auto resolve = [&] { return plat::full_path(fileName); };
    if (!fileName.empty() && fileName[0] == '/')
        return KeptResolvedName("full:" + fileName, resolve);
    const std::string folder = plat::current_folder();
    if (folder.empty())
        return resolve();
    return KeptResolvedName("rel:" + folder + '\n' + plat::drive_root() + '\n' + fileName, resolve);
}

} // namespace

TSafeIniFile::TSafeIniFile(const std::string& fileName) : TIniFile(SafeFileName(fileName))
{
}

TSafeIniFile::TSafeIniFile(FullName fullName) : TIniFile(std::move(fullName.name))
{
}

void TSafeIniFile::CheckIdent(const std::string& section, const std::string& key) const
{
    // Every read of the menu's configuration passes here: a key that is there lies in a
    // section that is, so one look answers the usual case, and the texts are made only
    // for a failure.
    if (ValueExists(section, key) && FileExists())
        return;
    const auto missingKey = [&] {
        return "\"" + FileName() + "\", [" + section + "], Identifier \"" + key + "\" does not exist!";
    };
    if (!FileExists())
        dsk::Assert(false, missingKey());
    if (!SectionExists(section))
        dsk::Assert(false, "\"" + FileName() + "\", Section [" + section + "] does not exist!");
    if (!ValueExists(section, key))
        dsk::Assert(false, missingKey());
}

std::string TSafeIniFile::Checked(const std::string& section, const std::string& key, const std::string& def) const
{
    // One lookup finds the key and its value; the checks make their texts only when it
    // is missing.
    if (auto v = Text().find_string(section, key); v && FileExists())
        return std::move(*v);
    CheckIdent(section, key);
    return RawRead(section, key, def);
}

std::string TSafeIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def)
{
    return Checked(section, key, def);
}

int TSafeIniFile::ReadInteger(const std::string& section, const std::string& key, int def)
{
    const auto v = ParseDecimal(Checked(section, key, ""));
    return v ? *v : def;
}

bool TSafeIniFile::ReadBool(const std::string& section, const std::string& key, bool def)
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::string TSafeIniFile::ReadMultiLineString(const std::string& section, const std::string& key)
{
    return ReplaceAll(ReadString(section, key, ""), "\\n", "\r\n");
}

int TSafeIniFile::ReadSectionList(const std::string& section, const std::string& prefix, std::vector<std::string>* list)
{
    dsk::Assert(list != nullptr, "[TSafeIniFile.ReadSectionList], AList was not assigned!");
    list->clear();
    for (int i = 0;; ++i) {
        std::string v = RawRead(section, prefix + std::to_string(i), "");
        if (v.empty())
            break;
        list->push_back(std::move(v));
    }
    return static_cast<int>(list->size());
}

int TSafeIniFile::ReadSectionList(const std::string& section, std::vector<std::string>* list)
{
    return ReadSectionList(section, "", list);
}

// --- TMultiIniFile ----------------------------------------------------------------

void SetLanguageTextSource(TLanguageTextSource source)
{
    g_textSource = std::move(source);
}

const TLanguageTextSource& LanguageTextSource()
{
    return g_textSource;
}

TMultiIniFile::TMultiIniFile(const std::string& fileName)
{
    const auto dot = fileName.find_last_of('.');
    const auto sep = fileName.find_last_of("/\\");
    const bool hasExt = dot != std::string::npos && (sep == std::string::npos || dot > sep);
    const std::string base = hasExt ? fileName.substr(0, dot) : fileName;
    const std::string ext = hasExt ? fileName.substr(dot) : std::string();
    std::string name = fileName;
    char letter = 'A';
    while (plat::file_access().exists(name)) {
        m_chain.Add(new TIniFile(name));
        if (letter > 'Y')
            break;
        name = base + letter + ext;
        ++letter;
    }
    dsk::Assert(m_chain.GetCount() > 0, "Unable to locate and read Form Definitions!");
}

TIniFile* TMultiIniFile::FindFile(const std::string& section)
{
    if (m_chain.GetCount() == 0)
        return nullptr;
    if (Reader(m_current)->SectionExists(section))
        return Reader(m_current);
    for (int i = 0; i < m_chain.GetCount(); ++i) {
        m_current = i;
        if (Reader(i)->SectionExists(section))
            return Reader(i);
    }
    return Reader(m_current);
}

std::string TMultiIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def)
{
    TIniFile* reader = FindFile(section);
    if (!reader)
        return std::string();
    std::string value = reader->ReadString(section, key, def);
    if (!value.empty() && g_textSource)
        if (auto text = g_textSource(value))
            return *text;
    return value;
}

int TMultiIniFile::ReadInteger(const std::string& section, const std::string& key, int def)
{
    TIniFile* reader = FindFile(section);
    return reader ? reader->ReadInteger(section, key, def) : 0;
}

} // namespace menu
