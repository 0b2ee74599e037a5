#pragma once
// Sound types: a named sound file with its volume, reverb, audible range, voice priority
// and groups, as the sound settings file lists them. SndTypeList keeps them in file order.
#include <string>
#include <vector>

inline constexpr int SNDENG_MIN_VOLUME = 0;
inline constexpr int SNDENG_MAX_VOLUME = 100;
inline constexpr int SNDENG_MIN_REVERB = 0;
inline constexpr int SNDENG_MAX_REVERB = 100;
// Tokens of one type line of the "SndTypes" section.
inline constexpr int SNDTYPE_NR_INI_ARGS = 9;

class SndType {
public:
    // The setters assert the value's range; false when it is out of range (nothing stored).
    bool SetVolume(int a_Volume);
    bool SetReverbLevel(int a_ReverbLevel);
    bool SetRanges(float a_MinRange, float a_MaxRange);
    void SetPreload(bool a_Preload) { m_Preload = a_Preload; }
    void SetGroups(const std::string& a_Groups) { m_Groups = a_Groups; }
    void SetFileName(const std::string& a_FileName) { m_FileName = a_FileName; }
    void SetName(const std::string& a_Name) { m_Name = a_Name; }
    void SetPriority(int a_Priority) { m_Priority = a_Priority; }

    bool GetPreload() const { return m_Preload; }
    // Group names separated by "|".
    const std::string& GetGroups() const { return m_Groups; }
    float GetMinRange() const { return m_MinRange; }
    // Not 0 for a 3D type.
    float GetMaxRange() const { return m_MaxRange; }
    bool Is3d() const { return m_MaxRange != 0.0f; }
    int GetVolume() const { return m_Volume; }
    int GetReverbLevel() const { return m_ReverbLevel; }
    const std::string& GetFileName() const { return m_FileName; }
    const std::string& GetName() const { return m_Name; }
    int GetPriority() const { return m_Priority; }

private:
    bool m_Preload = false;
    std::string m_Groups;
    float m_MinRange = 0.0f;
    float m_MaxRange = 0.0f;
    int m_Volume = 100;
    int m_ReverbLevel = 0;
    std::string m_FileName;
    std::string m_Name;
    int m_Priority = 0;
};

class SndTypeList {
public:
    // Reads the "SndTypes" section of the INI file (made the current one): entries 0 to
    // Count-1, never more than the section has keys. Every broken or missing line is an
    // assertion; a line that fails one is not added.
    void Load(const char* a_FileName);
    int Count() const { return static_cast<int>(m_SndTypes.size()); }
    void Clear() { m_SndTypes.clear(); }
    // Asserts the index; an empty type after the assertion.
    const SndType& GetType(int a_Index) const;
    // The first type of that name, ignoring case; an empty type after the assertion.
    const SndType& Find(const std::string& a_Name) const;
    // The first type of that name, ignoring case, or -1.
    int IndexOf(const std::string& a_Name) const;
    // Appends a copy when the type's file is in the resource containers (else asserts);
    // true when added.
    bool Add(const SndType& a_Type);

private:
    std::vector<SndType> m_SndTypes;
};
