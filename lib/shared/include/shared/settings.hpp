#pragma once
// Settings objects: one INI key (name, section, file) with a typed default, looked up in
// the parsed INI tree and handed out as text, integer or float.
//
// A key missing from its file is written there with the object's value when the object
// goes (or at once with auto-write), so the INI files fill up with every key asked for.
// Files are named relative to one INI folder ("Ini\" in the game, "" in the launcher).
#include <string>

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
    // Writes the value into the tree (when the tree holds the key) and into the file.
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
    void Construct(QuorSettingsCallback callback, const std::string* def);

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
