#pragma once
// An animated character in the world: bound to one main object, it plays the motions asked
// of it one after another and, in each main-loop pass while the player's car is within
// VISIBLECHUNKS chunks, switches the object's 3D object to the mesh due at its own
// animation time. Farther away its time stands still.
#include <deque>
#include <utility>

#include "game/characters/animation_system.hpp"
#include "plat/d3dtypes.hpp"
#include "shared/object.hpp"

class CAnimCharacter : public CObject {
public:
    struct MotionState {
        CAnimation* m_CurrentAnimation = nullptr;
        float m_StartTime = 0.0f;
        int m_Count = CAnimation::AT_LOOPING;
    };

    CAnimCharacter(int a_Object, CAnimationList* a_List);
    ~CAnimCharacter() override = 0;

    void DoOnInit() override {}
    void DoOnFrameCall() override;

    bool MotionsFinished() const;
    // Starts the motion now when idle, else queues it.
    void AddMotion(int a_Animation, int a_Count);
    // The same with the animation's own play count.
    void AddMotion(int a_Animation);
    // A single play starting at a random point of the motion; only while idle.
    void StartMotionAtRandomTime(int a_Animation);
    // Drops the queue and lets the current motion end at the end of its present round.
    void FinishMotions();

    CAnimationList* GetAnimationList() const { return m_List; }
    void SetPosition(const D3DVECTOR& a_Point);
    void SetOrientation(const D3DVECTOR& a_Angles);
    void SetScale(float a_Factor);

    int GetObject() const { return m_Object; }
    float GetTimer() const { return m_Timer; }
    const MotionState& GetState() const { return m_State; }
    bool IsMoved() const { return m_Moved; }
    int QueuedMotions() const { return static_cast<int>(m_Queue.size()); }

protected:
    bool CurrentFinished() const;

    CAnimationList* m_List;
    int m_Object;
    std::deque<std::pair<int, int>> m_Queue;
    MotionState m_State;
    float m_Timer = 0.0f;
    bool m_Moved = false;
};

// A track object of type "Simple Animation": plays its character's "DEFAULT" motion.
class CSimpleAnimatedObject : public CAnimCharacter {
public:
    CSimpleAnimatedObject(int a_Object, CAnimationList* a_List) : CAnimCharacter(a_Object, a_List) {}
    ~CSimpleAnimatedObject() override = default;
    void DoOnInit() override;
};

// Reads the simple animated characters of the file into the animation system.
void load_simple_animated_objects(const std::string& a_File);
void load_simple_animated_character(const std::string& a_File, const std::string& a_Character);
// The object of a type-30 track object on its main object; the name (at most 13
// characters) without its last 9 names the character. Null when refused.
CSimpleAnimatedObject* tob_add_simple_animation(int a_Object, const std::string& a_AnimName);
