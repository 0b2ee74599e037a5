#pragma once
// The registry of the stage's animated characters: each character's list of motions
// (frame animations), by index and by motion name. Names compare without regard to case.
#include <map>
#include <string>
#include <vector>

#include "game/characters/animation.hpp"
#include "shared/singleton.hpp"

// Orders names by their upper-cased text.
struct UpperCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class CAnimationList {
public:
    CAnimationList() = default;
    CAnimationList(const CAnimationList&) = delete;
    CAnimationList& operator=(const CAnimationList&) = delete;

    // Appends the animation (not owned here: the animation system deletes it with the
    // list) and points the name at it; returns its index, -1 when refused.
    int AddAnimation(const std::string& a_Name, CAnimation* a_Animation);
    // The animation at the index; null (after the failed assertion) when out of range.
    CAnimation* GetAnimation(int a_Animation) const;
    // The index of the motion name, -1 when none has it.
    int GetAnimationIndex(const std::string& a_Name) const;
    int Count() const { return static_cast<int>(m_AnimationList.size()); }

private:
    friend class CAnimationSystem;
    std::vector<CAnimation*> m_AnimationList;
    std::map<std::string, int, UpperCaseLess> m_Names;
};

class CAnimationSystem : public Singleton<CAnimationSystem, true> {
public:
    // Deletes every list and its animations.
    ~CAnimationSystem() override;

    // Takes the list over; a second character of a name (in any case) is refused.
    void AddCharacter(const std::string& a_Name, CAnimationList* a_List);
    bool HasCharacter(const std::string& a_Name) const;
    // The character's list; null (after the failed assertion) when it is not registered.
    CAnimationList* GetCharacter(const std::string& a_Name) const;

private:
    friend class Singleton<CAnimationSystem, true>;
    CAnimationSystem() = default;

    std::map<std::string, CAnimationList*, UpperCaseLess> m_AnimationsMap;
};

// Reads the stage's characters (CHRANM%02d.INI) and starts the simple animated objects
// (ANMOBJ%02d.INI); lives only while init_track_object_types runs.
class CAnimationLoader {
public:
    CAnimationLoader() = default;

    void LoadAnimatedAITypes();
    void LoadCharacters(const std::string& a_File);
    void LoadCharacter(const std::string& a_File, const std::string& a_Character, const std::string& a_MotionList);
    void LoadMotionList(const std::string& a_File, const std::string& a_MotionList);

    // How often a motion-list section was read in this loading.
    int MotionListReads() const { return m_MotionListReads; }

private:
    std::map<std::string, std::vector<std::string>, UpperCaseLess> m_MotionLists;
    int m_MotionListReads = 0;
};

// The stage's file names: "CHRANM%02d.INI" and "ANMOBJ%02d.INI" of the stage number.
std::string character_file_name();
std::string simple_objects_file_name();
