#pragma once
// The six states of a pedestrian. The pedestrian calls Enter when a state becomes current,
// Exit when it stops being current, Update (Step, then Orient) every frame, and asks
// Advise for the next state whenever IsDone. Advice: 0 walk, 1 run (or freeze without a
// free run target), 2 freeze, 3 wall or jump (or freeze without a free jump target),
// 4 freeze.
#include <string>
#include <vector>

#include "game/characters/pedestrian.hpp"

class CPedestrianState {
public:
    explicit CPedestrianState(CPedestrian& a_Pedestrian) : m_Pedestrian(a_Pedestrian) {}
    virtual ~CPedestrianState() = default;
    CPedestrianState(const CPedestrianState&) = delete;
    CPedestrianState& operator=(const CPedestrianState&) = delete;

    virtual void Orient() = 0;
    virtual void Step() = 0;
    virtual void Enter() = 0;
    virtual void Exit() {}
    virtual bool IsDone() const;
    virtual int Advise(const PedestrianThreat& a_Threat) = 0;

    void Update();
    // Turns the pedestrian towards the horizontal direction at 8192 angle units a second;
    // the last step closes the difference exactly.
    void TurnTowards(const D3DVECTOR& a_Direction);

    // The turn rate in angle units a second.
    static constexpr float TURN_RATE = 8192.0f;

protected:
    CPedestrian& Pedestrian() const { return m_Pedestrian; }
    // The horizontal unit vector of the threat's offset turned by the angle (radians);
    // zero when the car stands on the pedestrian.
    D3DVECTOR SideVector(float a_Angle) const;
    // Whether the car's heading and the pedestrian's bearing from it lie in the region
    // where the car passes on the pedestrian's right.
    bool InRegionA() const;
    // The motion index of a name in the pedestrian's list (-1 when it has none).
    int Motion(const char* a_Name) const;
    // The duration of a motion; 0 for a motion the character lacks.
    float MotionDuration(int a_Motion) const;
    // A float key of the character's section in the stage's character file.
    float Setting(const std::string& a_TypeName, const char* a_Key, float a_Default) const;

private:
    CPedestrian& m_Pedestrian;
};

class CWalkState : public CPedestrianState {
public:
    // Random draws of a new walk target before the pedestrian stands for a frame.
    static constexpr int MAX_TARGET_DRAWS = 100;

    CWalkState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers);
    void Orient() override;
    void Step() override;
    void Enter() override;
    int Advise(const PedestrianThreat& a_Threat) override;

    const D3DVECTOR& Target() const { return m_Target; }
    const D3DVECTOR& Velocity() const { return m_Velocity; }
    // 2 when the car comes from behind the pedestrian (the offset within a quarter turn of
    // the direction it faces), else 1.
    int FreezeOrRun(const PedestrianThreat& a_Threat) const;

private:
    // A new random target that differs from the position, and the velocity towards it;
    // after MAX_TARGET_DRAWS equal draws the pedestrian stands (velocity 0).
    void NewTarget();

    float m_AlertTime;
    float m_FreezeTime;
    D3DVECTOR m_Target;
    int m_Walk;
    float m_WalkSpeed;
    D3DVECTOR m_Velocity;
};

class CRunState : public CPedestrianState {
public:
    enum TDirection { DIR_LEFT = 0, DIR_RIGHT = 1 };
    // The direction of 0 or 1; any other number fails its assertion and gives DIR_LEFT.
    static TDirection ToDirection(int a_Value);

    CRunState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers);
    void Orient() override;
    void Step() override;
    void Enter() override;
    int Advise(const PedestrianThreat& a_Threat) override;

    // DIR_LEFT or DIR_RIGHT whose run target lies in the area, else 2.
    int ChooseDirection() const;
    void SetDirection(TDirection a_Direction);
    D3DVECTOR RunTarget(TDirection a_Side) const;

    TDirection Direction() const { return m_Direction; }
    const D3DVECTOR& Velocity() const { return m_Velocity; }
    float Speed() const { return m_RunSpeed; }

private:
    float m_CalmTime;
    float m_FreezeTime;
    int m_Run;
    float m_RunDuration;
    float m_RunSpeed;
    TDirection m_Direction = DIR_LEFT;
    D3DVECTOR m_Velocity;
};

class CJumpState : public CPedestrianState {
public:
    CJumpState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers);
    void Orient() override;
    void Step() override;
    void Enter() override;
    bool IsDone() const override;
    int Advise(const PedestrianThreat& a_Threat) override;

    // The preferred side when its jump target lies in the area, else 2.
    int ChooseSide() const;
    D3DVECTOR JumpTarget(CRunState::TDirection a_Side) const;
    void SetPhase(int a_Phase);

    int Phase() const { return m_Phase; }
    CRunState::TDirection Side() const { return m_Side; }
    const std::string& SoundName() const { return m_SoundName; }

private:
    float m_CalmTime;
    float m_JumpSpeed;
    float m_MiddleDuration;
    int m_Motions[3];
    int m_Phase = 0;
    CRunState::TDirection m_Side = CRunState::DIR_LEFT;
    D3DVECTOR m_Velocity;
    std::string m_SoundName;
};

class CWallState : public CPedestrianState {
public:
    // How far the walls the pedestrian runs to lie off the area's walls.
    static constexpr float WALL_OFFSET = 2.0f;
    // A wall nearer than this is reached at once.
    static constexpr float REACHED = 1.0f;

    CWallState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers);
    void Orient() override;
    void Step() override;
    void Enter() override;
    int Advise(const PedestrianThreat& a_Threat) override;

    void InitWalls();
    bool CanReachWall(const PedestrianThreat& a_Threat) const;

    int Phase() const { return m_Phase; }
    const D3DVECTOR& Target() const { return m_Target; }
    const std::vector<Wall>& Walls() const { return m_Walls; }

private:
    float m_CalmTime;
    int m_Phase = 0;
    int m_Run;
    int m_FreezeWall;
    float m_RunSpeed;
    D3DVECTOR m_Facing;
    D3DVECTOR m_Velocity;
    D3DVECTOR m_Target;
    std::vector<Wall> m_Walls;
};

class CFrozenState : public CPedestrianState {
public:
    CFrozenState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers);
    void Orient() override;
    void Step() override;
    void Enter() override;
    int Advise(const PedestrianThreat& a_Threat) override;

private:
    int m_FreezeCar;
    float m_CalmTime;
    float m_JumpTime;
};

class CGhostState : public CPedestrianState {
public:
    CGhostState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers);
    void Orient() override;
    void Step() override;
    void Enter() override;
    void Exit() override;
    int Advise(const PedestrianThreat& a_Threat) override;

private:
    int m_FreezeCar;
    float m_CalmTime;
    float m_JumpTime;
};
