/*
 * Named groups of sound sources whose volume can be set together. Load reads the group names from
 * an ini section into a list searched by name, Join enters a source into the groups named in a
 * bar-separated text, and SetVolume hands a volume to the sources of the groups named the same
 * way. A group does not own its sources, so it must not be used once they are freed.
 */
#include "sound/sndgroup.hpp"

#include <algorithm>
#include <cstring>

#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/sndsource.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr const char* kGroupsSection = "SndGroups";
constexpr int kGroupTextSize = 256; // 255 characters and the terminator

// Compares a name with the group in a slot; slots hold pointers, hence the double indirection. It
// must order by the same text that GroupKey returns, or searches by name fail.
int CompareGroup(const std::string& a_Key, SndGroup* const* a_Slot)
{
    return CompareStrings3Way(a_Key, (*a_Slot)->GetName());
}

std::string GroupKey(const SndGroup& a_Group)
{
    return a_Group.GetName();
}

// The names of a "|"-separated list: bars in a row count as one, a leading bar gives an
// empty first name.
std::vector<std::string> SplitGroupNames(const std::string& a_Groups)
{
    std::vector<std::string> names;
    if (!a_Groups.empty() && a_Groups.front() == '|')
        names.emplace_back();
    std::size_t start = 0;
    // The bound includes the size itself, which start reaches after a trailing bar. "A||B|" gives
    // A and B, while "|A" gives the empty name added above and then A.
    while (start <= a_Groups.size()) {
        const std::size_t bar = a_Groups.find('|', start);
        const std::size_t end = bar == std::string::npos ? a_Groups.size() : bar;
        if (end > start)
            names.push_back(a_Groups.substr(start, end - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return names;
}

} // namespace

void SndGroup::SetVolume(int a_Volume)
{
    for (std::size_t i = 0; i < m_SndSources.size(); ++i) {
        QUOR_ASSERT_MSG(m_SndSources[i], FormatString("sound source %d in group %s does not exist", static_cast<int>(i),
                                                      m_Name.c_str()));
        if (!m_SndSources[i])
            continue;
        // The source's own volume is replaced, not scaled, and the group stores nothing: a source
        // that joins later does not take this volume.
        m_SndSources[i]->SetVolume(a_Volume);
        m_SndSources[i]->RefreshVolume();
    }
}

SndGroupList::SndGroupList() : m_SndGroups(&CompareGroup, &GroupKey)
{
}

void SndGroupList::Load(const char* a_FileName)
{
    set_ini_filename(a_FileName);
    // Entries are keys of the section: a count past its keys only names missing ones, and
    // the reader never asks for more than the section holds.
    const int count = static_cast<int>(std::min<long long>(read_ini_value_setting(kGroupsSection, "Count"),
                                                           static_cast<long long>(ReadIniKeys(kGroupsSection).size())));
    for (int n = 0; n < count; ++n) {
        char buf[kGroupTextSize];
        buf[0] = '\0';
        read_ini_string_setting(kGroupsSection, std::to_string(n).c_str(), buf, kGroupTextSize);
        QUOR_ASSERT_MSG(strlen(buf) != 0, FormatString("Can't find sound group %d settings", n));
        // A repeated name keeps the first group, so each name stands in the list once.
        if (strlen(buf) == 0 || m_SndGroups.Exists(buf))
            continue;
        m_SndGroups.Add(new SndGroup(buf));
    }
}

SndGroup* SndGroupList::Find(const std::string& a_Name) const
{
    bool exists = false;
    const int index = m_SndGroups.Find(a_Name, exists);
    // The index is used only for an exact match; an absent name gives null, which callers must
    // check.
    return exists ? m_SndGroups[index] : nullptr;
}

void SndGroupList::SetVolume(const std::string& a_Groups, int a_Volume)
{
    const std::vector<std::string> group_tokens = SplitGroupNames(a_Groups);
    for (std::size_t i = 0; i < group_tokens.size(); ++i) {
        QUOR_ASSERT_MSG(m_SndGroups.Exists(group_tokens[i]),
                        FormatString("Sound group %s does not exist\n", group_tokens[i].c_str()));
        if (SndGroup* group = Find(group_tokens[i]))
            group->SetVolume(a_Volume);
    }
}

void SndGroupList::Join(const std::string& a_Groups, SndSource* a_pSource)
{
    // A name without a group is passed over without an assertion here, unlike in SetVolume, so a
    // source can end up in fewer groups than its type names.
    for (const std::string& name : SplitGroupNames(a_Groups))
        if (SndGroup* group = Find(name))
            group->Add(a_pSource);
}

void SndGroupList::DeleteAll()
{
    while (m_SndGroups.Count() > 0) {
        SndGroup* group = m_SndGroups[0];
        // Taken out before it is freed, so the list never holds a pointer to a deleted group while
        // it searches or shifts its slots.
        m_SndGroups.RemoveAt(0);
        delete group;
    }
}
