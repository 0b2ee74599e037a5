#pragma once
// INI readers of the menu over the platform's profile rules (plat::ProfileText; section
// and key names match without case). A read sees the file as it is now; while a
// TIniReadScope is open, a file is parsed once and its parse is taken again as long as
// the file is unchanged.
//
// `TIniFile` is the plain reader with defaults. `TSafeIniFile` fails loudly: a missing
// file, section or key is an assertion naming them, never a default. `TMultiIniFile`
// reads a chain of files (Forms.ini, FormsA.ini, ...) and shows a value that names a
// language text as that text.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "desktop/ulist.hpp"

namespace plat {
class ProfileText;
}

namespace menu {

// While one is alive (they nest), every INI file read through TIniFile is parsed once:
// the parse is kept by the file's name and taken again for every read until a write
// through TIniFile drops it; a file whose stamp (inode, size, times) changed while it was
// read is not kept. The manager opens one for each step of its life cycle, the race
// hand-off for each export and import; the kept parses go with the last scope, so each
// step sees the files as they are when it starts.
class TIniReadScope {
public:
    TIniReadScope();
    ~TIniReadScope();
    TIniReadScope(const TIniReadScope&) = delete;
    TIniReadScope& operator=(const TIniReadScope&) = delete;
};

// While a TIniReadScope is open, the name `resolve` gave for `key` is kept and given again
// for the same key until the last scope ends (resolving a name looks at every folder on
// its way); outside a scope, `resolve` is asked every time.
std::string KeptResolvedName(const std::string& key, const std::function<std::string()>& resolve);

// How often a file was parsed since the counts were last cleared, by the name it was read
// under (tests and the start-up benchmark read them).
std::size_t IniParseCount(const std::string& fileName);
std::size_t IniParseTotal();
void ClearIniParseCounts();

class TIniFile : public dsk::TQuorObject {
public:
    explicit TIniFile(std::string fileName);
    ~TIniFile() override;
    const char* ClassName() const override { return "TIniFile"; }
    const std::string& FileName() const { return m_fileName; }

    virtual std::string ReadString(const std::string& section, const std::string& key, const std::string& def);
    // The whole value as a decimal integer (optional sign), else the default.
    virtual int ReadInteger(const std::string& section, const std::string& key, int def);
    // ReadInteger(def ? 1 : 0) != 0.
    virtual bool ReadBool(const std::string& section, const std::string& key, bool def);
    // Failing writes raise "Unable to write to <file>" (a buffered file's at UpdateFile).
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // The keys of a section, in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // A section is present when it holds at least one key.
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    bool FileExists() const;
    // From here on the object reads and writes a copy of the file held in memory (the
    // file as it is at the first read or write); UpdateFile writes it back, once.
    void Buffer();
    // A buffered file with writes: replaced at once with the copy. Otherwise nothing
    // (unbuffered writes go straight to the file).
    void UpdateFile();

protected:
    std::string RawRead(const std::string& section, const std::string& key, const std::string& def) const;
    // The file's parse (the buffered copy, the scope's kept parse or a fresh one).
    const plat::ProfileText& Text() const;

private:
    std::string m_fileName;
    bool m_buffered = false;
    bool m_dirty = false;
    mutable std::unique_ptr<plat::ProfileText> m_own;        // the buffered copy
    mutable std::shared_ptr<const plat::ProfileText> m_read; // the parse last read
    mutable bool m_readLoaded = false;                       // it came from the file
    mutable std::uint64_t m_readGeneration = 0;              // of the kept parses; 0: not kept
};

// "The whole value as a decimal integer": the parse behind ReadInteger.
std::optional<int> ParseDecimal(const std::string& text);

class TSafeIniFile : public TIniFile {
public:
    // The name is made a full path against the current folder.
    explicit TSafeIniFile(const std::string& fileName);
    // A name the caller has made full already (plat::full_path's or full_data_path's
    // answer, or a name of the file access in force): taken as it is, with no look at
    // the disk.
    struct FullName {
        std::string name;
    };
    explicit TSafeIniFile(FullName fullName);
    const char* ClassName() const override { return "TSafeIniFile"; }

    // Missing file: "\"<file>\", [<section>], Identifier \"<key>\" does not exist!";
    // missing (or empty) section: "\"<file>\", Section [<section>] does not exist!";
    // missing key: as for the file.
    void CheckIdent(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override;
    int ReadInteger(const std::string& section, const std::string& key, int def) override;
    bool ReadBool(const std::string& section, const std::string& key, bool def) override;
    // Each backslash-n pair becomes CR LF.
    std::string ReadMultiLineString(const std::string& section, const std::string& key);
    // The values of prefix+"0", prefix+"1", ... up to the first missing or empty one;
    // unchecked. Returns their number; the list is emptied first.
    int ReadSectionList(const std::string& section, const std::string& prefix, std::vector<std::string>* list);
    int ReadSectionList(const std::string& section, std::vector<std::string>* list);

private:
    // The key's value after the checks of CheckIdent (the default when they let a
    // missing key pass).
    std::string Checked(const std::string& section, const std::string& key, const std::string& def) const;
};

// Where a language text comes from: the text of an id name (compared without case),
// or nothing when the value names no text. The translation module installs it.
using TLanguageTextSource = std::function<std::optional<std::string>(const std::string& name)>;
void SetLanguageTextSource(TLanguageTextSource source);
const TLanguageTextSource& LanguageTextSource();

class TMultiIniFile : public dsk::TQuorObject {
public:
    // The chain: the file, then base+"A"+ext, base+"B"+ext ... while each exists (the
    // last name tried is base+"Y"+ext). No file at all is the assertion "Unable to
    // locate and read Form Definitions!".
    explicit TMultiIniFile(const std::string& fileName);
    ~TMultiIniFile() override = default;
    const char* ClassName() const override { return "TMultiIniFile"; }

    // The current reader when it has the section; else the chain is searched from its
    // start, each reader looked at becoming current; none: the last reader.
    TIniFile* FindFile(const std::string& section);
    // The value (default when no file has it); a value naming a language text is that
    // text.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def);
    int ReadInteger(const std::string& section, const std::string& key, int def);
    int Count() const { return m_chain.GetCount(); }
    TIniFile* Reader(int i) const { return static_cast<TIniFile*>(m_chain.Get(i)); }

private:
    dsk::TObjectList m_chain{false};
    int m_current = 0;
};

} // namespace menu
