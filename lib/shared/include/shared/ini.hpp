#pragma once
// The in-memory tree of parsed INI files that the settings objects look their keys up in.
//
// One system object holds the files, a file its sections, a section its settings, each
// in the order they were added. A file is parsed once, at its first GetFile, and stays
// until the process ends. Names of sections and settings are compared without regard to
// case; a parent with more than a few children indexes them by name without case, so a
// lookup or a duplicate check takes constant time and a parse takes time linear in the
// file's size. Files are compared without case on their full paths, through the same
// index. Nodes are handed to their parent as raw pointers: on success the parent owns the
// node, on refusal (a duplicate) the caller still owns it.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CIniFile;
class CIniSection;

// Children of one node by name without regard to case. Up to kLinear children are
// searched in order; beyond that an open-addressing table of the children (pointers in
// one array, at most half full, names hashed folded to lower case) is built once and
// kept up to date: a lookup or an addition makes no allocation of its own. Of children of
// equal names the first added is found.
template <typename Node>
class CIniNameIndex {
public:
    Node* Find(std::string_view name, const std::vector<std::unique_ptr<Node>>& children) const;
    // After `node` was appended to `children`.
    void Added(Node* node, const std::vector<std::unique_ptr<Node>>& children);

private:
    static constexpr std::size_t kLinear = 8;
    static std::size_t Hash(std::string_view s);
    // The table anew, of at least `size` slots, with every child.
    void Rebuild(const std::vector<std::unique_ptr<Node>>& children, std::size_t size);
    void Insert(Node* node);
    std::vector<Node*> m_Slots; // a power of two of them, or none
    std::size_t m_Count = 0;
};

// The full path of an INI file name (through the case-insensitive resolver). Asserts that
// the path fits the 512-byte buffer the game has for it.
std::string GetFullIniPath(const std::string& name);

class CIniSetting {
public:
    CIniSetting(std::string name, std::string value);
    const std::string& GetName() const { return m_Name; }
    const std::string& GetValue() const { return m_Value; }
    void SetValue(const std::string& value) { m_Value = value; }
    CIniSection* GetOwner() const { return m_Section; }

private:
    friend class CIniSection;
    CIniSection* m_Section = nullptr;
    std::string m_Name;
    std::string m_Value;
};

class CIniSection {
public:
    explicit CIniSection(std::string name);
    const std::string& GetName() const { return m_Name; }
    CIniFile* GetOwner() const { return m_File; }

    // Appends the setting; a name already present (without case) is refused with the
    // section's last error "Setting '%s' already exists in section '%s'".
    bool AddSetting(CIniSetting* setting);
    // First setting of that name (without case), or null.
    CIniSetting* GetSetting(std::string_view name) const;
    const std::vector<std::unique_ptr<CIniSetting>>& Settings() const { return m_Settings; }
    const std::string& GetLastError() const { return m_LastError; }

private:
    friend class CIniFile;
    // Appends a setting whose name is not yet present.
    void Append(CIniSetting* setting);
    CIniFile* m_File = nullptr;
    std::string m_Name;
    std::vector<std::unique_ptr<CIniSetting>> m_Settings;
    CIniNameIndex<CIniSetting> m_Index;
    std::string m_LastError;
};

class CIniSystem;

class CIniFile {
public:
    // `name` is the file's full path.
    explicit CIniFile(std::string name);
    const std::string& GetName() const { return m_Name; }
    CIniSystem* GetOwner() const { return m_System; }

    // Reads the file into sections and settings; problems go to the error list.
    void Parse();
    // Reads the text of a whole file, as Parse reads the file; time linear in its size.
    void Parse(std::string_view text);
    // Forgets every section and error and reads the text in their place: a test or fuzz
    // target hands the tree new content of a file it keeps (sections and settings handed
    // out before are gone).
    void ParseAgain(std::string_view text);
    // Appends the section; a name already present (without case) is refused and
    // "Section '%s' already exists in file '%s'" goes to the error list.
    bool AddSection(CIniSection* section);
    // First section of that name (without case), or null.
    CIniSection* GetSection(std::string_view name) const;
    const std::vector<std::unique_ptr<CIniSection>>& Sections() const { return m_Sections; }
    const std::vector<std::string>& Errors() const { return m_Errors; }

private:
    friend class CIniSystem;
    // Appends a section whose name is not yet present.
    void Append(CIniSection* section);
    CIniSystem* m_System = nullptr;
    std::string m_Name;
    std::vector<std::unique_ptr<CIniSection>> m_Sections;
    CIniNameIndex<CIniSection> m_Index;
    std::vector<std::string> m_Errors;
};

class CIniSystem {
public:
    // The one system of the process, named "Default system", made at first use and never
    // freed.
    static CIniSystem& Instance();

    const std::string& GetName() const { return m_Name; }
    // The parsed file of a name: looked up by full path without case; parsed and added at
    // the first request. Never null: a missing file is an empty file whose error list
    // says "File not found '%s'".
    CIniFile* GetFile(const std::string& name);
    // Appends the file; a full path already present is refused with the last error
    // "File '%s' already exists in system '%s'".
    bool AddFile(CIniFile* file);
    const std::string& GetLastError() const { return m_LastError; }

private:
    CIniSystem() = default;
    CIniFile* FindFile(const std::string& fullPath) const;
    // The key of a name asked for: the current folder, the drive root and the name.
    std::string AskedKey(const std::string& name) const;

    std::string m_Name = "Default system";
    std::vector<std::unique_ptr<CIniFile>> m_Files;
    CIniNameIndex<CIniFile> m_FileIndex;
    friend class CIniFolderScope;
    // The working folder of AskedKey: the one pinned by the open folder scopes, or the
    // current one.
    std::string WorkingFolder() const;

    // The files names were resolved to, by AskedKey. The same name from the same folder
    // under the same drive root resolves to the same path but for the case of its letters,
    // which the files are looked up without: it stands for the same file.
    std::unordered_map<std::string, CIniFile*> m_Asked;
    std::string m_LastError;
    // While folder scopes are open: how many, the working folder and drive root the
    // outermost one found (an empty folder: getcwd failed, so nothing is remembered), and
    // the files the names asked for inside them under that root were resolved to, by name
    // as spelt.
    int m_ScopeDepth = 0;
    std::string m_ScopeFolder;
    std::string m_ScopeRoot;
    std::vector<std::pair<std::string, CIniFile*>> m_ScopeFiles;
};

// Takes the working folder once for the asks of its lifetime: a reader that asks for many
// keys of a few files (a settings object a key) opens one, so that an ask finds its file by
// the name as spelt, without a system call. Scopes nest; the outermost one ends the pin.
// The working folder may not change while one is open (a reader never changes it); a name
// resolves inside it to the file it resolves to outside, also when the drive root changes.
class CIniFolderScope {
public:
    CIniFolderScope();
    ~CIniFolderScope();
    CIniFolderScope(const CIniFolderScope&) = delete;
    CIniFolderScope& operator=(const CIniFolderScope&) = delete;
};
