/*
 * Runs the pedestrians of a race: it judges which car threatens a pedestrian and switches the
 * pedestrian between its behaviour states. PedestrianThreat pairs a pedestrian position with a car
 * and works out how soon that car arrives. On a frame call, CPedestrian picks the worst threat and
 * turns the state's advice into a new state if the current one is done, then updates the state and
 * the animation. DoOnInit must run once the cars and areas exist, since it gives the pedestrian
 * its area, its walls and a first threat. Live pedestrians register themselves in a shared list
 * that find_pedestrian searches.
 */
#include "game/characters/pedestrian.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "game/ai/ai_common.hpp"
#include "game/characters/pedestrian_states.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_ai.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"

namespace {

constexpr float kHalfPi = 1.57079632679f;

// The pedestrians alive, for find_pedestrian.
std::vector<CPedestrian*>& live_pedestrians()
{
    static std::vector<CPedestrian*> list;
    return list;
}

bool pedestrian_check(bool a_Condition, const char* a_Expression, int a_Line, const std::string& a_Message = {})
{
    if (!a_Condition)
        GetAssertHandler()(a_Expression, __FILE__, a_Line, a_Message);
    return a_Condition;
}

bool pedestrian_object_exists(int a_Object)
{
    return a_Object >= 0 && main_objects.status() != 0 && a_Object < main_objects.size() &&
           main_objects.get_used(a_Object);
}

float dot3(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The x extent of the object's current mesh.
float mesh_width(int a_Object)
{
    // Without a mesh the width is 0, and UpdateTime then counts the car as a threat only if its
    // path runs exactly through the pedestrian.
    const int mesh = main_objects[a_Object].get_mesh();
    if (mesh < 0)
        return 0.0f;
    c_mesh& m = d3d_get_mesh(mesh);
    if (m.bounds.computed == 0)
        m.compute_bounds();
    float lo = m.bounds.corners[0].x, hi = lo;
    for (const D3DVECTOR& c : m.bounds.corners) {
        lo = std::fmin(lo, c.x);
        hi = std::fmax(hi, c.x);
    }
    return hi - lo;
}

} // namespace

// ---- PedestrianThreat ----------------------------------------------------------------------

PedestrianThreat::PedestrianThreat(int a_Object) : m_Object(a_Object)
{
    pedestrian_check(m_Object != -1, "m_Object != -1", __LINE__);
}

void PedestrianThreat::Set(const D3DVECTOR& a_Position, int a_Object)
{
    pedestrian_check(a_Object != -1, "m_Object != -1", __LINE__);
    m_Object = a_Object;
    m_Position = a_Position;
    // Comes last because it reads the object and position just stored.
    UpdateTime();
}

bool PedestrianThreat::HasCar() const
{
    return pedestrian_object_exists(m_Object) && main_objects[m_Object].m_object3d >= 0;
}

D3DVECTOR PedestrianThreat::CarPosition() const
{
    return HasCar() ? d3d_get_object(main_objects[m_Object].m_object3d).position : D3DVECTOR{};
}

D3DVECTOR PedestrianThreat::CarVelocity() const
{
    if (!HasCar())
        return {};
    D3DVECTOR world;
    d3d_rotate_vector(world, main_objects[m_Object].m_velocity,
                      d3d_get_object(main_objects[m_Object].m_object3d).world);
    return point_times_ten(world);
}

D3DVECTOR PedestrianThreat::Offset() const
{
    return vec3_subtract(m_Position, CarPosition());
}

float PedestrianThreat::DistanceSq() const
{
    return point_length_sq_xz(vec3_subtract(m_Position, CarPosition()));
}

// Stores the square of the time the car needs to cover its distance from the pedestrian, or NEVER
// if it stands, moves away or passes wide. Example: a car at the origin with velocity (0, 0, 20)
// and a mesh 2 wide, and a pedestrian at (3, 0, 40). The nearest point of the path is (0, 0, 40),
// 3 away and within 3 * 2 = 6, so the result is 1609 / 400, about 4, for a time of about 2.
void PedestrianThreat::UpdateTime()
{
    m_Time = NEVER;
    if (!HasCar())
        return;
    const D3DVECTOR v = CarVelocity();
    // A standing car has no direction, and the divisions by its speed below need a value above
    // zero.
    if (!(point_length_sq_xz(v) > 0.0f))
        return;
    const D3DVECTOR car = CarPosition();
    const D3DVECTOR d = vec3_subtract(m_Position, car);
    if (std::fabs(angle_between_xz(v, d)) > kHalfPi)
        return; // the car moves away
    const D3DVECTOR n = vec3_divide(v, std::sqrt(vec3_length_squared(v)));
    const float s = dot3(d, n);
    const D3DVECTOR nearest{car.x + s * n.x, car.y + s * n.y, car.z + s * n.z};
    const float w = 3.0f * mesh_width(m_Object);
    if (point_length_sq_xz(vec3_subtract(nearest, m_Position)) > w * w)
        return; // it passes at a safe distance
    m_Time = point_length_sq_xz(d) / point_length_sq_xz(v);
}

// ---- CPedestrian ---------------------------------------------------------------------------

CPedestrian::CPedestrian(int a_Object, CAnimationList* a_List, const std::string& a_TypeName)
    : CAnimCharacter(a_Object, a_List), m_TypeName(a_TypeName)
{
    // The player's car may not exist yet while the stage loads; DoOnInit assesses it then.
    m_Threat = PedestrianThreat();
    if (pedestrian_object_exists(g_PlayerObject))
        m_Threat.Set(Position(), g_PlayerObject);
    if (m_List != nullptr)
        StartMotionAtRandomTime(m_List->GetAnimationIndex("WALK"));
    const PedestrianTriggers triggers = get_pedestrian_triggers(a_TypeName);
    m_AlertDistance = triggers.AlertDistance;
    m_RunDistance = triggers.RunDistance;
    m_JumpDistance = triggers.JumpDistance;
    m_GhostDistance = triggers.GhostDistance;
    // The states look up their motions in the animation list while they are built, and the walk
    // state reads the position, so the base class must hold the list and the object by now. The
    // pedestrian owns the six states and deletes them in its destructor.
    m_WalkState = new CWalkState(*this, a_TypeName, triggers);
    m_RunState = new CRunState(*this, a_TypeName, triggers);
    m_JumpState = new CJumpState(*this, a_TypeName, triggers);
    m_WallState = new CWallState(*this, a_TypeName, triggers);
    m_FrozenState = new CFrozenState(*this, a_TypeName, triggers);
    m_GhostState = new CGhostState(*this, a_TypeName, triggers);
    CQuorSettings scale("SCALE", a_TypeName, 1.0f, character_file_name());
    SetScale(scale.GetFloat());
    if (m_Object >= 0)
        d3d_get_object(main_objects[m_Object].m_object3d).alpha = 0;
    live_pedestrians().push_back(this);
}

CPedestrian::~CPedestrian()
{
    delete m_WalkState;
    delete m_RunState;
    delete m_JumpState;
    delete m_WallState;
    delete m_FrozenState;
    delete m_GhostState;
    m_Area.ClearWalls();
    // Otherwise find_pedestrian would go on reading the deleted object.
    auto& live = live_pedestrians();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

D3DVECTOR CPedestrian::Position() const
{
    return d3d_get_object(main_objects[m_Object].m_object3d).position;
}

void CPedestrian::SetVisible(int a_Flag)
{
    main_objects[m_Object].m_drawn = a_Flag != 0 ? 1 : 0;
}

CPedestrianState& CPedestrian::GetState() const
{
    switch (m_CurrentState) {
    case PS_WALK:
        return *m_WalkState;
    case PS_RUN:
        return *m_RunState;
    case PS_JUMP:
        return *m_JumpState;
    case PS_WALL:
        return *m_WallState;
    case PS_FROZEN:
        return *m_FrozenState;
    case PS_GHOST:
        return *m_GhostState;
    default:
        break;
    }
    GetAssertHandler()("false", __FILE__, __LINE__, FormatString("Invalid state %d", m_CurrentState));
    return *m_WalkState;
}

// Exit runs on the old state and Enter on the new one, so m_CurrentState changes between them.
// Setting the current state again runs both as well, as happens when Advise repeats its answer, so
// an Enter must cope with a behaviour already under way.
void CPedestrian::SetState(int a_State)
{
    GetState().Exit();
    m_CurrentState = a_State;
    GetState().Enter();
}

CRunState& CPedestrian::RunState() const
{
    return *m_RunState;
}

CJumpState& CPedestrian::JumpState() const
{
    return *m_JumpState;
}

CWallState& CPedestrian::WallState() const
{
    return *m_WallState;
}

CWalkState& CPedestrian::WalkState() const
{
    return *m_WalkState;
}

void CPedestrian::DoOnInit()
{
    c_obj_box box;
    get_main_object_box(m_Object, &box);
    const int id = CAreaList::Instance().FindArea(box);
    if (!pedestrian_check(id != CAreaList::INVALIDAREA, "id != CAreaList::INVALIDAREA", __LINE__,
                          "Pedestrian not inside any area!"))
        return;
    // This is a copy of the area. InitWalls reads its walls from m_Area and so has to come after
    // it.
    m_Area = CAreaList::Instance().GetArea(id);
    WallState().InitWalls();
    // Every car exists now: the first assessment of the player's car.
    m_Threat.Set(Position(), g_PlayerObject);
    if (GetDebugPedestrians().GetInt() != 0)
        PrintDebug();
    if (GetState().IsDone()) {
        UpdateThreat();
        Advise(m_Threat);
    }
}

void CPedestrian::DoOnFrameCall()
{
    if (!pedestrian_object_exists(g_PlayerObject))
        return;
    // Beyond the visible range neither the state nor the base class gets its frame call. With 20
    // visible chunks, a difference of -21 becomes 21 and ends the call.
    const int d = signed_chunk_difference(main_objects[g_PlayerObject].m_chunk, main_objects[m_Object].m_chunk);
    if (std::abs(d) > g_RaceInfo.visible_chunks)
        return;
    if (GetDebugPedestrians().GetInt() != 0)
        PrintDebug();
    // Advice is taken when the state says it is done, not in the middle of a motion; the Update
    // below runs either way.
    if (GetState().IsDone()) {
        UpdateThreat();
        Advise(m_Threat);
    }
    GetState().Update();
    CAnimCharacter::DoOnFrameCall();
}

// Starts from the player's car and lets a racer's car replace the choice so far if it is nearer or
// would arrive sooner. Either is enough: a racer 50 away replaces the player's car 80 away even if
// the player arrives first. As the two tests can disagree, the result can depend on the order of
// the racers.
void CPedestrian::UpdateThreat()
{
    PedestrianThreat candidate;
    candidate.Set(Position(), g_PlayerObject);
    m_Threat = candidate;
    const int opponents = get_nr_opponents();
    for (int i = 0; i < opponents; ++i) {
        const int car = seam_get_racer_object(i);
        if (!pedestrian_object_exists(car))
            continue; // a racer without a car in this race
        candidate.Set(Position(), car);
        const float c = point_length_sq_xz(vec3_subtract(candidate.Position(), candidate.CarPosition()));
        const float m = point_length_sq_xz(vec3_subtract(m_Threat.Position(), m_Threat.CarPosition()));
        if (c < m || m_Threat.TimeSq() > candidate.TimeSq())
            m_Threat = candidate;
    }
}

// Two rules come before the state's own advice: a car inside the ghost distance, and a car that
// hardly moves, meaning a squared speed within about 0.1 of zero. Otherwise the state answers with
// a number: 0 to walk, 1 to run, 2 or 4 to freeze, 3 to get away to a wall or by a jump. Distances
// are compared as squares.
void CPedestrian::Advise(const PedestrianThreat& a_Threat)
{
    if (a_Threat.DistanceSq() < GHOST_DISTANCE()) {
        SetState(PS_GHOST);
        return;
    }
    if (nearly_equal(point_length_sq_xz(a_Threat.CarVelocity()), 0.0f, 0.1f)) {
        SetState(PS_WALK);
        return;
    }
    const int advice = GetState().Advise(a_Threat);
    switch (advice) {
    case 0:
        SetState(PS_WALK);
        break;
    case 1: {
        const int d = RunState().ChooseDirection();
        if (d == 2) {
            SetState(PS_FROZEN);
        } else {
            // Enter picks a direction of its own, so the one ChooseDirection checked against the
            // area must be set afterwards.
            SetState(PS_RUN);
            RunState().SetDirection(CRunState::ToDirection(d));
        }
        break;
    }
    case 2:
    case 4:
        SetState(PS_FROZEN);
        break;
    case 3:
        // A reachable wall is preferred to a jump. ChooseSide is asked before the jump state is
        // entered because CJumpState::Enter converts the answer to a direction, and 2, no room,
        // would fail there.
        if (WallState().CanReachWall(a_Threat))
            SetState(PS_WALL);
        else if (JumpState().ChooseSide() == 2)
            SetState(PS_FROZEN);
        else
            SetState(PS_JUMP);
        break;
    default:
        GetAssertHandler()("false", __FILE__, __LINE__, FormatString("Invalid state advice %d!", advice));
        break;
    }
}

void CPedestrian::PrintDebug() const
{
    const D3DVECTOR p = m_Threat.CarPosition();
    const D3DVECTOR v = m_Threat.CarVelocity();
    print_text(0, 10, 20, "State == %s", pedestrian_state_name(m_CurrentState));
    print_text(0, 10, 40, "Threat position = %+05.1f %+05.1f %+05.1f", static_cast<double>(p.x),
               static_cast<double>(p.y), static_cast<double>(p.z));
    print_text(0, 10, 60, "          speed = %+05.1f %+05.1f %+05.1f", static_cast<double>(v.x),
               static_cast<double>(v.y), static_cast<double>(v.z));
    print_text(0, 10, 80, "       distance = %+05.1f", static_cast<double>(std::sqrt(m_Threat.DistanceSq())));
    print_text(0, 10, 100, "           time = %+05.1f", static_cast<double>(std::sqrt(m_Threat.TimeSq())));
}

// ---- add_pedestrian ------------------------------------------------------------------------

CPedestrian* add_pedestrian(int a_Object, const std::string& a_Name)
{
    c_obj_main& object = main_objects[a_Object];
    // With pedestrians switched off the object remains but is not drawn, and the caller gets null.
    if (pedestrians_enabled == 0) {
        object.m_drawn = 0;
        return nullptr;
    }
    object.m_flags |= 2; // lit by the road under it
    constexpr std::size_t kSuffix = 9;
    // Cutting the last nine characters leaves the type: a name of 14 keeps its first 5, and a name
    // shorter than nine is used whole. The type must be a loaded character, and it also names the
    // settings section and the triggers.
    const std::string type = a_Name.size() >= kSuffix ? a_Name.substr(0, a_Name.size() - kSuffix) : a_Name;
    CAnimationList* list = CAnimationSystem::Instance().GetCharacter(type);
    if (list == nullptr)
        return nullptr;
    auto* pedestrian = new CPedestrian(a_Object, list, type);
    pedestrian_check(pedestrian != nullptr, "pedestrian != 0", __LINE__);
    return pedestrian;
}

CPedestrian* find_pedestrian(int a_Object)
{
    for (CPedestrian* p : live_pedestrians())
        if (p->GetObject() == a_Object)
            return p;
    return nullptr;
}
