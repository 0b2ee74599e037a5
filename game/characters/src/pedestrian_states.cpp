/*
 * Implements the six behaviours between which CPedestrian switches. When IsDone allows it, the
 * pedestrian asks the current state for advice, a number that stands for walk (0), run (1), freeze
 * (2) or escape by wall or jump (3). Update then moves the pedestrian in Step and turns it in
 * Orient. The states meet through the pedestrian they belong to: its position, motions, area and
 * current threat. Times and distances in the Advise methods are squares, like the triggers they
 * are compared with.
 */
#include "game/characters/pedestrian_states.hpp"

#include <cmath>
#include <cstdlib>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/timer.hpp"
#include "game/race/stand_in_sound.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr float kStatePi = 3.14159265358979f;
constexpr float kMaxDistance = 3.4028235e38f;

bool state_check(bool a_Condition, const char* a_Expression, int a_Line, const std::string& a_Message = {})
{
    if (!a_Condition)
        GetAssertHandler()(a_Expression, __FILE__, a_Line, a_Message);
    return a_Condition;
}

bool states_debug()
{
    return GetDebugPedestrians().GetInt() != 0;
}

float frame_time()
{
    return g_timer.get_frame_time();
}

D3DVECTOR scaled(const D3DVECTOR& a_V, float a_S)
{
    return {a_V.x * a_S, a_V.y * a_S, a_V.z * a_S};
}

D3DVECTOR negated(const D3DVECTOR& a_V)
{
    return {-a_V.x, -a_V.y, -a_V.z};
}

// The vector divided by its three-dimensional length; zero for a zero vector.
D3DVECTOR unit3(const D3DVECTOR& a_V)
{
    const float l = std::sqrt(vec3_length_squared(a_V));
    return l > 0.0f ? vec3_divide(a_V, l) : D3DVECTOR{};
}

// The vector with y 0 divided by its horizontal length; zero for a vertical or zero vector.
D3DVECTOR unit_xz(const D3DVECTOR& a_V)
{
    const float l = point_length_xz(a_V);
    return l > 0.0f ? D3DVECTOR{a_V.x / l, 0.0f, a_V.z / l} : D3DVECTOR{};
}

// The next position a step of the velocity takes the pedestrian to.
D3DVECTOR stepped(const D3DVECTOR& a_Position, const D3DVECTOR& a_Velocity)
{
    return vec3_add(a_Position, scaled(a_Velocity, frame_time()));
}

} // namespace

// ---- the base ------------------------------------------------------------------------------

bool CPedestrianState::IsDone() const
{
    return Pedestrian().MotionsFinished();
}

void CPedestrianState::Update()
{
    Step();
    Orient();
}

// Turns the pedestrian towards a direction by at most TURN_RATE times the frame time. Angles have
// 4096 units to a full turn, and the 1024 taken off is the quarter turn between a heading and the
// object's y rotation.
void CPedestrianState::TurnTowards(const D3DVECTOR& a_Direction)
{
    const float target = WrapAngleUnits(static_cast<float>(RadToAngleUnits(heading_xz(a_Direction)) - 1024));
    const int object = Pedestrian().GetObject();
    const float current = WrapAngleUnits(d3d_get_object(main_objects[object].m_object3d).angles.y);
    if (current == target)
        return;
    // The sign of the wrapped difference picks the way to turn: from 1000 to 600 with a step of 50
    // gives 950. Once the step covers the rest, the target itself is set, so the rotation does not
    // swing past it.
    const float diff = WrapAngleUnits(current - target);
    const float step = frame_time() * TURN_RATE;
    if (step >= std::fabs(diff))
        Pedestrian().SetOrientation({0.0f, target, 0.0f});
    else
        Pedestrian().SetOrientation({0.0f, diff >= 0.0f ? current - step : current + step, 0.0f});
}

// The offset points from the car to the pedestrian, so the angle is measured from straight away
// from the car: a quarter of pi gives a diagonal escape, half of pi a sideways one.
D3DVECTOR CPedestrianState::SideVector(float a_Angle) const
{
    return unit_xz(RotateAroundY(Pedestrian().Threat().Offset(), a_Angle));
}

// Splits the ground round the car into quarters by the angle from its velocity to the pedestrian,
// and is true in two opposite ones: above -90 up to 0 degrees, and above 90 up to 180. So -30 is
// inside and 30 is not. The run and jump states choose their side by it.
bool CPedestrianState::InRegionA() const
{
    const PedestrianThreat& threat = Pedestrian().Threat();
    const float g =
        angle_between_xz(threat.CarVelocity(), vec3_subtract(Pedestrian().Position(), threat.CarPosition()));
    return (-kStatePi / 2 < g && g <= 0.0f) || (kStatePi / 2 < g && g <= kStatePi);
}

int CPedestrianState::Motion(const char* a_Name) const
{
    const CAnimationList* list = Pedestrian().GetAnimationList();
    return list != nullptr ? list->GetAnimationIndex(a_Name) : -1;
}

// A missing motion lasts 0, which puts the run or jump target on the pedestrian's own position.
float CPedestrianState::MotionDuration(int a_Motion) const
{
    const CAnimationList* list = Pedestrian().GetAnimationList();
    if (list == nullptr || a_Motion < 0 || a_Motion >= list->Count())
        return 0.0f;
    const CAnimation* animation = list->GetAnimation(a_Motion);
    return animation != nullptr ? animation->Duration() : 0.0f;
}

float CPedestrianState::Setting(const std::string& a_TypeName, const char* a_Key, float a_Default) const
{
    CQuorSettings setting(a_Key, a_TypeName, a_Default, character_file_name());
    return setting.GetFloat();
}

// ---- walk ----------------------------------------------------------------------------------

CWalkState::CWalkState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers)
    : CPedestrianState(a_Pedestrian), m_AlertTime(a_Triggers.AlertTime), m_FreezeTime(a_Triggers.FreezeTime),
      m_Target(a_Pedestrian.Position()), m_Walk(Motion("WALK")), m_WalkSpeed(Setting(a_TypeName, "WALK_SPEED", 15.0f))
{
}

void CWalkState::NewTarget()
{
    const D3DVECTOR position = Pedestrian().Position();
    for (int draw = 0; draw < MAX_TARGET_DRAWS; ++draw) {
        m_Target = Pedestrian().Area().RandomPoint();
        // A target equal to the position would give no direction to walk in, hence another draw.
        if (!point_equals(m_Target, position)) {
            m_Velocity = scaled(unit3(vec3_subtract(m_Target, position)), m_WalkSpeed);
            return;
        }
    }
    // The area offers no other point (it has no size): stand this frame, draw again next.
    m_Velocity = {};
}

void CWalkState::Enter()
{
    const D3DVECTOR position = Pedestrian().Position();
    // The target starts as the pedestrian's own position, so the first visit draws a new one. A
    // target not yet reached is kept, and entering the state again does not change the course.
    if (IsWithinCube(position, m_Target, 0.001f))
        NewTarget();
    else
        m_Velocity = scaled(unit3(vec3_subtract(m_Target, position)), m_WalkSpeed);
    Pedestrian().FinishMotions();
    Pedestrian().AddMotion(m_Walk, 1);
}

void CWalkState::Step()
{
    const D3DVECTOR position = Pedestrian().Position();
    const D3DVECTOR next = stepped(position, m_Velocity);
    // A step that would end farther from the target than it began has passed it. With the target
    // 0.1 ahead and a step of 0.5, 0.01 is less than 0.16, so a new target is drawn instead of
    // moving.
    const bool toward =
        point_length_sq_xz(vec3_subtract(position, m_Target)) >= point_length_sq_xz(vec3_subtract(next, m_Target));
    // A step into the ghost distance of the car is refused as well, and the pedestrian looks for
    // another target.
    const bool clear =
        point_length_sq_xz(vec3_subtract(next, Pedestrian().Threat().CarPosition())) >= Pedestrian().GHOST_DISTANCE();
    const bool standing = point_equals(m_Target, position);
    if (toward && clear && !standing)
        Pedestrian().SetPosition(next);
    else
        NewTarget();
    Orient();
}

void CWalkState::Orient()
{
    TurnTowards(m_Velocity);
}

int CWalkState::FreezeOrRun(const PedestrianThreat& a_Threat) const
{
    // The direction the pedestrian faces: its y rotation plus the quarter turn TurnTowards
    // takes off, as a horizontal vector of that heading.
    const float rotation = d3d_get_object(main_objects[Pedestrian().GetObject()].m_object3d).angles.y;
    const float facing = WrapAngleUnits(rotation + 1024.0f) * (2.0f * kStatePi / 4096.0f);
    const D3DVECTOR reference{-std::cos(facing), 0.0f, -std::sin(facing)};
    // The result is already an advice: 2, freeze, when the offset from the car lies within a
    // quarter turn of the reference, otherwise 1, run.
    return std::fabs(angle_between_xz(a_Threat.Offset(), reference)) <= kStatePi / 2 ? 2 : 1;
}

// A car about to arrive freezes the walker at whatever distance, so that test comes first. After
// it, time and distance must both be under their limits to cause alarm. With the default triggers
// a squared time of 400 and a distance of 50 do so: 400 lies between 219.04 and 9960.04, and 2500
// is under 14400.
int CWalkState::Advise(const PedestrianThreat& a_Threat)
{
    if (a_Threat.TimeSq() < m_FreezeTime)
        return 2;
    if (a_Threat.TimeSq() >= m_AlertTime)
        return 0;
    if (a_Threat.DistanceSq() >= Pedestrian().WALK_TO_ALERT_DISTANCE())
        return 0;
    return FreezeOrRun(a_Threat);
}

// ---- run -----------------------------------------------------------------------------------

CRunState::TDirection CRunState::ToDirection(int a_Value)
{
    if (a_Value == DIR_LEFT || a_Value == DIR_RIGHT)
        return static_cast<TDirection>(a_Value);
    GetAssertHandler()("false", __FILE__, __LINE__,
                       FormatString("Conversion from %d to CRunState::TDirection impossible", a_Value));
    return DIR_LEFT;
}

CRunState::CRunState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers)
    : CPedestrianState(a_Pedestrian), m_CalmTime(a_Triggers.CalmTime), m_FreezeTime(a_Triggers.FreezeTime),
      m_Run(Motion("RUN")), m_RunDuration(0.0f), m_RunSpeed(Setting(a_TypeName, "RUN_SPEED", 20.0f))
{
    const int m_AnimationIndex = m_Run;
    if (state_check(m_AnimationIndex >= 0, "m_AnimationIndex >= 0", __LINE__))
        m_RunDuration = MotionDuration(m_Run);
}

// The point one whole run motion would lead to: speed 20 and a duration of 1.5 give 30 units,
// diagonally away from the car. ChooseDirection tests this end point, not the path to it.
D3DVECTOR CRunState::RunTarget(TDirection a_Side) const
{
    const D3DVECTOR side = SideVector(a_Side == DIR_RIGHT ? -kStatePi / 4 : kStatePi / 4);
    return vec3_add(Pedestrian().Position(), scaled(side, m_RunSpeed * m_RunDuration));
}

// Tries the side the region prefers, then the other, and returns 2 if neither target lies in the
// area. A caller must deal with 2 before it calls ToDirection, which accepts left and right only.
int CRunState::ChooseDirection() const
{
    const PedestrianArea& area = Pedestrian().Area();
    const TDirection first = InRegionA() ? DIR_RIGHT : DIR_LEFT;
    const TDirection second = first == DIR_RIGHT ? DIR_LEFT : DIR_RIGHT;
    if (area.Contains(RunTarget(first)))
        return first;
    if (area.Contains(RunTarget(second)))
        return second;
    return 2;
}

void CRunState::Enter()
{
    Pedestrian().FinishMotions();
    Pedestrian().AddMotion(m_Run, 1);
    const PedestrianThreat& threat = Pedestrian().Threat();
    // Provisional, since CPedestrian::Advise calls SetDirection straight after entering this
    // state.
    m_Direction = angle_between_xz(threat.CarVelocity(), threat.Offset()) >= 0.0f ? DIR_RIGHT : DIR_LEFT;
}

void CRunState::SetDirection(TDirection a_Direction)
{
    m_Direction = a_Direction;
    const D3DVECTOR turned =
        RotateAroundY(Pedestrian().Threat().CarVelocity(), a_Direction == DIR_RIGHT ? -kStatePi / 4 : kStatePi / 4);
    m_Velocity = scaled(unit_xz(turned), m_RunSpeed);
}

void CRunState::Step()
{
    // Replaces the velocity from SetDirection. The offset joins the position stored at the last
    // assessment with the car's present position, so the course bends as the car moves.
    m_Velocity = scaled(SideVector(m_Direction == DIR_RIGHT ? -kStatePi / 4 : kStatePi / 4), m_RunSpeed);
    if (states_debug())
        print_text(0, 10, 60, "%s", m_Direction == DIR_RIGHT ? "DIR_RIGHT" : "DIR_LEFT");
    const D3DVECTOR next = stepped(Pedestrian().Position(), m_Velocity);
    // At the border the pedestrian stays where it is, while its motion and turning go on.
    if (Pedestrian().Area().Contains(next))
        Pedestrian().SetPosition(next);
    Orient();
}

void CRunState::Orient()
{
    TurnTowards(m_Velocity);
}

// Calming down takes both a late and a distant car, so one of the two alone keeps the pedestrian
// on guard. Otherwise it freezes when the car is about to arrive or has come within the run
// distance, and runs on while there is still room.
int CRunState::Advise(const PedestrianThreat& a_Threat)
{
    if (a_Threat.TimeSq() > m_CalmTime && a_Threat.DistanceSq() > Pedestrian().WALK_TO_ALERT_DISTANCE())
        return 0;
    if (a_Threat.TimeSq() < m_FreezeTime)
        return 2;
    if (a_Threat.DistanceSq() >= Pedestrian().RUN_TO_FROZEN_DISTANCE())
        return 1;
    return 2;
}

// ---- jump ----------------------------------------------------------------------------------

CJumpState::CJumpState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers)
    : CPedestrianState(a_Pedestrian), m_CalmTime(a_Triggers.CalmTime),
      m_JumpSpeed(Setting(a_TypeName, "JUMP_SPEED", 100.0f)),
      m_MiddleDuration(0.0f), m_Motions{Motion("JUMP_BEGIN"), Motion("JUMP_MIDDLE"), Motion("JUMP_END")}
{
    m_MiddleDuration = MotionDuration(m_Motions[1]);
    // The first letter of the type name chooses the set of sounds, and a random number one of
    // five: a draw of 7 gives 7 % 5 + 1 = 3, as in PEDM3. The choice is made once per pedestrian.
    const bool woman = !a_TypeName.empty() && (a_TypeName[0] == 'W' || a_TypeName[0] == 'w');
    m_SoundName = std::string(woman ? "PEDF" : "PEDM") + std::to_string(plat::crt_rand() % 5 + 1);
    seam_create_object_sound_source(a_Pedestrian.GetObject(), m_SoundName);
}

// Left is a negative turn here but a positive one in RunTarget. In region A the run's first
// choice, right, and the jump's left therefore both turn by a negative angle.
D3DVECTOR CJumpState::JumpTarget(CRunState::TDirection a_Side) const
{
    const D3DVECTOR side = SideVector(a_Side == CRunState::DIR_LEFT ? -kStatePi / 2 : kStatePi / 2);
    return vec3_add(Pedestrian().Position(), scaled(side, m_JumpSpeed * m_MiddleDuration));
}

// Unlike the run, a jump has no second choice: if the region's side has no room, the answer is 2
// even when the other side has some.
int CJumpState::ChooseSide() const
{
    const PedestrianArea& area = Pedestrian().Area();
    const bool left = area.Contains(JumpTarget(CRunState::DIR_LEFT));
    const bool right = area.Contains(JumpTarget(CRunState::DIR_RIGHT));
    if (!left && !right)
        return 2;
    if (InRegionA())
        return left ? CRunState::DIR_LEFT : 2;
    return right ? CRunState::DIR_RIGHT : 2;
}

// ChooseSide must not give 2 here, because ToDirection reports it; CPedestrian::Advise checks that
// beforehand. The velocity is fixed for the whole jump, unlike that of the run.
void CJumpState::Enter()
{
    m_Side = CRunState::ToDirection(ChooseSide());
    m_Velocity = scaled(SideVector(m_Side == CRunState::DIR_LEFT ? -kStatePi / 2 : kStatePi / 2), m_JumpSpeed);
    SetPhase(0);
    seam_handle_object_sound(Pedestrian().GetObject(), 0);
}

void CJumpState::SetPhase(int a_Phase)
{
    if (!state_check(a_Phase >= 0 && a_Phase <= 2, "false", __LINE__))
        return;
    Pedestrian().FinishMotions();
    m_Phase = a_Phase;
    Pedestrian().AddMotion(m_Motions[a_Phase], 1);
}

void CJumpState::Step()
{
    if (states_debug()) {
        print_text(0, 10, 60, "%s", m_Side == CRunState::DIR_LEFT ? "DIR_LEFT" : "DIR_RIGHT");
        print_text(0, 10, 80, "Speed = %3.3f",
                   static_cast<double>(std::sqrt(vec3_length_squared(Pedestrian().Threat().CarVelocity()))));
    }
    // The pedestrian changes place in phase 1 alone, which is why JumpTarget counts just the
    // middle duration. Phase 2 waits for its motion to end, and IsDone then lets new advice in.
    switch (m_Phase) {
    case 0:
        if (Pedestrian().MotionsFinished())
            SetPhase(1);
        break;
    case 1:
        if (Pedestrian().MotionsFinished()) {
            SetPhase(2);
        } else {
            const D3DVECTOR next = stepped(Pedestrian().Position(), m_Velocity);
            if (Pedestrian().Area().Contains(next))
                Pedestrian().SetPosition(next);
        }
        break;
    case 2:
        break;
    default:
        GetAssertHandler()("false", __FILE__, __LINE__, FormatString("Invalid state: %d", m_Phase));
        break;
    }
    Orient();
}

void CJumpState::Orient()
{
    if (m_Phase == 0 || m_Phase == 1)
        TurnTowards(m_Velocity);
    else if (m_Phase == 2)
        TurnTowards(negated(Pedestrian().Threat().Offset()));
}

bool CJumpState::IsDone() const
{
    // The base test would also be true when the motion of phase 0 or 1 ends, before Step starts
    // the next one, and advice could then break off the jump halfway.
    return m_Phase == 2 && Pedestrian().MotionsFinished();
}

int CJumpState::Advise(const PedestrianThreat& a_Threat)
{
    if (a_Threat.TimeSq() <= m_CalmTime)
        return 3;
    if (a_Threat.DistanceSq() <= Pedestrian().WALK_TO_ALERT_DISTANCE())
        return 3;
    return 0;
}

// ---- wall ----------------------------------------------------------------------------------

CWallState::CWallState(CPedestrian& a_Pedestrian, const std::string& a_TypeName, const PedestrianTriggers& a_Triggers)
    : CPedestrianState(a_Pedestrian), m_CalmTime(a_Triggers.CalmTime), m_Run(Motion("RUN")),
      m_FreezeWall(Motion("FREEZE_WALL")), m_RunSpeed(Setting(a_TypeName, "RUN_SPEED", 20.0f))
{
}

// Needs the pedestrian's area to be set. Walls are shifted by WALL_OFFSET at right angles to their
// direction, 1024 units being a quarter turn. Since the area's walls run the same way round its
// centre, the shifts go to the same side as seen from there.
void CWallState::InitWalls()
{
    m_Walls.clear();
    for (const Wall& wall : Pedestrian().Area().Walls()) {
        D3DVECTOR across;
        rotate_y_by_angle(&across, vec3_subtract(wall.m_End, wall.m_Start), 1024);
        Segment moved{wall.m_Start, wall.m_End};
        segment_offset(moved, scaled(unit3(across), WALL_OFFSET));
        m_Walls.push_back({moved.a, moved.b});
    }
}

bool CWallState::CanReachWall(const PedestrianThreat& a_Threat) const
{
    const D3DVECTOR position = Pedestrian().Position();
    const D3DVECTOR car = a_Threat.CarPosition();
    // Time left multiplied by running speed: a squared time of 4 gives 2 * 20 = 40 units.
    const float reach = std::sqrt(a_Threat.TimeSq()) * m_RunSpeed;
    for (const Wall& wall : m_Walls) {
        const Segment s{wall.m_Start, wall.m_End};
        const float b = distance_to_segment_xz(s, position);
        // The second test fails when the car stands straight between pedestrian and wall. With the
        // wall 10 away and the car 4 away on that line, the car is 6 from the wall, and 4 > 10 - 6
        // is false. A car 4 away to the side and 9 from the wall gives 4 > 1, and the wall counts.
        if (b <= reach && point_length_xz(vec3_subtract(position, car)) > b - distance_to_segment_xz(s, car))
            return true;
    }
    return false;
}

void CWallState::Enter()
{
    const D3DVECTOR position = Pedestrian().Position();
    const D3DVECTOR car = Pedestrian().Threat().CarPosition();
    float minDistance = kMaxDistance;
    for (const Wall& wall : m_Walls) {
        const Segment s{wall.m_Start, wall.m_End};
        const D3DVECTOR c = closest_point_on_line(s, position);
        const float d = point_length_xz(vec3_subtract(c, position));
        // Looks for the nearest wall that passes the blocking test of CanReachWall; the time left
        // is not checked again.
        if (d < minDistance && point_length_xz(vec3_subtract(position, car)) > d - distance_to_segment_xz(s, car)) {
            minDistance = d;
            m_Target = c;
            m_Velocity = scaled(unit3(vec3_subtract(c, position)), m_RunSpeed);
            rotate_y_by_angle(&m_Facing, vec3_subtract(wall.m_End, wall.m_Start), 1024);
        }
    }
    if (!state_check(minDistance < kMaxDistance, "minDistance < 3.402823466e+38F", __LINE__))
        return;
    // A pedestrian already at the wall goes straight to phase 1, so repeated advice does not make
    // it run again.
    if (minDistance >= REACHED) {
        Pedestrian().AddMotion(m_Run, 1);
        m_Phase = 0;
    } else {
        Pedestrian().AddMotion(m_FreezeWall, 1);
        Pedestrian().SetPosition(m_Target);
        m_Phase = 1;
    }
}

void CWallState::Step()
{
    switch (m_Phase) {
    case 0: {
        const D3DVECTOR next = stepped(Pedestrian().Position(), m_Velocity);
        // Arrival is noticed when the next step would leave the area, not by the distance to the
        // target, and the pedestrian is then put exactly on the target.
        if (Pedestrian().Area().Contains(next)) {
            Pedestrian().SetPosition(next);
            if (Pedestrian().MotionsFinished())
                Pedestrian().AddMotion(m_Run, 1);
        } else {
            Pedestrian().SetPosition(m_Target);
            m_Phase = 1;
            Pedestrian().AddMotion(m_FreezeWall, 1);
        }
        break;
    }
    case 1:
        if (Pedestrian().MotionsFinished())
            Pedestrian().AddMotion(m_FreezeWall, 1);
        break;
    default:
        GetAssertHandler()("false", __FILE__, __LINE__, std::string());
        break;
    }
    Orient();
}

void CWallState::Orient()
{
    if (m_Phase == 0)
        TurnTowards(vec3_subtract(m_Target, Pedestrian().Position()));
    else if (m_Phase == 1)
        TurnTowards(m_Facing);
    else
        GetAssertHandler()("false", __FILE__, __LINE__, std::string());
}

int CWallState::Advise(const PedestrianThreat& a_Threat)
{
    if (a_Threat.TimeSq() <= m_CalmTime)
        return 3;
    if (a_Threat.DistanceSq() <= Pedestrian().WALK_TO_ALERT_DISTANCE())
        return 3;
    return 0;
}

// ---- frozen --------------------------------------------------------------------------------

CFrozenState::CFrozenState(CPedestrian& a_Pedestrian, const std::string&, const PedestrianTriggers& a_Triggers)
    : CPedestrianState(a_Pedestrian), m_FreezeCar(Motion("FREEZE_CAR")), m_CalmTime(a_Triggers.CalmTime),
      m_JumpTime(a_Triggers.JumpTime)
{
}

void CFrozenState::Enter()
{
    Pedestrian().FinishMotions();
    Pedestrian().AddMotion(m_FreezeCar, 1);
}

void CFrozenState::Step()
{
    Orient();
}

void CFrozenState::Orient()
{
    // The negated offset points from the pedestrian to the car.
    TurnTowards(negated(Pedestrian().Threat().Offset()));
}

// With the default triggers and a squared time of 500, too short for calm, the distance decides:
// 50 gives 2500, not under 400, so it stays frozen, while 15 gives 225 and the answer is 3. A
// squared time under 96.04 asks for 3 at any distance.
int CFrozenState::Advise(const PedestrianThreat& a_Threat)
{
    if (a_Threat.TimeSq() > m_CalmTime && a_Threat.DistanceSq() > Pedestrian().WALK_TO_ALERT_DISTANCE())
        return 0;
    if (a_Threat.TimeSq() < m_JumpTime)
        return 3;
    if (a_Threat.DistanceSq() >= Pedestrian().FROZEN_TO_JUMP_DISTANCE())
        return 2;
    return 3;
}

// ---- ghost ---------------------------------------------------------------------------------

CGhostState::CGhostState(CPedestrian& a_Pedestrian, const std::string&, const PedestrianTriggers& a_Triggers)
    : CPedestrianState(a_Pedestrian), m_FreezeCar(Motion("FREEZE_CAR")), m_CalmTime(a_Triggers.CalmTime),
      m_JumpTime(a_Triggers.JumpTime)
{
}

void CGhostState::Enter()
{
    Pedestrian().FinishMotions();
    Pedestrian().AddMotion(m_FreezeCar, 1);
}

void CGhostState::Step()
{
    state_check(Pedestrian().GHOST_DISTANCE() > 0.0f, "Pedestrian().GHOST_DISTANCE() > 0", __LINE__);
    if (Pedestrian().Threat().DistanceSq() >= Pedestrian().GHOST_DISTANCE()) {
        Pedestrian().SetVisible(1);
    } else {
        // Flickers with the clock rather than the frame count, so the frame rate does not set the
        // pace: time 1.0 gives tick 32, shown, and 1.04 gives 33, hidden.
        const auto tick = static_cast<long long>(g_timer.get_time() * 32.0f);
        Pedestrian().SetVisible(tick % 2 == 0 ? 1 : 0);
    }
    Orient();
}

void CGhostState::Orient()
{
    TurnTowards(negated(Pedestrian().Threat().Offset()));
}

void CGhostState::Exit()
{
    // The last Step may have hidden the pedestrian, and without this it would stay hidden in the
    // next state.
    Pedestrian().SetVisible(1);
}

// Asked once the car is outside the ghost distance, because CPedestrian::Advise tests that first
// and otherwise enters this state again. An unhurried car leads to freezing, a close arrival to
// wall or jump.
int CGhostState::Advise(const PedestrianThreat& a_Threat)
{
    if (a_Threat.TimeSq() > m_CalmTime && a_Threat.DistanceSq() > Pedestrian().WALK_TO_ALERT_DISTANCE())
        return 0;
    if (a_Threat.TimeSq() > m_JumpTime)
        return 2;
    return 3;
}
