/*
 * Creates parts that ride on cars and lets them break off, fall and bounce. ReadTypes fills a
 * table of part types from the car file; AddCarParts finds a car's line there and makes a main
 * object per listed type, with a record in m_Parts under that object's index. The handlers look
 * the record up by index and either copy the parent's placement plus an offset or, once the part
 * is loose, move it under gravity. ReadTypes has to run before AddCarParts, and a parent of -1
 * marks a loose part.
 */
#include "game/cars/connected_parts.hpp"
#include "game/cars/connected_parts_ini.hpp"

#include <memory>
#include <vector>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "game/cars/anim_main.hpp"
#include "game/cars/car_damage.hpp"
#include "game/cars/car_objects.hpp"
#include "game/race/config_files.hpp"
#include "game/race/stand_in_cars.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

constexpr const char* kPartsSource = "connected_parts.cpp";
constexpr const char* kTypesSection = "Connected Object Types";
constexpr const char* kAssignmentsSection = "Connected Object Assignments";
// Change of vertical speed per second; negative is down.
constexpr float kPartGravity = -100.0f;
// Within this height above the ground a loose part's motion values fade.
constexpr float kGroundMargin = 5.0f;

// Made on first use by Instance() and dropped by free_connected_object_manager().
std::unique_ptr<CConnectedObjectTypeManager> g_ConnectedObjects;

void part_assert(bool condition, const char* text, int line, const std::string& message)
{
    if (!condition)
        GetAssertHandler()(text, kPartsSource, line, message);
}

std::string car_file()
{
    return config_files().GetFileName(kCarConfigurations);
}

// A section without a Count entry counts as 0, the default passed here.
int section_count(const std::string& section)
{
    CQuorSettings count("Count", section, 0, car_file());
    return count.GetInt();
}

// v turned by the rotation of m (row vectors, as the 3D layer's matrices are).
D3DVECTOR turned_by(const D3DMATRIX& m, const D3DVECTOR& v)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

c_3dobject& object3d(int index)
{
    return d3d_get_object(main_objects[index].m_object3d);
}

// Copies the parent's matrix and shifts it by the offset turned into the car's axes. For an
// unscaled car at (100, 0, 50) turned half round y, the offset (1, 2, -5) becomes (-1, 2, 5) and
// the part sits at (99, 2, 55).
void follow(int index, const connected_part& part)
{
    c_obj_main& o = main_objects[index];
    o.m_chunk = main_objects[part.parent].m_chunk;
    const D3DMATRIX& car = object3d(part.parent).world;
    const D3DVECTOR d = turned_by(car, part.offset);
    c_3dobject& t = object3d(index);
    t.world = car;
    t.world._41 += d.x;
    t.world._42 += d.y;
    t.world._43 += d.z;
}

// Releases the part at its current place. follow() writes only the matrix, so the position has to
// be set here for fall() to start from.
void break_off(int index, connected_part& part)
{
    const int car = part.parent;
    const D3DMATRIX& m = object3d(car).world;
    const D3DVECTOR d = turned_by(m, part.offset);
    c_3dobject& t = object3d(index);
    t.position = {m._41 + d.x, m._42 + d.y, m._43 + d.z};
    const D3DVECTOR& v = main_objects[car].m_velocity; // in the car's own axes
    part.velocity = {v.x * 5.0f, 0.0f, v.z * 0.5f};
    part.parent = -1;
}

// A broken-off part falls and bounces off the ground under it; it moves only vertically
// (its horizontal velocity is kept and damped at each bounce).
void fall(int index, connected_part& part)
{
    const float t = g_timer.get_frame_time();
    c_obj_main& o = main_objects[index];
    c_3dobject& obj = object3d(index);
    // Speed changes before position: from rest with t = 0.1, the velocity becomes -10 and the part
    // drops by 1.
    part.velocity.y += kPartGravity * t;
    obj.position.y += t * part.velocity.y;
    if (g_road.chunk_count() > 0) {
        // The search starts from the part's last chunk, or from 0 when that number is out of
        // range.
        const int start = o.m_chunk >= 0 && o.m_chunk < g_road.chunk_count() ? o.m_chunk : 0;
        o.m_chunk = g_road.find_chunk(start, obj.position.x, obj.position.y, obj.position.z);
        int chunk = o.m_chunk, plane = -1, kind = -1, triangle = -1;
        // The search gets a copy of the chunk number and may change it to the chunk that holds the
        // plane. When no plane is found, the ground test is skipped for this call.
        if (find_plane_near_chunk(&chunk, 2, obj.position.x, obj.position.y, obj.position.z, &plane, &kind,
                                  &triangle) >= 0) {
            const float ground =
                g_road.chunk(chunk).get_plane_height(obj.position.x, obj.position.y, obj.position.z, kind, triangle);
            if (ground + kGroundMargin >= obj.position.y) {
                // Near the ground each value shrinks by the share t: with t = 0.1, 1 becomes 0.9
                // and then 0.81. Higher up they are reset to 1.
                for (float& m : part.motion)
                    m -= t * m;
            } else {
                part.motion = {1.0f, 1.0f, 1.0f};
            }
            // A part below the ground is put back on it and sent up at half speed: -20 becomes 10.
            if (ground > obj.position.y) {
                obj.position.y = ground;
                part.velocity.y *= -0.5f;
                part.velocity.x *= 0.7f;
                part.velocity.z *= 0.7f;
            }
        }
    }
    // Only the translation is written, so the part keeps the orientation it broke off with.
    obj.world._41 = obj.position.x;
    obj.world._42 = obj.position.y;
    obj.world._43 = obj.position.z;
}

} // namespace

// After the manager has been freed, the next call makes a new one, so the types must be read
// again.
CConnectedObjectTypeManager& CConnectedObjectTypeManager::Instance()
{
    if (!g_ConnectedObjects) {
        g_ConnectedObjects = std::make_unique<CConnectedObjectTypeManager>();
        if (!g_ConnectedObjects)
            fatal_error("(%s):%d Could not create a connected object type manager", kPartsSource, __LINE__);
    }
    return *g_ConnectedObjects;
}

CConnectedObjectTypeManager& connected_objects()
{
    return CConnectedObjectTypeManager::Instance();
}

bool CConnectedObjectTypeManager::ReadTypes()
{
    int count = section_count(kTypesSection);
    part_assert(count <= MAX_CONNECTED_OBJECT_TYPES, "( nrTypes <= MAX_CONNECTED_OBJECT_TYPES )", __LINE__,
                FormatString("(%s):%d Too many (%d) connected object types specified, max is %d", kPartsSource,
                             __LINE__, count, MAX_CONNECTED_OBJECT_TYPES));
    // The count is cut even after the assert, because the handler may return and the loop indexes
    // m_Types with it.
    count = count > MAX_CONNECTED_OBJECT_TYPES ? MAX_CONNECTED_OBJECT_TYPES : count;
    const std::vector<std::vector<std::string>> lines = read_connected_part_lines(car_file(), kTypesSection, count);
    for (int i = 0; i < count; ++i) {
        const std::vector<std::string>& tokens = lines[static_cast<std::size_t>(i)];
        const bool complete = static_cast<int>(tokens.size()) == NR_LINE_ARGUMENTS;
        part_assert(complete, "( tokens.Count() == NR_LINE_ARGUMENTS )", __LINE__,
                    FormatString("(%s):%d Illegal description of connected object types in %s", kPartsSource, __LINE__,
                                 car_file().c_str()));
        // A malformed line leaves its entry as it was, and the numbers of the other types do not
        // shift.
        if (!complete)
            continue;
        connected_object_type& t = m_Types[static_cast<std::size_t>(i)];
        t.name = tokens[0];
        const int model = seam_find_anim_name_index(t.name);
        // An unknown name falls back to model 0 rather than -1, so CreateConnectedObject still
        // makes the part.
        t.model = model < 0 ? 0 : model;
        t.offset = {StringToFloat(tokens[1]), StringToFloat(tokens[2]), StringToFloat(tokens[3])};
        t.break_threshold = StringToInt(tokens[4]);
    }
    return true;
}

// A line holds a car name and then type numbers: van,0,3 gives the car named van one part each of
// types 0 and 3. Names are compared exactly, and only the first matching line is used.
void CConnectedObjectTypeManager::AddCarParts(int car, const std::string& car_name, connected_part_handler_fn handler)
{
    for (const std::vector<std::string>& tokens :
         read_connected_part_lines(car_file(), kAssignmentsSection, section_count(kAssignmentsSection))) {
        if (tokens.empty() || tokens[0] != car_name)
            continue;
        for (std::size_t k = 1; k < tokens.size(); ++k)
            CreateConnectedObject(car, StringToInt(tokens[k]), handler);
        return;
    }
}

// Makes one part and returns its main object index, or -1 when the type's model is -1. A type
// number outside the table is fatal. Without a handler the part gets follow_parent_handler, which
// never breaks it off.
int CConnectedObjectTypeManager::CreateConnectedObject(int car, int type, connected_part_handler_fn handler)
{
    if (type < 0 || type >= MAX_CONNECTED_OBJECT_TYPES)
        fatal_error("(%s):%d Illegal type entry (%d) checked for its existence", kPartsSource, __LINE__, type);
    const connected_object_type& t = m_Types[static_cast<std::size_t>(type)];
    if (t.model == -1)
        return -1;
    const int index = add_main_object(t.offset.x, t.offset.y, t.offset.z, 0.0f, 0.0f, 0.0f, t.model, 0,
                                      handler != nullptr ? handler : &follow_parent_handler, 0, 0);
    c_obj_main& o = main_objects[index];
    o.m_chunk = main_objects[car].m_chunk;
    o.m_always_handle = 1;
    if (main_objects[car].m_next_part != -1) {
        int last = car;
        while (main_objects[last].m_next_part != -1)
            last = main_objects[last].m_next_part;
        main_objects[last].m_next_part = index;
    }
    o.m_owner = car;
    connected_part part;
    part.parent = car;
    part.offset = t.offset;
    part.break_threshold = static_cast<float>(t.break_threshold);
    // Replaces any record left from an earlier object with the same index.
    m_Parts[index] = part;
    return index;
}

// at() throws for a number outside the table; a negative one becomes a huge index and throws too.
const connected_object_type& CConnectedObjectTypeManager::Type(int type) const
{
    return m_Types.at(static_cast<std::size_t>(type));
}

// Null for an object that is not a connected part; otherwise the caller changes the stored record
// itself through the pointer.
connected_part* CConnectedObjectTypeManager::Part(int index)
{
    const auto it = m_Parts.find(index);
    return it != m_Parts.end() ? &it->second : nullptr;
}

void CConnectedObjectTypeManager::SetPartBreaking(int car, bool on)
{
    m_Breaking[car] = on;
}

// A car that was never set counts as off, so its parts hold whatever its damage.
bool CConnectedObjectTypeManager::PartBreaking(int car) const
{
    const auto it = m_Breaking.find(car);
    return it != m_Breaking.end() && it->second;
}

int follow_parent_handler(int index)
{
    connected_part* part = connected_objects().Part(index);
    if (part != nullptr && part->parent >= 0)
        follow(index, *part);
    return 1;
}

int connected_part_handler(int index)
{
    CConnectedObjectTypeManager& manager = connected_objects();
    connected_part* part = manager.Part(index);
    if (part == nullptr)
        return 1;
    if (part->parent >= 0) {
        const int car = part->parent;
        // Damage has to exceed the threshold, and breaking must be on for this car: with a
        // threshold of 50, the part holds at 50 points and breaks at 51.
        if (!manager.PartBreaking(car) ||
            part->break_threshold >= static_cast<float>(car_damage_manager().GetDamagePoints(car))) {
            follow(index, *part);
            return 1;
        }
        // break_off() clears the parent and control runs on into fall(), so the part starts
        // dropping in the same call.
        break_off(index, *part);
        main_objects[index].m_owner = -1;
    }
    fall(index, *part);
    return 1;
}

void free_connected_object_manager()
{
    g_ConnectedObjects.reset();
}

// Registers a hook that gives a ghost car its breakable parts by car type. The racer names are
// loaded when first needed, and a type outside the list adds nothing.
void install_ghost_car_parts()
{
    set_ghost_car_hooks({[](int object, int car_type) {
        if (racerNames.empty())
            get_racer_names(racerNames);
        if (car_type < 0 || car_type >= static_cast<int>(racerNames.size()))
            return;
        connected_objects().AddCarParts(object, racerNames[static_cast<std::size_t>(car_type)],
                                        &connected_part_handler);
    }});
}
