#pragma once
// Settings objects: one INI key (name, section, file) with a typed default, looked up in
// the parsed INI tree and handed out as text, integer or float.
//
// A key missing from its file is written there with the object's value when the object
// goes (or at once with auto-write), so the INI files fill up with every key asked for.
// Files are named relative to one INI folder ("Ini\" in the game, "" in the launcher).
#include <string>
#include <string_view>

#include "shared/ini.hpp"

class CQuorSettings;
using QuorSettingsCallback = void (*)(CQuorSettings& settings);

class CQuorSettings {
public:
    static constexpr int MAX_LENGTH = 512;

    // Without a default: the object starts without a value.
    CQuorSettings(const std::string& name, const std::string& section, const std::string& file,
                  QuorSettingsCallback callback = nullptr);
    // With a default: "%f" for floats, "%d" for ints, the text itself for texts.
    CQuorSettings(const std::string& name, const std::string& section, float def, const std::string& file,
                  QuorSettingsCallback callback = nullptr);
    CQuorSettings(const std::string& name, const std::string& section, int def, const std::string& file,
                  QuorSettingsCallback callback = nullptr);
    CQuorSettings(const std::string& name, const std::string& section, const char* def, const std::string& file,
                  QuorSettingsCallback callback = nullptr);
    CQuorSettings(const std::string& name, const std::string& section, const std::string& def, const std::string& file,
                  QuorSettingsCallback callback = nullptr);
    virtual ~CQuorSettings();
    CQuorSettings(const CQuorSettings&) = delete;
    CQuorSettings& operator=(const CQuorSettings&) = delete;

    virtual bool OnChange() { return true; }
    virtual bool Validate(const std::string& /*newValue*/) { return true; }

    // 0 unchanged, 1 stored, 3 stored but OnChange said false, 4 refused by Validate.
    int Set(const char* text);
    // True when the key was found in the file.
    bool Read();
    // Writes the value into the tree (when the tree holds the key) and into the file (not
    // when the file holds it from this process's last write of the key).
    void Write();
    void SetAutoWrite(bool on);

    const std::string& GetString() const { return m_Value; }
    // The value as atoi reads it (a number past the int range reads as its end), and as
    // ParseFloat reads it.
    int GetInt();
    float GetFloat();

    const std::string& GetName() const { return m_Name; }
    const std::string& GetSection() const { return m_Section; }
    const std::string& GetFile() const { return m_File; }
    bool HasValue() const { return m_HasValue; }
    bool IsDirty() const { return m_Dirty; }

    // Class-wide INI folder; a backslash is added when missing. "Ini\" at start.
    static void SetIniFolder(const std::string& folder);
    static const std::string& GetIniFolder();

private:
    friend class CQuorSettingsFile;
    void Construct(QuorSettingsCallback callback, const std::string* def);
    // Set's assertion on a value's length.
    static void CheckLength(const char* text);
    // The value of the key in the parsed section (null: the file lacks it), or null when it
    // lacks the key or its value is "=" (read as missing).
    static const std::string* FindValue(const CIniSection* section, std::string_view name);
    // Write() of a key with that value: into the tree when it holds the key, and into the
    // file (a value this process last wrote there for the key is not written again).
    static void WriteKey(const std::string& file, std::string_view section, std::string_view name,
                         const std::string& value);

    std::string m_Value;
    std::string m_Name;
    std::string m_Section;
    bool m_HasValue = false;
    bool m_Dirty = false;
    bool m_AutoWrite = false;
    std::string m_File;
    float m_FloatCache = 0.0f;
    int m_IntCache = 0;
    QuorSettingsCallback m_Callback = nullptr;
};

// The keys of one INI file, read as settings objects of that file (without callback,
// checks or auto-write) read them, without making an object a key: for readers that ask
// many keys of a file. The name is taken relative to the INI folder when the object is
// made and resolved at the first key (as the first object's), and the working folder is
// taken once for the object's lifetime (a folder scope).
class CQuorSettingsFile {
public:
    explicit CQuorSettingsFile(const std::string& file);
    // What an object without a default holds: the key's value, or null (nothing written).
    const std::string* Find(std::string_view section, std::string_view name) const;
    // True when the file has a section of that name: without one, Find answers null for
    // every key of it (a reader of many keys of a section may ask once).
    bool HasSection(std::string_view section) const { return Section(section) != nullptr; }
    // The number of keys the section holds (0 without the section): what a count of
    // entries that are keys of the section can be at most.
    std::size_t KeyCount(std::string_view section) const;
    // What an object with that default holds: the key's value, or the default, written
    // then for the missing key as the object writes it when it goes.
    std::string Read(std::string_view section, std::string_view name, const std::string& def) const;

private:
    // The parsed section of that name (null when the file lacks it): the file is resolved
    // at the first ask, and the last section asked for is kept.
    const CIniSection* Section(std::string_view name) const;

    CIniFolderScope m_Scope;
    std::string m_Name;
    mutable CIniFile* m_File = nullptr;
    mutable bool m_SectionKnown = false;
    mutable std::string m_SectionName;
    mutable const CIniSection* m_Section = nullptr;
};

// The float that sscanf "%f" reads from the text, 0.0 when none; *failed (when not null)
// becomes true exactly when no number was read.
float ParseFloat(const std::string& text, bool* failed);

// The debug switches of [Debug] in DEBUG.INI: made at first call (default 0, auto-write
// on, so a missing key is added at once) and kept for the run.
CQuorSettings& GetDebugAnimationSystem();
CQuorSettings& GetDebugObjectManager();
CQuorSettings& GetDebugPedestrians();
CQuorSettings& GetDebugParticleSystem();
CQuorSettings& GetDebugAISystem();
CQuorSettings& GetDebugOverlay();
CQuorSettings& GetDebugAIBonuses();

namespace shared_detail {
// Starts the count of failed writes (logged for the first five only) again; tests only.
void reset_settings_write_failures_for_tests();
} // namespace shared_detail
