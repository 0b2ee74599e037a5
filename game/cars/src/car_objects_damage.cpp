// The damage a car shows: its car objects, their states and the body frames.
#include "game/cars/car_objects_damage.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dx3d/mesh.hpp"
#include "dx3d_anim/frames.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/cars/stand_in_sound.hpp"
#include "game/cars/upgrades.hpp"
#include "game/race/config_files.hpp"
#include "physics/kit_ops.hpp"
#include "plat/clock.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

// Turns a car's damage points into what is seen of its parts. Load reads the part lines of a body,
// gives those with a model an object of their own and chains it behind the car; SetCar must have
// run before. From then on ApplyDamagePoints and Repair pass the current points to the parts of
// the current body frame, and each part moves between state 0 (intact), 1 (damaged) and 2
// (detached). Once the parts that count are all detached the body steps a frame on, and once they
// are all intact a repair steps it back. Each carried part keeps a pose relative to the car, which
// car_object_handler combines with the car's own.
constexpr const char* kObjectsSource = "car_objects_damage";
// A full turn is 4096 angle units, so 90 degrees in the settings become 1024.
constexpr float kAngleUnitsPerDegree = 4096.0f / 360.0f;
constexpr int kMaxUpgradeLevel = 4;
// The body of a part on the car holds its pose relative to the car, which the object loop
// must not copy into the 3D object as a world pose; a part that fell off is a body of its own.
constexpr int kCarriedBody = 2;
constexpr int kFreeBody = 1;

// Maps the line of a damage model to the line of the car that uses it, or to -1. All handlers
// share it; it is filled when the first part line matches and kept until
// reset_car_object_index_mapping.
std::vector<int> g_IndexMapping;

// Only reports to the assert handler. Callers that can't go on after a failed check test the
// condition again and leave by themselves.
void objects_assert(bool ok, const char* condition, int line, const std::string& message)
{
    if (!ok)
        GetAssertHandler()(condition, kObjectsSource, line, message);
}

bool used_object(int index)
{
    // The order matters: the status and the range are tested before get_used reads the slot, so -1
    // or an index past the end simply gives false.
    return index >= 0 && main_objects.status() == 1 && index < main_objects.size() && main_objects.get_used(index);
}

c_3dobject& object3d_of(int index)
{
    return d3d_get_object(main_objects[index].m_object3d);
}

// The 3D object of a car object takes its physics object's pose.
void take_physics_pose(int index)
{
    // Copies the body's matrix as it stands. For a carried part that is the pose relative to the
    // car, which car_object_handler replaces with the world pose; for a loose part it is already
    // the world pose.
    c_obj_main& o = main_objects[index];
    if (o.m_physics == nullptr)
        return;
    c_3dobject& t = object3d_of(index);
    t.world = o.m_physics->GetMatrix();
    t.position = {t.world._41, t.world._42, t.world._43};
}

// The rotation matrix of angles about x, y, z in angle units with a translation, as the 3D
// objects build theirs.
D3DMATRIX pose_matrix(const D3DVECTOR& position, const D3DVECTOR& angles)
{
    // A temporary 3D object does the work, so the angles are applied by the same update_matrix
    // that other 3D objects use.
    c_3dobject t;
    t.position = position;
    t.angles = angles;
    t.update_matrix();
    return t.world;
}

// How far the part's mesh, placed by `world`, reaches below the stage's ground under it: the
// deepest of the corners of its bounds (0 when all are above it or over no ground).
float depth_in_ground(int index, const D3DMATRIX& world)
{
    const c_obj_main& o = main_objects[index];
    if (o.m_chunk < 0 || g_road.chunk_count() == 0)
        return 0.0f;
    c_mesh& mesh = d3d_get_mesh(o.get_mesh());
    mesh.compute_bounds();
    // Starting at 0 and taking the maximum means the result is never negative, so a part can be
    // lifted by it but not pulled down. With ground at 2.0 under a corner at 1.7 the depth is 0.3.
    float depth = 0.0f;
    for (const D3DVECTOR& corner : mesh.bounds.corners) {
        D3DVECTOR p;
        d3d_transform_point(p, corner, world);
        // Set again for each corner because the search takes its address: every corner starts from
        // the part's own chunk, not from where the last search ended.
        int chunk = o.m_chunk, plane = -1, kind = -1, triangle = -1;
        if (find_plane_near_chunk(&chunk, 2, p.x, p.y, p.z, &plane, &kind, &triangle) >= 0 && kind >= 0)
            depth = std::max(depth, g_road.chunk(chunk).get_plane_height(p.x, p.y, p.z, kind, triangle) - p.y);
    }
    return depth;
}

void fill_index_mapping()
{
    const std::string damage = config_files().GetFileName(kCarDamageSettings);
    const std::string cars = config_files().GetFileName(kCarConfigurations);
    CQuorSettings modelCount("count", "Damage Models", 0, damage);
    CQuorSettings carCount("COUNT", "cars", 0, cars);
    std::vector<std::string> carModels;
    for (int c = 0; c < carCount.GetInt(); ++c) {
        CQuorSettings line(std::to_string(c), "cars", "", cars);
        std::vector<std::string> tokens;
        CString::Tokenize(line.GetString(), ",;", tokens);
        // A car line with fewer than nine tokens still adds an empty name, since the position in
        // this list is the car's index.
        carModels.push_back(tokens.size() > 8 ? tokens[8] : std::string());
    }
    for (int m = 0; m < modelCount.GetInt(); ++m) {
        CQuorSettings line(std::to_string(m), "Damage Models", "", damage);
        std::vector<std::string> args;
        CString::Tokenize(line.GetString(), ",=:", args);
        const std::string name = args.empty() ? std::string() : args[0];
        const auto it = std::find(carModels.begin(), carModels.end(), name);
        // A model without a car adds -1 instead of being left out, so that later models keep their
        // own indices.
        g_IndexMapping.push_back(it == carModels.end() ? -1 : static_cast<int>(it - carModels.begin()));
    }
}

int upgrade_level_of_car(int car)
{
    return std::clamp(get_car_upgrade_level(car), 0, kMaxUpgradeLevel);
}

} // namespace

void reset_car_object_index_mapping()
{
    // The next part line that matches in LoadForMesh fills the mapping again from the settings
    // files.
    g_IndexMapping.clear();
}

// ---- Car objects -----------------------------------------------------------------------

void CDamageableCarObject::OnRestored(int, bool)
{
}

void CDamageableCarObject::OnDamaged(int)
{
}

// Detach does not call this hook; whoever detaches a part calls it afterwards if the follow-up
// work is wanted. The base class has none.
void CDamageableCarObject::OnDetached(int)
{
}

// Has the last word on whether ParseTokens accepts a line. The base class reads no further tokens,
// so it accepts.
bool CDamageableCarObject::ReadExtraTokens(int, const std::vector<std::string>&, int)
{
    return true;
}

bool CDamageableCarObject::MatchesName(const std::string& body, const std::vector<std::string>& tokens) const
{
    return !tokens.empty() && tokens[0] == body;
}

// The line number is the settings key, and the section and default line come from the part's own
// class, so one loop can read the sections of different classes.
bool CDamageableCarObject::Parse(int line, int frame, const std::string& body)
{
    CQuorSettings s(std::to_string(line), GetSection(), GetDefaultLine(),
                    config_files().GetFileName(kCarDamageSettings));
    std::vector<std::string> tokens;
    CString::Tokenize(s.GetString(), ",;", tokens);
    return ParseTokens(line, tokens, frame, body);
}

// Tells the kind of line by its token count alone. With n extra tokens a full line has n + 14, or
// n + 15 with a group, and a brief one n + 3, or n + 4 with a group. On false the fields may be
// partly overwritten, so the caller may use the part only after true.
bool CDamageableCarObject::ParseTokens(int line, const std::vector<std::string>& tokens, int frame,
                                       const std::string& body)
{
    const int n = GetNrExtraTokens();
    const int count = static_cast<int>(tokens.size());
    const bool full = count == n + 15 || count == n + 14;
    const bool brief = count == n + 4 || count == n + 3;
    const std::string invalid =
        FormatString("%s(%d) : Car object description has invalid number of parameters.\n", kObjectsSource, __LINE__);
    if (!full && !brief) {
        objects_assert(false, "false", __LINE__, invalid);
        return false;
    }
    if (!MatchesName(body, tokens))
        return false;
    const auto num = [&](int k) { return StringToInt(tokens[static_cast<std::size_t>(k)]); };
    const auto real = [&](int k) { return StringToFloat(tokens[static_cast<std::size_t>(k)]); };
    const bool grouped = count == n + 15 || count == n + 4;
    int first = 0;
    int group = -1;
    m_Frame = frame;
    if (full) {
        const int anim = seam_find_anim_name_index(tokens[1]);
        // An animation name that isn't found falls back to model 0, not to -1, which would leave
        // the part without an object.
        m_Model = anim < 0 ? 0 : anim;
        m_Position = {real(2), real(3), real(4)};
        m_DamagedPosition = {real(5), real(6), real(7)};
        m_DamagedRotation = {real(8) * kAngleUnitsPerDegree, real(9) * kAngleUnitsPerDegree,
                             real(10) * kAngleUnitsPerDegree};
        m_DamageStateChange = num(11);
        m_DetachedStateChange = num(12);
        m_Vanishes = num(13) != 0 ? 1 : 0;
        // Groups count from 1 in the settings and from 0 here, so 3 becomes group 2 and 0 becomes
        // -1, which means no group.
        group = grouped ? num(14) - 1 : -1;
        first = grouped ? 15 : 14;
    } else {
        // A brief line describes a part without a model. It gets no object in CreateObject but
        // still goes through the states.
        m_Model = -1;
        m_Position = {};
        m_DamagedPosition = {};
        m_DamagedRotation = {};
        m_DamageStateChange = num(1);
        m_DetachedStateChange = num(2);
        m_Vanishes = 1;
        group = grouped ? num(3) - 1 : -1;
        first = grouped ? 4 : 3;
    }
    // A group outside the ten would put the object in no update at all: the line is refused.
    if (group < -1 || group >= MAX_GROUPS) {
        objects_assert(false, "( -1 <= group ) && ( group < MAX_GROUPS )", __LINE__, invalid);
        return false;
    }
    m_Group = group;
    m_State = 0;
    m_DamagedSince = 0;
    // A damage level above the highest possible value can't be passed, so the part is marked
    // fixed, and Detach and Restore then leave it alone.
    m_NeverChanges = m_DamageStateChange > MAX_DAMAGE_VALUE ? 1 : 0;
    objects_assert(GetDamageStateChange() <= GetDetachedStateChange(),
                   "( GetDamageStateChange() <= GetDetachedStateChange() )", __LINE__,
                   FormatString("%s(%d) : Damaged state level (%d) is greater than detached state level (%d).\n",
                                kObjectsSource, __LINE__, m_DamageStateChange, m_DetachedStateChange));
    return ReadExtraTokens(line, tokens, first);
}

// Leaves m_Object at -1 when the part has no model; the other methods test it with used_object
// before touching an object. Otherwise carObject must be a valid main object, as its chain is
// walked and its chunk copied.
void CDamageableCarObject::CreateObject(int carObject)
{
    m_Object = -1;
    m_NeverChanges = m_DamageStateChange > MAX_DAMAGE_VALUE ? 1 : 0;
    if (m_Model < 0)
        return;
    const int index = add_main_object(m_Position.x, m_Position.y - 1.0f, m_Position.z, 0.0f, 0.0f, 0.0f, m_Model, 0,
                                      &car_object_handler, 0, -1);
    m_Object = index;
    c_obj_main& o = main_objects[index];
    // The new part goes to the end of the car's chain, so the parts already linked keep their
    // places.
    int last = carObject;
    while (main_objects[last].m_next_part != -1)
        last = main_objects[last].m_next_part;
    main_objects[last].m_next_part = index;
    o.m_next_part = -1;
    // The owner tells car_object_handler which mode to use: a car's index means carried, -1 means
    // loose.
    o.m_owner = carObject;
    o.m_chunk = main_objects[carObject].m_chunk;
    o.m_prev_chunk = o.m_chunk;
    o.m_always_handle = 1;
    // Group 0: a part collides with every body as one of its own bit would, and the parts of
    // a race's many cars do not use up the collision bits.
    init_main_object_physics(index, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.7f, 0.2f, 0, nullptr, 0,
                             kNoCollisionGroup);
    rceng_register_physics_object(index);
    o.m_has_physics = kCarriedBody;
    object3d_of(index).matrix_mode = 2;
    take_physics_pose(index);
    if (o.m_physics != nullptr) {
        // While carried, the body's pose is relative to the car, so it must not collide as if it
        // lay in the world. Detach switches collision on after giving it a world pose.
        kit_switch_collision(*o.m_physics, false);
        // Off its car the part collides with the road, the land, the barriers and the fixed
        // track objects only (a car would press the light, thin part through the road's
        // surface, driving over it or from inside its own shape when it breaks off), no car's
        // wheels or body meet it, and the road holds it from above (a thin part whose centre
        // got below a face of no thickness was pushed on through it).
        kit_make_loose_part(*o.m_physics);
    }
    o.m_flags |= 2;
}

// Sets the pose relative to the car, with no rotation when intact. The caller must have checked
// m_Object; the world pose follows with the next car_object_handler call.
void CDamageableCarObject::PlaceRelative(bool damaged)
{
    c_obj_main& o = main_objects[m_Object];
    if (o.m_physics != nullptr) {
        if (damaged)
            o.m_physics->MoveTo(m_DamagedPosition, m_DamagedRotation);
        else
            o.m_physics->MoveTo(m_Position, D3DVECTOR{});
    }
    take_physics_pose(m_Object);
}

void CDamageableCarObject::MakeDamaged(int carObject)
{
    if (!CanChangeState())
        return;
    m_State = 1;
    // Starts the delay that UpdatePart waits out before a damaged part may detach.
    m_DamagedSince = plat::tick_count();
    if (used_object(m_Object))
        PlaceRelative(true);
    // Comes last because the hook may move the part on: an upgradeable part detaches here, so its
    // state can be 2 when this method returns.
    OnDamaged(carObject);
}

void CDamageableCarObject::Detach(int carObject)
{
    if (m_NeverChanges != 0)
        return;
    // Set before the object is tested, so a part without a model also counts as detached when the
    // body frame is to change.
    m_State = 2;
    if (!used_object(m_Object))
        return;
    c_obj_main& o = main_objects[m_Object];
    // Finds the link that points to the part and makes it skip over it: car, A, B, C becomes car,
    // A, C when B goes. The part's own link is cleared only after it has been copied.
    for (int p = carObject; p != -1; p = main_objects[p].m_next_part)
        if (main_objects[p].m_next_part == m_Object) {
            main_objects[p].m_next_part = o.m_next_part;
            break;
        }
    o.m_owner = -1;
    o.m_next_part = -1;
    write_debug_log("Car %d: its part %d breaks off\n", carObject, m_Object);
    static constexpr const char* kBreakSounds[4] = {"DAMAGE_GLASS", "DAMAGE_DOP", "DAMAGE_GLASS2", "DAMAGE_METALBAR"};
    const int source = seam_find_static_sound_source(kBreakSounds[plat::crt_rand() % 4]);
    // A source that is already playing is not started again, so parts breaking off together don't
    // restart the same sound.
    if (source >= 0 && !seam_static_sound_playing(source))
        seam_handle_object_sound_source(source, carObject, 0);
    if (m_Vanishes != 0) {
        // A vanishing part is just switched off. Its body stays in carried mode without collision,
        // which Restore can take up again.
        o.m_active = 0;
        return;
    }
    // The part leaves the car where it sat, turned as the car is, and falls from there; where
    // that is partly in the road (the car pitched or rolled into it, or pressed low in a
    // crash), it leaves the car lifted onto the road.
    const D3DMATRIX& car = object3d_of(carObject).world;
    D3DMATRIX world;
    // The arguments are in the same order as in car_object_handler, so the part starts in line
    // with how it was drawn. The damaged pose is used even if the part was still intact, as can
    // happen when its whole upgrade level is lost.
    d3d_matrix_multiply(world, car, pose_matrix(m_DamagedPosition, m_DamagedRotation));
    world._42 += depth_in_ground(m_Object, world);
    if (o.m_physics != nullptr) {
        // The body still holds its car-relative pose up to here. It has to get the world pose
        // before collision and simulation start, or it would appear near the world's origin.
        o.m_physics->MoveToMatrix({world._41, world._42, world._43}, world);
        kit_switch_collision(*o.m_physics, true);
        kit_put_into_simulation(*o.m_physics);
        o.m_has_physics = kFreeBody;
    }
    take_physics_pose(m_Object);
}

// Brings a part back to damaged or intact. A detached one is first linked to the car again and its
// body put back in carried mode; only then is it placed, since PlaceRelative writes a car-relative
// pose.
void CDamageableCarObject::Restore(int carObject, bool damaged)
{
    if (m_NeverChanges != 0)
        return;
    const bool wasDetached = m_State == 2;
    const bool hasObject = used_object(m_Object);
    if (wasDetached && hasObject) {
        c_obj_main& o = main_objects[m_Object];
        const c_obj_main& car = main_objects[carObject];
        o.m_active = IsEnabled() ? 1 : 0;
        int last = carObject;
        // Also stops at a link that already points to the part, so the part can't end up in the
        // chain twice.
        while (main_objects[last].m_next_part != -1 && main_objects[last].m_next_part != m_Object)
            last = main_objects[last].m_next_part;
        main_objects[last].m_next_part = m_Object;
        o.m_next_part = -1;
        o.m_owner = carObject;
        o.m_light_color = car.m_light_color;
        o.m_chunk = car.m_chunk;
        o.m_always_handle = 1;
        take_physics_pose(m_Object);
        if (o.m_physics != nullptr) {
            kit_switch_collision(*o.m_physics, false);
            kit_resynchronise(*o.m_physics);
            o.m_has_physics = kCarriedBody;
        }
        o.m_flags |= 2;
    }
    // Only a detached part can come back as damaged; a damaged one always becomes intact.
    m_State = wasDetached && damaged ? 1 : 0;
    if (CanChangeState() && hasObject) {
        PlaceRelative(damaged);
        if (wasDetached) {
            c_obj_main& o = main_objects[m_Object];
            object3d_of(m_Object).alpha = 3;
            o.m_flags &= ~2;
            // Clears the alpha in the top byte, so car_object_handler fades the returning part in
            // from 0 rather than showing it at once.
            o.m_light_color &= 0x00FFFFFFu;
        }
    }
    OnRestored(carObject, damaged);
}

// ---- Upgradeable car objects -------------------------------------------------------------

bool CUpgradeableCarObject::IsEnabled() const
{
    // A part needing level 2 is enabled on a car at level 2 or above and disabled at level 1, so
    // losing or gaining a level changes this for several parts at once.
    return upgrade_level_of_car(m_CarIndex) >= m_RequiredLevel;
}

bool CUpgradeableCarObject::MatchesName(const std::string& body, const std::vector<std::string>& tokens) const
{
    // The last character of the body name is dropped before comparing, so a line named "body"
    // serves both "body1" and "body2". An empty body name matches nothing.
    return !tokens.empty() && !body.empty() && tokens[0] == body.substr(0, body.size() - 1);
}

bool CUpgradeableCarObject::ReadExtraTokens(int, const std::vector<std::string>& tokens, int first)
{
    const bool inside = 0 <= first && first < static_cast<int>(tokens.size());
    objects_assert(
        inside, "( 0 <= index ) && ( index < a_Tokens.Count() )", __LINE__,
        FormatString("%s(%d) : Upgradeable car object line has no upgrade level.\n", kObjectsSource, __LINE__));
    if (!inside)
        return false;
    // The required level is the first token after the common ones, whose number ParseTokens works
    // out from the kind of line.
    m_RequiredLevel = StringToInt(tokens[static_cast<std::size_t>(first)]);
    return true;
}

// Gives back at most one level per restored part, and only if the part is still disabled and the
// car is below its maximum. Disabled parts can get here because the group pass of RepairFrame does
// not test IsEnabled.
void CUpgradeableCarObject::OnRestored(int, bool)
{
    if (!IsEnabled() && upgrade_level_of_car(m_CarIndex) < get_car_max_upgrade_level(m_CarIndex))
        raise_car_upgrade(m_CarIndex);
    m_Handler->ShowCurrentParts();
}

void CUpgradeableCarObject::OnDamaged(int carObject)
{
    if (!CanChangeState())
        return;
    // Goes from damaged to detached in one step, without the delay in UpdatePart. OnDetached has
    // to be called by hand, as Detach does not do it.
    Detach(carObject);
    OnDetached(carObject);
}

// Takes one level from the car and drops the other parts that need the same level. IsEnabled is
// tested before the level changes, so a part the car no longer has the level for costs nothing
// more.
void CUpgradeableCarObject::OnDetached(int carObject)
{
    if (!IsEnabled())
        return;
    if (upgrade_level_of_car(m_CarIndex) > 0)
        lower_car_upgrade(m_CarIndex);
    for (int k = 0; k < m_Handler->GetCarObjectCount(); ++k) {
        CDamageableCarObject& other = m_Handler->GetCarObject(k);
        // Calls Detach without OnDetached; otherwise each further part of the set could take
        // another level from the car.
        if (&other != this && other.HasUpgradeLevel(m_RequiredLevel) && other.m_State != 2)
            other.Detach(carObject);
    }
    // Comes after the level has dropped, so that only parts still enabled at the new level are
    // switched on.
    m_Handler->ShowCurrentParts();
}

// ---- The handler ---------------------------------------------------------------------------

CCarObjectHandler::~CCarObjectHandler() = default;

void CCarObjectHandler::SetCar(int carObject, int car3dObject)
{
    m_Car = carObject;
    m_Car3d = car3dObject;
}

// Also forgets the car, so SetCar has to be called again before the next Load.
void CCarObjectHandler::Clear()
{
    m_CarObject.clear();
    m_CurrentFrame = kFirstDamageFrame;
    m_Car = -1;
    m_Car3d = 0;
    m_WindowDamageLevel = kDamageNever;
    m_LightsDamageLevel = kDamageNever;
}

void CCarObjectHandler::CheckCar() const
{
    objects_assert(
        m_Car != -1, "m_CarObjectIndex != -1", __LINE__,
        FormatString("%s(%d) : Car object index is not set. Call SetCar first.\n", kObjectsSource, __LINE__));
}

// Gives 0 whenever the car's 3D object or its animation can't be read. ShowFrame then does nothing
// and the body never steps to another frame.
int CCarObjectHandler::FrameCount() const
{
    if (m_Car3d < 0 || _d3d_objects.status() != 1 || m_Car3d >= _d3d_objects.size())
        return 0;
    const c_3dobject& t = d3d_get_object(m_Car3d);
    if (t.kind != 2 || t.animation < 0 || anims3d_ptr.status() != 1 || t.animation >= anims3d_ptr.size())
        return 0;
    return anims3d_ptr[t.animation].frame_count;
}

void CCarObjectHandler::ShowFrame(int frame)
{
    if (FrameCount() > frame)
        d3d_get_object(m_Car3d).frame = frame;
}

// Both ends are included, and the range is cut off at the number of sub-objects the car has.
void CCarObjectHandler::ShowSubObjects(int first, int last, bool drawn)
{
    if (!used_object(m_Car))
        return;
    const c_obj_main& car = main_objects[m_Car];
    for (int n = first; n <= last && n < car.m_sub_count; ++n)
        d3d_get_object(car.m_sub_objects[n]).visible = drawn ? 1 : 0;
}

// A car line holds the body name, the window level, the lights level and then one mesh name per
// body frame. Returns whether a line for the body was found, even if none of its parts could be
// loaded.
bool CCarObjectHandler::Load(const std::string& body, int damageIndex)
{
    CheckCar();
    const std::string file = config_files().GetFileName(kCarDamageSettings);
    CQuorSettings count("count", "Damageable Cars", 0, file);
    CQuorSettings objectCount("count", CDamageableCarObject().GetSection(), 0, file);
    CQuorSettings upgradeCount("count", CUpgradeableCarObject().GetSection(), 0, file);
    bool matched = false;
    for (int line = 0; line < count.GetInt(); ++line) {
        CQuorSettings s(std::to_string(line), "Damageable Cars", "", file);
        std::vector<std::string> tokens;
        CString::Tokenize(s.GetString(), ",;", tokens);
        if (tokens.size() < 3) {
            objects_assert(false, "( tokens.Count() >= 3 )", __LINE__,
                           FormatString(" %s(%d) : Damageable car entry has invalid number of parameters\n",
                                        kObjectsSource, __LINE__));
            continue;
        }
        if (tokens[0] != body)
            continue;
        matched = true;
        m_WindowDamageLevel = StringToInt(tokens[1]);
        m_LightsDamageLevel = StringToInt(tokens[2]);
        for (std::size_t k = 3; k < tokens.size(); ++k) {
            // The frame follows from the position in the line: the token at index 3 belongs to
            // frame 5, the next to frame 6.
            const int frame = static_cast<int>(k) + 2;
            // Fresh prototypes for each mesh name, so no values are carried over from the parts of
            // another frame.
            CDamageableCarObject damageable;
            CUpgradeableCarObject upgradeable;
            LoadForMesh(tokens[k], frame, objectCount.GetInt(), &damageable, damageIndex);
            LoadForMesh(tokens[k], frame, upgradeCount.GetInt(), &upgradeable, damageIndex);
        }
    }
    if (m_CurrentFrame < FrameCount()) {
        ShowCurrentParts();
        ShowFrame(m_CurrentFrame);
    }
    return matched;
}

// Parses each line into the one prototype and stores a copy for each match, so a mesh can have
// several parts. Returns false only without a prototype or with a damage index outside the
// mapping; finding no matching line still gives true.
bool CCarObjectHandler::LoadForMesh(const std::string& name, int frame, int count, CDamageableCarObject* prototype,
                                    int damageIndex)
{
    objects_assert(prototype != nullptr, "a_NewObject != 0", __LINE__,
                   FormatString("%s(%d) : No prototype given.\n", kObjectsSource, __LINE__));
    if (prototype == nullptr)
        return false;
    for (int line = 0; line < count; ++line) {
        if (!prototype->Parse(line, frame, name))
            continue;
        if (g_IndexMapping.empty())
            fill_index_mapping();
        const bool inside = 0 <= damageIndex && damageIndex < static_cast<int>(g_IndexMapping.size());
        objects_assert(inside, "( (0<=a_DamageIndex) && (a_DamageIndex<m_IndexMapping.Count()) )", __LINE__,
                       FormatString("Index (%i) into m_IndexMapping out of bounds.", damageIndex));
        if (!inside)
            return false;
        const int car = g_IndexMapping[static_cast<std::size_t>(damageIndex)];
        objects_assert(0 <= car, "( 0 <= m_IndexMapping[a_DamageIndex] )", __LINE__,
                       FormatString("Couldn't find car index for damage index %d.", damageIndex));
        prototype->m_CarIndex = car;
        prototype->m_Handler = this;
        std::unique_ptr<CDamageableCarObject> copy = prototype->Clone();
        objects_assert(copy != nullptr, "copy != 0", __LINE__,
                       "CCarObjectHandler::LoadForMesh : Creation of copy failed.");
        if (copy == nullptr)
            continue;
        // Taken before the pointer is moved into the list. The part itself stays where it is, so
        // the reference remains valid.
        CDamageableCarObject& object = *copy;
        m_CarObject.push_back(std::move(copy));
        object.CreateObject(m_Car);
        if (used_object(object.m_Object))
            main_objects[object.m_Object].m_active = 0;
    }
    return true;
}

CDamageableCarObject& CCarObjectHandler::GetCarObject(int index)
{
    const bool inside = 0 <= index && index < GetCarObjectCount();
    objects_assert(inside, "( (0<=a_Index) && (a_Index<m_CarObject.Count()) )", __LINE__,
                   FormatString("Index (%i) into m_CarObject array out of bounds.", index));
    // There is no part to return a reference to, so a bad index ends in a fatal error after the
    // assert.
    if (!inside)
        fatal_error("%s(%d) : car object %d out of bounds", kObjectsSource, __LINE__, index);
    return *m_CarObject[static_cast<std::size_t>(index)];
}

// Moves a part at most one step up per call. With levels 30 and 60, 30 points leave it intact and
// 31 damage it; above 60 it detaches, but only in a later call after the delay. Going back, a
// detached part becomes damaged at 60 and intact at 30.
void CCarObjectHandler::UpdatePart(int index, int points)
{
    CDamageableCarObject& o = GetCarObject(index);
    switch (o.m_State) {
    case 0:
        if (points > o.GetDamageStateChange())
            o.MakeDamaged(m_Car);
        break;
    case 1:
        if (plat::tick_count() - o.m_DamagedSince > kDetachDelayMs && points > o.GetDetachedStateChange()) {
            if (o.CanChangeState()) {
                o.Detach(m_Car);
                o.OnDetached(m_Car);
            }
        } else if (points <= o.GetDamageStateChange()) {
            o.Restore(m_Car, false);
        }
        break;
    default:
        if (points <= o.GetDetachedStateChange())
            o.Restore(m_Car, points > o.GetDamageStateChange());
        break;
    }
}

// Lets chance decide which part of a group is hit next, at most one per group and call. With
// levels 20, 40 and 60 and 25 points, the 20 is passed; if the third part is drawn it takes the
// 20, the first gets the 60, and the third leaves the group damaged.
void CCarObjectHandler::UpdateGroups(int points)
{
    for (int g = 0; g < MAX_GROUPS; ++g) {
        int lowest = -1;
        // A part whose level is at or above the maximum is never taken as the lowest, so a group
        // of only such parts is left alone.
        int level = MAX_DAMAGE_VALUE;
        int count = 0;
        for (int k = 0; k < GetCarObjectCount(); ++k) {
            const CDamageableCarObject& o = *m_CarObject[static_cast<std::size_t>(k)];
            if (!o.BelongsToFrame(m_CurrentFrame) || o.GetGroup() != g || !o.IsEnabled())
                continue;
            ++count;
            if (o.GetDamageStateChange() < level) {
                level = o.GetDamageStateChange();
                lowest = k;
            }
        }
        if (count == 0 || level >= points || lowest < 0)
            continue;
        int pick = plat::crt_rand() % count;
        int picked = -1;
        for (int k = 0; k < GetCarObjectCount() && picked < 0; ++k) {
            const CDamageableCarObject& o = *m_CarObject[static_cast<std::size_t>(k)];
            // Tests the same conditions as the count above, so a draw from 0 to count - 1 always
            // finds a part. The countdown comes last so that only members use it up.
            if (o.BelongsToFrame(m_CurrentFrame) && o.GetGroup() == g && o.IsEnabled() && pick-- == 0)
                picked = k;
        }
        CDamageableCarObject& low = *m_CarObject[static_cast<std::size_t>(lowest)];
        CDamageableCarObject& chosen = *m_CarObject[static_cast<std::size_t>(picked)];
        // Both levels are exchanged together, which keeps each damage level with its detach level.
        std::swap(low.m_DamageStateChange, chosen.m_DamageStateChange);
        std::swap(low.m_DetachedStateChange, chosen.m_DetachedStateChange);
        chosen.LeaveGroup();
        chosen.MakeDamaged(m_Car);
    }
}

// Takes the car's total points, not those of one hit, since they are compared with fixed levels.
// Groups go first, then the parts outside groups one by one.
void CCarObjectHandler::ApplyDamagePoints(int points)
{
    CheckCar();
    UpdateGroups(points);
    for (int k = 0; k < GetCarObjectCount(); ++k) {
        const CDamageableCarObject& o = *m_CarObject[static_cast<std::size_t>(k)];
        if (o.BelongsToFrame(m_CurrentFrame) && o.GetGroup() == -1 && o.IsEnabled())
            UpdatePart(k, points);
    }
    if (used_object(m_Car)) {
        const int subs = main_objects[m_Car].m_sub_count;
        if (points > m_WindowDamageLevel && subs > kWindowSubObject)
            ShowSubObjects(kWindowSubObject, kWindowSubObject, false);
        // All four lights must exist before they are hidden as a block.
        if (points > m_LightsDamageLevel && subs > kFirstLightSubObject + 3)
            ShowSubObjects(kFirstLightSubObject, kFirstLightSubObject + 3, false);
    }
    // Stays true when no part of the frame counts, so such a frame is passed at once. Parts whose
    // level can't be reached are left out, as they would hold the body in this frame for good.
    bool allDetached = true;
    for (const auto& o : m_CarObject)
        if (o->BelongsToFrame(m_CurrentFrame) && o->CountsForFrameChange() &&
            o->GetDamageStateChange() <= MAX_DAMAGE_VALUE && o->m_State != 2)
            allDetached = false;
    // Steps one frame per call and stops at the last one: with 8 frames the highest is 7. The new
    // frame's parts take their first damage in the next call.
    if (allDetached && m_CurrentFrame < FrameCount() - 1) {
        ++m_CurrentFrame;
        write_debug_log("Car %d: its body shows damage frame %d\n", m_Car, m_CurrentFrame);
        ShowFrame(m_CurrentFrame);
        ShowCurrentParts();
    }
}

// A repair that steps the body back a frame goes on with that frame's parts, so a repair
// to 0 puts every part back on the car, whatever frame the body had reached.
void CCarObjectHandler::Repair(int points)
{
    CheckCar();
    // Ends because RepairFrame returns true only after lowering the frame, which can't go below
    // kFirstDamageFrame.
    while (RepairFrame(points)) {
    }
}

// The counterpart of ApplyDamagePoints for one frame. Returns true if the body stepped back, which
// tells Repair to go on with the parts of the earlier frame.
bool CCarObjectHandler::RepairFrame(int points)
{
    for (int g = 0; g < MAX_GROUPS; ++g)
        for (int k = 0; k < GetCarObjectCount(); ++k) {
            const CDamageableCarObject& o = *m_CarObject[static_cast<std::size_t>(k)];
            if (o.BelongsToFrame(m_CurrentFrame) && o.GetGroup() == g)
                UpdatePart(k, points);
        }
    for (int k = 0; k < GetCarObjectCount(); ++k) {
        const CDamageableCarObject& o = *m_CarObject[static_cast<std::size_t>(k)];
        if (o.BelongsToFrame(m_CurrentFrame) && o.GetGroup() == -1 && o.IsEnabled())
            UpdatePart(k, points);
    }
    if (used_object(m_Car)) {
        const int subs = main_objects[m_Car].m_sub_count;
        if (points <= m_WindowDamageLevel && subs > kWindowSubObject)
            ShowSubObjects(kWindowSubObject, kWindowSubObject, true);
        if (points <= m_LightsDamageLevel && subs > kFirstLightSubObject + 3)
            ShowSubObjects(kFirstLightSubObject, kFirstLightSubObject + 3, true);
    }
    bool allIntact = true;
    for (const auto& o : m_CarObject)
        if (o->BelongsToFrame(m_CurrentFrame) && o->CountsForFrameChange() &&
            o->GetDamageStateChange() <= MAX_DAMAGE_VALUE && o->m_State != 0)
            allIntact = false;
    if (allIntact && m_CurrentFrame >= kFirstDamageFrame + 1) {
        --m_CurrentFrame;
        ShowFrame(m_CurrentFrame);
        // Must follow the decrement, since it hides the parts of the frame after the current one,
        // which is the frame just left.
        HideNextParts();
        return true;
    }
    return false;
}

namespace {

bool shown_level(const CDamageableCarObject& o)
{
    // A part that can change state needs a damage level of at least 1 to be shown; one with level
    // 0 stays hidden.
    return (1 <= o.GetDamageStateChange() && o.GetDamageStateChange() <= MAX_DAMAGE_VALUE) || !o.CanChangeState();
}

} // namespace

// A detached part keeps its own visibility: one that vanished stays away and one that fell
// off fades out on the road, whatever the car's parts do.
void CCarObjectHandler::ShowCurrentParts()
{
    // Only switches parts on. Hiding is left to HideNextParts, SetPartsActive and the parts' own
    // changes.
    for (const auto& o : m_CarObject)
        if (o->BelongsToFrame(m_CurrentFrame) && shown_level(*o) && o->CanBeShown() && o->IsEnabled() &&
            o->m_State != 2 && used_object(o->m_Object))
            main_objects[o->m_Object].m_active = 1;
}

void CCarObjectHandler::HideNextParts()
{
    for (const auto& o : m_CarObject)
        if (o->BelongsToFrame(m_CurrentFrame + 1) && o->CountsForFrameChange() && 1 <= o->GetDamageStateChange() &&
            o->GetDamageStateChange() <= MAX_DAMAGE_VALUE && used_object(o->m_Object))
            main_objects[o->m_Object].m_active = 0;
}

// Hides or shows the current frame's parts. Hiding ignores the upgrade level, while showing needs
// the part to be enabled, so parts above the car's level don't appear when the car is shown again.
void CCarObjectHandler::SetPartsActive(int flag)
{
    CheckCar();
    for (const auto& o : m_CarObject) {
        if (!o->BelongsToFrame(m_CurrentFrame) || !shown_level(*o) || !o->CanBeShown() || o->m_State == 2 ||
            !used_object(o->m_Object))
            continue;
        if (flag == 0)
            main_objects[o->m_Object].m_active = 0;
        else if (o->IsEnabled())
            main_objects[o->m_Object].m_active = 1;
    }
}

// ---- Per frame -------------------------------------------------------------------------

int car_object_handler(int index)
{
    c_obj_main& o = main_objects[index];
    // A loose part follows its own body. Once its lights have faded out it stops colliding and is
    // switched off.
    if (o.m_owner == -1) {
        if (seam_fade_object_lights(index) == 0) {
            if (o.m_physics != nullptr)
                kit_switch_collision(*o.m_physics, false);
            o.m_active = 0;
        }
        return 1;
    }
    const int car = o.m_owner;
    std::uint32_t alpha = o.m_light_color >> 24;
    if (alpha == 255) {
        o.m_flags |= 2;
        object3d_of(index).alpha = 0;
    } else {
        // The fade grows with the frame time, so it doesn't depend on the frame rate: a frame time
        // of 0.02 adds 6, the fraction being cut off.
        alpha += static_cast<std::uint32_t>(g_timer.get_frame_time() * 333.33f);
        if (alpha > 254)
            alpha = 255;
        o.m_light_color = (o.m_light_color & 0x00FFFFFFu) | (alpha << 24);
        o.set_mesh_texture(o.m_light_color);
    }
    // Kept in step with the car because Detach starts its search for the ground from the part's
    // chunk.
    o.m_chunk = main_objects[car].m_chunk;
    if (o.m_physics != nullptr) {
        c_3dobject& t = object3d_of(index);
        // The body's relative pose is read but not changed, so no error builds up from frame to
        // frame.
        d3d_matrix_multiply(t.world, object3d_of(car).world, o.m_physics->GetMatrix());
        t.position = {t.world._41, t.world._42, t.world._43};
    }
    return 1;
}
