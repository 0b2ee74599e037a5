/*
 * Turns the entries of an ini file into registered animation lists and builds track objects that
 * play from them. The loader parses a character's lines, fills a list with the animations that
 * load and hands it to the CAnimationSystem singleton. tob_add_simple_animation later finds that
 * list by a shortened object name, so loading has to come first. The new object gets its motion in
 * DoOnInit, not on construction.
 */
#include <string>
#include <vector>

#include "game/characters/anim_character.hpp"
#include "game/characters/anim_objects_ini.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

// Returns the condition after reporting it, so a caller can still back out if the handler returns.
bool check_simple(bool a_Condition, const char* a_Expression, int a_Line, const std::string& a_Message = std::string())
{
    if (!a_Condition)
        GetAssertHandler()(a_Expression, __FILE__, a_Line, a_Message);
    return a_Condition;
}

// The characters a track-object name has after the character's own name.
constexpr std::size_t kNameSuffix = 9;
constexpr std::size_t kMaxNameLength = 13;

} // namespace

void load_simple_animated_objects(const std::string& a_File)
{
    if (debug_animation_system())
        LogDebugString("Loading Simple Animated Objects...");
    for (const std::string& name : read_anim_object_names(a_File))
        load_simple_animated_character(a_File, name);
}

void load_simple_animated_character(const std::string& a_File, const std::string& a_Character)
{
    if (debug_animation_system())
        LogDebugString("Loading character " + a_Character);
    // Leaving here, before anything is allocated, avoids the assertion AddCharacter makes on a
    // name it already holds.
    if (!check_simple(!CAnimationSystem::Instance().HasCharacter(a_Character),
                      "!CAnimationSystem::Instance().HasCharacter(a_Character)", __LINE__))
        return;
    const std::vector<std::string> lines = read_anim_object_lines(a_File, a_Character);
    auto* list = new CAnimationList;
    for (const std::string& line : lines) {
        // The first separator ends the motion name: "SPIN;MILL;0;3;8" gives "SPIN" and
        // "MILL;0;3;8". A line without one serves as both.
        const std::size_t cut = line.find_first_of(";,");
        const std::string motion = cut == std::string::npos ? line : line.substr(0, cut);
        const std::string definition = cut == std::string::npos ? line : line.substr(cut + 1);
        const CAnimationInfo info(definition);
        if (!info.IsValid())
            continue;
        auto* animation = new CAnimation(info.m_FramesPerSec, info.m_NumberOfTimes);
        // A failed frame load short-circuits, so the list sees only complete animations. One it
        // did not take (negative index) still belongs to this function and is deleted.
        if (!load_animation_frames(info, *animation) || list->AddAnimation(motion, animation) < 0)
            delete animation;
    }
    CAnimationSystem::Instance().AddCharacter(a_Character, list);
}

CSimpleAnimatedObject* tob_add_simple_animation(int a_Object, const std::string& a_AnimName)
{
    if (!check_simple(a_AnimName.length() <= kMaxNameLength, "a_AnimName.length() <= 13", __LINE__,
                      a_AnimName + " over 13 chars long"))
        return nullptr;
    // "MILL" plus nine more characters looks up "MILL"; a name of nine or fewer is looked up
    // whole.
    const std::string character =
        a_AnimName.length() > kNameSuffix ? a_AnimName.substr(0, a_AnimName.length() - kNameSuffix) : a_AnimName;
    CAnimationList* list = CAnimationSystem::Instance().GetCharacter(character);
    if (list == nullptr)
        return nullptr;
    return new CSimpleAnimatedObject(a_Object, list);
}

void CSimpleAnimatedObject::DoOnInit()
{
    CAnimCharacter::DoOnInit();
    const int index = m_List->GetAnimationIndex("DEFAULT");
    const CAnimation* animation = m_List->GetAnimation(index);
    if (animation == nullptr)
        return;
    AddMotion(index, animation->GetCount());
}
