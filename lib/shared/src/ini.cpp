// The INI tree and its parser.
#include "shared/ini.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <initializer_list>

#include "plat/bytes.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/utils.hpp"

namespace {

bool IsSpace(char c)
{
    // The cast is needed because isspace is undefined for negative numbers, and a plain char above
    // 127 may be negative.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void TrimRight(std::string& s)
{
    while (!s.empty() && IsSpace(s.back()))
        s.pop_back();
}

// The terminator counts as an end too, because a piece cut at the buffer's size and the last line
// of a file may have no line feed.
bool EndsToken(char c)
{
    return c == '\0' || c == '\r' || c == '\n';
}

// The next line of `text` into `line` as fgets reads it: up to and including the line
// feed, at most size-1 characters, terminated. Consumes what it took; false at the end.
bool NextLine(std::string_view& text, char* line, std::size_t size)
{
    if (text.empty())
        return false;
    // One place stays free for the terminator, so a buffer of 2047 bytes takes at most 2046
    // characters.
    std::size_t n = std::min(text.size(), size - 1);
    // Only the n characters that fit are searched, so a line feed further on is left for a later
    // call. The +1 takes the line feed along: "ab\ncd" gives n = 3 and leaves "cd".
    if (const void* lf = std::memchr(text.data(), '\n', n))
        n = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    std::memcpy(line, text.data(), n);
    line[n] = '\0';
    text.remove_prefix(n);
    return true;
}

// The parts one after another, in one allocation. The parser's error texts are made this
// way, not through the formatter: a damaged file can hold an error on every line.
std::string Concat(std::initializer_list<std::string_view> parts)
{
    std::size_t n = 0;
    for (const std::string_view p : parts)
        n += p.size();
    std::string text;
    text.reserve(n);
    for (const std::string_view p : parts)
        text += p;
    return text;
}

// "Syntax error at line N; " and the rest.
std::string LineError(int lineNr, std::string_view what)
{
    char number[16];
    // Sixteen places are enough for a 32-bit int (11 characters with its sign), so the conversion
    // cannot fail. to_chars writes no terminator, hence the length taken from its end pointer.
    const char* end = std::to_chars(number, number + sizeof number, lineNr).ptr;
    return Concat(
        {"Syntax error at line ", std::string_view(number, static_cast<std::size_t>(end - number)), "; ", what});
}

} // namespace

// An assertion whose condition is reported with the given text.
#define INI_ASSERT_TEXT(cond, text, msg)                                                                               \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            GetAssertHandler()(text, __FILE__, __LINE__, (msg));                                                       \
    } while (0)

std::string GetFullIniPath(const std::string& name)
{
    const std::string buf = plat::full_path(name);
    // Paths of up to 510 characters pass. If the handler returns, the longer path is still handed
    // out, and GetFile tests the same limit before it remembers a name.
    INI_ASSERT_TEXT(buf.size() < 512 - 1, "strlen( buf ) < sizeof( buf ) - 1", std::string());
    return buf;
}

// Names that plat::iequals calls equal must hash alike, or Find would start at another slot and
// miss the node.
template <typename Node>
std::size_t CIniNameIndex<Node>::Hash(std::string_view s)
{
    return plat::no_case_hash(s);
}

// Returns the first added node of that name, or null. Until Added has built the table the children
// are compared one by one in their order, which gives the same answer as the probing below.
template <typename Node>
Node* CIniNameIndex<Node>::Find(std::string_view name, const std::vector<std::unique_ptr<Node>>& children) const
{
    if (m_Slots.empty()) {
        for (const auto& c : children)
            if (plat::iequals(c->GetName(), name))
                return c.get();
        return nullptr;
    }
    // The mask replaces a modulo and needs a slot count that is a power of two. With 8 slots the
    // mask is 7: a hash of 13 starts at slot 5 and goes on to 6, 7 and 0.
    const std::size_t mask = m_Slots.size() - 1;
    // The search ends even for an unknown name, because at least half the slots are null.
    for (std::size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
        Node* node = m_Slots[i];
        if (!node || plat::iequals(node->GetName(), name))
            return node;
    }
}

template <typename Node>
void CIniNameIndex<Node>::Insert(Node* node)
{
    // Linear probing without removal: a node of a name lies after every node of an equal
    // name added before it on the name's path, so Find meets the first added first.
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t i = Hash(node->GetName()) & mask;
    // A free slot must exist or this would not end; Added and Rebuild see to it before they call
    // Insert.
    while (m_Slots[i])
        i = (i + 1) & mask;
    m_Slots[i] = node;
    ++m_Count;
}

// Fills a new table from the children in the order they were added, which keeps the first of equal
// names in front. The size passed in must be a power of two, and doubling keeps it one: 20
// children and a size of 32 give 64.
template <typename Node>
void CIniNameIndex<Node>::Rebuild(const std::vector<std::unique_ptr<Node>>& children, std::size_t size)
{
    while (size < 2 * children.size())
        size *= 2;
    m_Slots.assign(size, nullptr);
    m_Count = 0;
    for (const auto& c : children)
        Insert(c.get());
}

// Call this after the node has joined the children: a rebuild takes the new node from there and
// does not insert it separately.
template <typename Node>
void CIniNameIndex<Node>::Added(Node* node, const std::vector<std::unique_ptr<Node>>& children)
{
    if (m_Slots.empty()) {
        // kLinear has to be a power of two, since this first table size is used with a mask.
        if (children.size() > kLinear)
            Rebuild(children, 4 * kLinear);
    } else if (2 * (m_Count + 1) > m_Slots.size()) {
        // The new node is counted before the test, so the table is never more than half full. With
        // 16 slots the eighth node still fits (16 > 16 is false), and the ninth makes 32 slots.
        Rebuild(children, 2 * m_Slots.size());
    } else {
        Insert(node);
    }
}

// The member bodies stand in this source, so the three node types are instantiated here for the
// sources that use them.
template class CIniNameIndex<CIniSetting>;
template class CIniNameIndex<CIniSection>;
template class CIniNameIndex<CIniFile>;

CIniSetting::CIniSetting(std::string name, std::string value) : m_Name(std::move(name)), m_Value(std::move(value))
{
}

CIniSection::CIniSection(std::string name) : m_Name(std::move(name))
{
}

// The section owns the setting only when this returns true. After false, for a null pointer or a
// name already present, the caller still owns it.
bool CIniSection::AddSetting(CIniSetting* a_Setting)
{
    QUOR_ASSERT(a_Setting != 0);
    if (!a_Setting)
        return false;
    QUOR_ASSERT(!CString::EmptyOrSpacesOnly(a_Setting->GetName()));
    INI_ASSERT_TEXT(a_Setting->m_Section == 0, "a_Setting->m_Section==0", std::string());
    if (GetSetting(a_Setting->GetName())) {
        m_LastError =
            FormatString("Setting '%s' already exists in section '%s'", a_Setting->GetName().c_str(), m_Name.c_str());
        return false;
    }
    Append(a_Setting);
    return true;
}

// Makes no checks: the caller must have ruled out a duplicate name. The setting joins the list
// before the index hears of it, as Added requires.
void CIniSection::Append(CIniSetting* setting)
{
    setting->m_Section = this;
    m_Settings.emplace_back(setting);
    m_Index.Added(setting, m_Settings);
}

CIniSetting* CIniSection::GetSetting(std::string_view name) const
{
    return m_Index.Find(name, m_Settings);
}

CIniFile::CIniFile(std::string name) : m_Name(std::move(name))
{
}

// Ownership passes as in AddSetting, only on true. A duplicate is reported in the file's error
// list, which also collects the parser's messages.
bool CIniFile::AddSection(CIniSection* a_Section)
{
    QUOR_ASSERT(a_Section != 0);
    if (!a_Section)
        return false;
    QUOR_ASSERT_MSG(!CString::EmptyOrSpacesOnly(a_Section->GetName()), FormatString("File '%s'", m_Name.c_str()));
    INI_ASSERT_TEXT(a_Section->m_File == 0, "a_Section->m_File==0", std::string());
    if (GetSection(a_Section->GetName())) {
        m_Errors.push_back(
            FormatString("Section '%s' already exists in file '%s'", a_Section->GetName().c_str(), m_Name.c_str()));
        return false;
    }
    Append(a_Section);
    return true;
}

// Like the section's Append, this leaves the duplicate check to AddSection and Parse.
void CIniFile::Append(CIniSection* section)
{
    section->m_File = this;
    m_Sections.emplace_back(section);
    m_Index.Added(section, m_Sections);
}

CIniSection* CIniFile::GetSection(std::string_view name) const
{
    return m_Index.Find(name, m_Sections);
}

// A file that cannot be read leaves one error and no sections. GetFile keeps such a file too, so
// later requests get the empty tree without another attempt to read it.
void CIniFile::Parse()
{
    const auto text = plat::read_file(m_Name);
    if (!text) {
        m_Errors.push_back(FormatString("File not found '%s'", m_Name.c_str()));
        return;
    }
    Parse(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

// Deletes the old sections with their settings, so pointers to them taken earlier must not be used
// afterwards. The index holds raw pointers to those sections and has to be emptied before the new
// ones are added.
void CIniFile::ParseAgain(std::string_view text)
{
    m_Sections.clear();
    m_Index = CIniNameIndex<CIniSection>();
    m_Errors.clear();
    Parse(text);
}

// Builds the tree line by line. A faulty line adds an error and is skipped, and parsing goes on.
// Below a section header, the line " Speed = 10 ; x" gives the key "Speed" and the value "10 ; x":
// a semicolon starts a comment only at the beginning of a line.
void CIniFile::Parse(std::string_view text)
{
    // Lines as fgets with a 2047-byte buffer reads them: at most 2046 characters a time;
    // the rest of a longer line is read as the next line.
    char line[2047];
    // Counts the pieces NextLine delivers, so a line longer than 2046 characters raises the number
    // in later messages by more than one.
    int lineNr = 0;
    // Changes only when a header is accepted. After a refused header the settings below it still
    // go to the last accepted section.
    CIniSection* current = nullptr;
    while (NextLine(text, line, sizeof line)) {
        ++lineNr;
        const char* p = line;
        while (*p && IsSpace(*p))
            ++p;
        if (*p == '\0' || *p == ';')
            continue;
        if (*p == '[') {
            ++p;
            const char* start = p;
            while (!EndsToken(*p) && *p != ']')
                ++p;
            if (*p != ']') {
                m_Errors.push_back(LineError(lineNr, "expected ']'"));
                continue;
            }
            std::string name(start, p);
            // Only the right end is trimmed: "[ A ]" gives the name " A". Text after the bracket
            // is ignored.
            TrimRight(name);
            // A header without a name would trip the name check of AddSection; a
            // hand-edited file must not end the program, so it is skipped like the
            // other syntax errors.
            if (name.empty()) {
                m_Errors.push_back(LineError(lineNr, "empty section name"));
                continue;
            }
            // A duplicate is refused as AddSection refuses it, without making a node.
            if (GetSection(name)) {
                m_Errors.push_back(Concat({"Section '", name, "' already exists in file '", m_Name, "'"}));
                m_Errors.push_back(LineError(lineNr, "duplicate section"));
                continue;
            }
            // The pointer stays valid while more sections are added, because the list holds
            // pointers and growing it does not move the sections themselves.
            current = new CIniSection(std::move(name));
            Append(current);
            continue;
        }
        // A key has to begin with a letter or a digit. Other lines, such as "_x=1", are passed
        // over without an error.
        if (!std::isalnum(static_cast<unsigned char>(*p)))
            continue;
        if (!current) {
            m_Errors.push_back(LineError(lineNr, "setting without section"));
            continue;
        }
        const char* keyStart = p;
        while (!EndsToken(*p) && *p != '=')
            ++p;
        if (*p != '=') {
            m_Errors.push_back(LineError(lineNr, "expected '='"));
            continue;
        }
        const char* keyEnd = p;
        // The key cannot become empty here, since its first character is a letter or a digit.
        while (keyEnd > keyStart && IsSpace(keyEnd[-1]))
            --keyEnd;
        // This view points into the line buffer, which the next line overwrites, so the key is
        // copied when the setting is made.
        const std::string_view key(keyStart, static_cast<std::size_t>(keyEnd - keyStart));
        ++p;
        // For "a=" and a line end this runs over the line end as well and stops at the terminator,
        // which gives an empty value.
        while (*p && IsSpace(*p))
            ++p;
        const char* valueStart = p;
        while (!EndsToken(*p))
            ++p;
        // A duplicate is refused as AddSetting refuses it, without making a node.
        if (current->m_Index.Find(key, current->m_Settings)) {
            // The first value stays: "a=1" followed by "a=2" in the same section leaves 1.
            current->m_LastError = Concat({"Setting '", key, "' already exists in section '", current->GetName(), "'"});
            m_Errors.push_back(LineError(lineNr, current->m_LastError));
            continue;
        }
        std::string value(valueStart, p);
        TrimRight(value);
        current->Append(new CIniSetting(std::string(key), std::move(value)));
    }
}

// The object is never deleted, so settings objects that write from their destructors at program
// exit can still reach it.
CIniSystem& CIniSystem::Instance()
{
    static CIniSystem* instance = new CIniSystem();
    return *instance;
}

CIniFile* CIniSystem::FindFile(const std::string& fullPath) const
{
    return m_FileIndex.Find(fullPath, m_Files);
}

namespace {

std::string CurrentFolder()
{
    // A failure, or a folder too long for the buffer, gives an empty text; outside a scope GetFile
    // then works without remembering the name.
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

} // namespace

std::string CIniSystem::WorkingFolder() const
{
    // Inside a scope this is the folder found when the outermost scope began, so the working
    // folder must not be changed while a scope is open.
    return m_ScopeDepth > 0 ? m_ScopeFolder : CurrentFolder();
}

// The same name asked for under another folder or drive root gets a key of its own. The zero
// characters keep the parts apart, as "a" with "bc" would otherwise equal "ab" with "c". An empty
// key means that nothing can be remembered.
std::string CIniSystem::AskedKey(const std::string& name) const
{
    const std::string folder = WorkingFolder();
    if (folder.empty())
        return {};
    std::string key = folder;
    key += '\0';
    key += plat::drive_root();
    key += '\0';
    key += name;
    return key;
}

// Tries the scope's list, then the names asked before, then the full path, and only then makes and
// parses a new file. The result is never null, which the settings code relies on, and it belongs
// to the system.
CIniFile* CIniSystem::GetFile(const std::string& name)
{
    // Inside a folder scope a name already asked for under the same drive root is found by
    // its spelling alone.
    const bool scoped = m_ScopeDepth > 0 && !m_ScopeFolder.empty() && plat::drive_root() == m_ScopeRoot;
    if (scoped)
        for (const auto& [asked, file] : m_ScopeFiles)
            if (asked == name)
                return file;
    const std::string key = AskedKey(name);
    CIniFile* file = nullptr;
    if (const auto it = m_Asked.find(key); !key.empty() && it != m_Asked.end()) {
        file = it->second;
    } else {
        const std::string full = GetFullIniPath(name);
        file = FindFile(full);
        if (!file) {
            file = new CIniFile(full);
            AddFile(file);
            file->Parse();
        }
        // A path over the limit is not remembered, so the length assertion in GetFullIniPath
        // reports it at each request and not just at the first.
        if (key.empty() || full.size() >= 512 - 1)
            return file;
        m_Asked.emplace(key, file);
    }
    if (scoped)
        m_ScopeFiles.emplace_back(name, file);
    return file;
}

CIniFolderScope::CIniFolderScope()
{
    CIniSystem& system = CIniSystem::Instance();
    // Only the outermost scope records the folder and the root; a nested one just raises the
    // depth.
    if (system.m_ScopeDepth++ == 0) {
        system.m_ScopeFolder = CurrentFolder();
        system.m_ScopeRoot = plat::drive_root();
    }
}

CIniFolderScope::~CIniFolderScope()
{
    CIniSystem& system = CIniSystem::Instance();
    // The list goes by spelling alone, and the next scope may begin in another folder, where the
    // same spelling means another file.
    if (--system.m_ScopeDepth == 0)
        system.m_ScopeFiles.clear();
}

// Takes ownership only on true. The duplicate check uses the full path, while the index uses the
// name as stored, so a file should be named by its full path, as GetFile does.
bool CIniSystem::AddFile(CIniFile* a_IniFile)
{
    QUOR_ASSERT(a_IniFile != 0);
    if (!a_IniFile)
        return false;
    QUOR_ASSERT(!CString::EmptyOrSpacesOnly(a_IniFile->GetName()));
    INI_ASSERT_TEXT(a_IniFile->m_System == 0, "a_IniFile->m_System==0", std::string());
    if (FindFile(GetFullIniPath(a_IniFile->GetName()))) {
        m_LastError =
            FormatString("File '%s' already exists in system '%s'", a_IniFile->GetName().c_str(), m_Name.c_str());
        return false;
    }
    a_IniFile->m_System = this;
    m_Files.emplace_back(a_IniFile);
    m_FileIndex.Added(a_IniFile, m_Files);
    return true;
}
