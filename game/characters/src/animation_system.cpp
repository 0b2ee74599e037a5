/*
 * Loads the animated characters of a stage from its INI file and keeps their animations for lookup
 * by name. The loader reads the character lines, resolves the motion list of each, builds a
 * CAnimationList and hands it to the CAnimationSystem singleton. From then on the system owns the
 * list with its animations and frees them in its destructor, so a pointer from GetCharacter is
 * only borrowed. Failed checks go to the assert handler, which may throw; if it returns, the code
 * falls back, for instance by skipping the entry.
 */
#include "game/characters/animation_system.hpp"

#include <cstdio>

#include "game/characters/anim_character.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

// Hands the condition back so that a caller can report a failure and bail out in one if.
bool check_system(bool a_Condition, const char* a_Expression, int a_Line, const std::string& a_Message = std::string())
{
    if (!a_Condition)
        GetAssertHandler()(a_Expression, __FILE__, a_Line, a_Message);
    return a_Condition;
}

// "%02d" of the stage number after the prefix.
std::string stage_file(const char* a_Prefix)
{
    char number[16];
    // Stage 3 gives CHRANM03.INI for the prefix CHRANM.
    std::snprintf(number, sizeof number, "%02d", g_RaceInfo.etappe);
    return std::string(a_Prefix) + number + ".INI";
}

} // namespace

bool UpperCaseLess::operator()(const std::string& a, const std::string& b) const
{
    // Both names are upper-cased first, so a map ordered by this treats Walk and WALK as one key.
    return CString::ToUpper(a) < CString::ToUpper(b);
}

std::string character_file_name()
{
    return stage_file("CHRANM");
}

std::string simple_objects_file_name()
{
    return stage_file("ANMOBJ");
}

// ---- CAnimationList ------------------------------------------------------------------------

int CAnimationList::AddAnimation(const std::string& a_Name, CAnimation* a_Animation)
{
    if (debug_animation_system())
        LogDebugString("Adding " + a_Name + " to animation list");
    if (!check_system(a_Animation != nullptr, "a_Animation != 0", __LINE__))
        return -1;
    // The owner of the list deletes it entry by entry, so a pointer stored twice would be freed
    // twice.
    for (CAnimation* present : m_AnimationList)
        if (!check_system(a_Animation != present, "a_Animation != m_AnimationList[i]", __LINE__))
            return -1;
    const int index = Count();
    m_AnimationList.push_back(a_Animation);
    // A repeated name now leads to the newer animation; the older one keeps its index and stays in
    // the list.
    m_Names[a_Name] = index;
    return index;
}

CAnimation* CAnimationList::GetAnimation(int a_Animation) const
{
    if (!check_system(a_Animation >= 0 && a_Animation < Count(),
                      "a_Animation >= 0 && a_Animation < m_AnimationList.Count()", __LINE__))
        return nullptr;
    CAnimation* animation = m_AnimationList[static_cast<std::size_t>(a_Animation)];
    check_system(animation != nullptr, "m_AnimationList[a_Animation] != 0", __LINE__);
    return animation;
}

// A missing name gives -1 without an assertion, whereas GetAnimation asserts when it is handed
// that -1.
int CAnimationList::GetAnimationIndex(const std::string& a_Name) const
{
    const auto i = m_Names.find(a_Name);
    return i == m_Names.end() ? -1 : i->second;
}

// ---- CAnimationSystem ----------------------------------------------------------------------

CAnimationSystem::~CAnimationSystem()
{
    if (debug_animation_system())
        LogDebugString("Deleting CAnimationSystem");
    for (auto& [name, list] : m_AnimationsMap) {
        if (list == nullptr)
            continue;
        for (CAnimation* animation : list->m_AnimationList)
            delete animation;
        delete list;
    }
    m_AnimationsMap.clear();
}

namespace {

// A list nobody owns, with its animations.
void free_animation_list(CAnimationList* a_List)
{
    for (int i = 0; i < a_List->Count(); ++i)
        delete a_List->GetAnimation(i);
    delete a_List;
}

} // namespace

// Takes ownership of the list: it is stored under a new name, or freed when the name is already
// present. The first list registered under a name therefore wins, and the caller must not touch
// its pointer after a refusal.
void CAnimationSystem::AddCharacter(const std::string& a_Name, CAnimationList* a_List)
{
    if (!check_system(a_List != nullptr, "a_List != 0", __LINE__))
        return;
    const bool fresh = m_AnimationsMap.find(a_Name) == m_AnimationsMap.end();
    // Refused: the list belongs to nobody else, so it goes now (before the assertion,
    // whose handler may throw).
    if (!fresh)
        free_animation_list(a_List);
    if (!check_system(fresh, "i == m_AnimationsMap.end()", __LINE__))
        return;
    m_AnimationsMap.emplace(a_Name, a_List);
    if (debug_animation_system())
        LogDebugString("Added character " + a_Name);
}

bool CAnimationSystem::HasCharacter(const std::string& a_Name) const
{
    return m_AnimationsMap.find(a_Name) != m_AnimationsMap.end();
}

// The returned list still belongs to the system. An unknown name is reported and gives null, so
// code that merely wants to know should ask HasCharacter.
CAnimationList* CAnimationSystem::GetCharacter(const std::string& a_Name) const
{
    const auto i = m_AnimationsMap.find(a_Name);
    if (!check_system(i != m_AnimationsMap.end(), "i != m_AnimationsMap.end()", __LINE__,
                      "Animated character with name " + a_Name + " not found"))
        return nullptr;
    check_system(i->second != nullptr, "i->second != 0", __LINE__);
    return i->second;
}

// ---- CAnimationLoader ----------------------------------------------------------------------

void CAnimationLoader::LoadAnimatedAITypes()
{
    if (debug_animation_system())
        LogDebugString("Loading animated AI-types...");
    LoadCharacters(character_file_name());
    load_simple_animated_objects(simple_objects_file_name());
}

// Entries are numbered from 0 to COUNT - 1 in the CHARACTERS section and hold a character name and
// a motion list name, as in GUARD;MOTIONS. If the handler returns, a bad line is skipped and the
// rest still load.
void CAnimationLoader::LoadCharacters(const std::string& a_File)
{
    CQuorSettings count_setting("COUNT", "CHARACTERS", 0, a_File);
    const int count = count_setting.GetInt();
    if (!check_system(count >= 0, "count >= 0", __LINE__))
        return;
    for (int i = 0; i < count; ++i) {
        CQuorSettings line(IntToString(i), "CHARACTERS", "", a_File);
        const std::string character = line.GetString();
        if (!check_system(!character.empty(), "character.length() > 0", __LINE__))
            continue;
        std::vector<std::string> tokens;
        CString::Tokenize(character, ";,", tokens);
        if (!check_system(tokens.size() == 2, "tokens.Count() == 2", __LINE__,
                          "Invalid no. of parameters in line: " + character))
            continue;
        LoadCharacter(a_File, tokens[0], tokens[1]);
    }
}

void CAnimationLoader::LoadCharacter(const std::string& a_File, const std::string& a_Character,
                                     const std::string& a_MotionList)
{
    // Characters may share a motion list, so its names are read from the file once and reused.
    if (m_MotionLists.find(a_MotionList) == m_MotionLists.end())
        LoadMotionList(a_File, a_MotionList);
    auto* list = new CAnimationList;
    const std::vector<std::string>& motions = m_MotionLists[a_MotionList];
    // A failed assertion may throw: the list and its animations go with it.
    struct ListGuard {
        CAnimationList*& list;
        ~ListGuard()
        {
            if (list != nullptr)
                free_animation_list(list);
        }
    } guard{list};
    for (const std::string& motion : motions) {
        CQuorSettings setting_object(motion, a_Character, "", a_File);
        const std::string setting = setting_object.GetString();
        // Skipped motions leave no gap: if the second of three fails, the third gets index 1.
        // Indexes therefore need not match the motion list, and motions have to be looked up by
        // name.
        if (!check_system(!setting.empty(), "setting.length() > 0", __LINE__,
                          "Animation " + motion + " not found for " + a_Character))
            continue;
        const CAnimationInfo info(setting);
        if (!info.IsValid())
            continue;
        auto* animation = new CAnimation(info.m_FramesPerSec, info.m_NumberOfTimes);
        if (!load_animation_frames(info, *animation)) {
            delete animation;
            continue;
        }
        if (list->AddAnimation(motion, animation) < 0)
            delete animation;
    }
    CAnimationList* const loaded = list;
    // The guard refers to this very variable, so null disarms it. That must happen before the
    // call, because AddCharacter may free the list and then throw, and the guard would free it a
    // second time.
    list = nullptr;
    CAnimationSystem::Instance().AddCharacter(a_Character, loaded);
}

void CAnimationLoader::LoadMotionList(const std::string& a_File, const std::string& a_MotionList)
{
    ++m_MotionListReads;
    // The entry is created before the count is checked, so a list with a bad count stays empty and
    // LoadCharacter does not read it again.
    std::vector<std::string>& names = m_MotionLists[a_MotionList];
    CQuorSettings count_setting("COUNT", a_MotionList, 0, a_File);
    const int count = count_setting.GetInt();
    if (!check_system(count >= 0, "count >= 0", __LINE__))
        return;
    for (int i = 0; i < count; ++i) {
        CQuorSettings line(IntToString(i), a_MotionList, "", a_File);
        const std::string anim = line.GetString();
        if (!check_system(!anim.empty(), "anim.length() > 0", __LINE__))
            continue;
        names.push_back(anim);
    }
}
