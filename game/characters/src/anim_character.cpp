/*
 * Plays motions on one main object by swapping its mesh as a private clock, m_Timer, advances.
 * AddMotion starts a motion at once when the character is idle and queues it otherwise;
 * DoOnFrameCall takes the next queue entry once the current motion has run out and asks the
 * animation for the mesh to show. Start times are readings of m_Timer, so a halted clock resumes
 * mid-motion. The setters for position, orientation and scale raise m_Moved, and the next frame
 * call that gets past the view check updates the matrix once for them all.
 */
#include "game/characters/anim_character.hpp"

#include <cmath>
#include <cstdlib>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/ai/ai_common.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/assert.hpp"
#include "shared/utils.hpp"

namespace {

// Hands the condition back after reporting, so a caller still has to leave by itself when the
// handler returns.
bool check_character(bool a_Condition, const char* a_Expression, int a_Line)
{
    if (!a_Condition)
        GetAssertHandler()(a_Expression, __FILE__, a_Line, std::string());
    return a_Condition;
}

c_3dobject& object3d_of(int a_Object)
{
    return d3d_get_object(main_objects[a_Object].m_object3d);
}

} // namespace

CAnimCharacter::CAnimCharacter(int a_Object, CAnimationList* a_List) : m_List(a_List), m_Object(a_Object)
{
    check_character(m_Object >= 0, "m_Object >= 0", __LINE__);
}

CAnimCharacter::~CAnimCharacter() = default;

bool CAnimCharacter::CurrentFinished() const
{
    // Having no current animation counts as finished; testing that first also keeps the null
    // pointer from being used.
    return m_State.m_CurrentAnimation == nullptr ||
           m_State.m_CurrentAnimation->IsFinished(m_Timer - m_State.m_StartTime, m_State.m_Count);
}

bool CAnimCharacter::MotionsFinished() const
{
    return m_Queue.empty() && CurrentFinished();
}

void CAnimCharacter::DoOnFrameCall()
{
    if (m_Object < 0)
        return;
    // Beyond the player's view the character's time stands still. Without a player's car
    // (no race running) there is nothing to measure from, and the character plays.
    const int player = g_PlayerObject;
    if (player >= 0 && player < main_objects.size() && main_objects.get_used(player)) {
        // The sign is dropped, so characters behind the player halt at the same distance as those
        // ahead. A pending matrix update and the queue wait too.
        const int d = signed_chunk_difference(main_objects[player].m_chunk, main_objects[m_Object].m_chunk);
        if (std::abs(d) > g_RaceInfo.visible_chunks)
            return;
    }
    m_Timer += g_timer.get_frame_time();
    c_3dobject& object = object3d_of(m_Object);
    if (m_Moved) {
        object.update_matrix();
        m_Moved = false;
    }
    if (CurrentFinished()) {
        if (m_Queue.empty())
            return;
        const auto [index, count] = m_Queue.front();
        m_Queue.pop_front();
        m_State.m_CurrentAnimation = m_List != nullptr ? m_List->GetAnimation(index) : nullptr;
        m_State.m_Count = count;
        m_State.m_StartTime = m_Timer;
        // The entry is already off the queue, so an index without an animation is skipped and the
        // next frame call tries the following one.
        if (m_State.m_CurrentAnimation == nullptr)
            return;
    }
    if (!check_character(m_Timer >= m_State.m_StartTime, "m_Timer >= m_State.m_StartTime", __LINE__))
        return;
    const int frame = m_State.m_CurrentAnimation->GetFrame(m_Timer - m_State.m_StartTime, m_State.m_Count);
    if (frame != -1)
        object.mesh = frame;
}

void CAnimCharacter::AddMotion(int a_Animation, int a_Count)
{
    // Only an idle character has the index looked up here; a busy one queues it unchecked until
    // DoOnFrameCall takes it out.
    if (m_Queue.empty() && CurrentFinished()) {
        CAnimation* animation = m_List != nullptr ? m_List->GetAnimation(a_Animation) : nullptr;
        if (animation == nullptr)
            return;
        m_State.m_CurrentAnimation = animation;
        m_State.m_Count = a_Count;
        m_State.m_StartTime = m_Timer;
        return;
    }
    m_Queue.emplace_back(a_Animation, a_Count);
}

void CAnimCharacter::AddMotion(int a_Animation)
{
    const CAnimation* animation = m_List != nullptr ? m_List->GetAnimation(a_Animation) : nullptr;
    if (animation == nullptr)
        return;
    AddMotion(a_Animation, animation->GetCount());
}

void CAnimCharacter::StartMotionAtRandomTime(int a_Animation)
{
    if (!check_character(MotionsFinished(), "MotionsFinished()", __LINE__))
        return;
    CAnimation* animation = m_List != nullptr ? m_List->GetAnimation(a_Animation) : nullptr;
    if (!check_character(animation != nullptr, "m_State.m_CurrentAnimation", __LINE__))
        return;
    m_State.m_CurrentAnimation = animation;
    m_State.m_Count = 1;
    // A start before clock zero puts the motion partway through: with m_Timer at 0, a draw of 0.25
    // and a duration of 2 seconds, it starts at -0.5 and is 0.5 seconds in.
    m_State.m_StartTime = -(RandomRange(0.0f, 1.0f) * animation->Duration());
}

void CAnimCharacter::FinishMotions()
{
    m_Queue.clear();
    if (CurrentFinished())
        return;
    const float duration = m_State.m_CurrentAnimation->Duration();
    const float elapsed = m_Timer - m_State.m_StartTime;
    // Looping and ping-pong motions never report themselves finished, so a count of 1 is what lets
    // them end.
    m_State.m_Count = 1;
    m_State.m_StartTime = m_Timer - duration + std::fmod(elapsed, duration);
}

void CAnimCharacter::SetPosition(const D3DVECTOR& a_Point)
{
    if (m_Object < 0)
        return;
    c_3dobject& object = object3d_of(m_Object);
    if (point_equals(a_Point, object.position))
        return;
    c_obj_main& main = main_objects[m_Object];
    float height = a_Point.y; // kept when nothing lies under the point in its chunk
    if (g_road.chunk_count() > 0) {
        // An object whose chunk is out of range starts the search from chunk 0.
        const int start = main.m_chunk >= 0 && main.m_chunk < g_road.chunk_count() ? main.m_chunk : 0;
        main.m_chunk = g_road.find_chunk(start, a_Point.x, a_Point.y, a_Point.z);
        // The plane search gets a copy, so main.m_chunk keeps the result of find_chunk even if the
        // plane is found in another chunk.
        int chunk = main.m_chunk, index = -1, kind = -1, triangle = -1;
        if (find_plane_near_chunk(&chunk, 0, a_Point.x, a_Point.y, a_Point.z, &index, &kind, &triangle) >= 0)
            height = g_road.chunk(chunk).get_plane_height(a_Point.x, a_Point.y, a_Point.z, kind, triangle);
    }
    object.position = vec3_set(a_Point.x, height, a_Point.z);
    m_Moved = true;
}

void CAnimCharacter::SetOrientation(const D3DVECTOR& a_Angles)
{
    if (m_Object < 0)
        return;
    if (point_equals(a_Angles, object3d_of(m_Object).angles))
        return;
    main_objects[m_Object].set_orientation(a_Angles.x, a_Angles.y, a_Angles.z);
    m_Moved = true;
}

void CAnimCharacter::SetScale(float a_Factor)
{
    if (m_Object < 0)
        return;
    object3d_of(m_Object).scale = vec3_set(a_Factor, a_Factor, a_Factor);
    m_Moved = true;
}
