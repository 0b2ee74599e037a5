#pragma once
// Sound groups: named sets of sound sources whose volume is set together. SndGroupList
// holds the groups of the sound settings file by name (bytewise, case-sensitive).
#include <string>
#include <vector>

#include "shared/quorsortedlist.hpp"

class SndSource;

class SndGroup {
public:
    explicit SndGroup(std::string a_Name) : m_Name(std::move(a_Name)) {}

    const std::string& GetName() const { return m_Name; }
    // The group does not own its sources.
    void Add(SndSource* a_pSource) { m_SndSources.push_back(a_pSource); }
    int Count() const { return static_cast<int>(m_SndSources.size()); }
    SndSource* Get(int a_Index) const { return m_SndSources.at(static_cast<std::size_t>(a_Index)); }
    // Sets the volume (0-100) of every source of the group; playing ones take it at once.
    void SetVolume(int a_Volume);

private:
    std::vector<SndSource*> m_SndSources;
    std::string m_Name;
};

class SndGroupList {
public:
    SndGroupList();

    // Reads the "SndGroups" section of the INI file (made the current one): entries 0 to
    // Count-1, never more than the section has keys; a missing one is an assertion, a
    // name listed twice gives one group.
    void Load(const char* a_FileName);
    // The names separated by "|" (repeated bars count as one; a leading bar gives an empty
    // first name). Each name must be a group (asserted); sets that group's volume.
    void SetVolume(const std::string& a_Groups, int a_Volume);
    // Enters the source into every listed group its names ("|"-separated) name; other
    // names are skipped.
    void Join(const std::string& a_Groups, SndSource* a_pSource);
    // Removes and deletes every group.
    void DeleteAll();

    int Count() const { return m_SndGroups.Count(); }
    bool Exists(const std::string& a_Name) const { return m_SndGroups.Exists(a_Name); }
    // The group of that name (exact), or null.
    SndGroup* Find(const std::string& a_Name) const;
    SndGroup* Get(int a_Index) const { return m_SndGroups[a_Index]; }

private:
    QuorSortedList<SndGroup, std::string> m_SndGroups;
};
