/*
 * Gathers, for each kind of bonus, the indices of the active track objects that bear one of its
 * configured names, and lets a cursor find the next one past a given chunk. Names and limits are
 * read once at construction; Reset then scans the object table, so it has to run once the objects
 * exist and before a cursor is asked for a bonus. The lists keep object table order, not order
 * along the road, and a cursor keeps its place in its list between calls.
 */
#include "game/ai/bonus_set.hpp"

#include <cmath>

#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/ai/ai_assert.hpp"
#include "game/ai/ai_common.hpp"
#include "game/ai/car_view.hpp"
#include "game/race/bonus_ini.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"

namespace {

constexpr const char* kBonusFile = "Bonus.ini";

} // namespace

CAIBonus::CAIBonus(const std::string& kind) : m_Kind(kind)
{
    // The names as the race's set-up reads them: bounded by the section's keys, a missing
    // one empty, and neither a missing name nor a missing Count written back.
    m_Names = read_bonus_names(kind);
}

void CAIBonus::GetBonusesFromTrack(float maxDistance)
{
    m_Objects.clear();
    // Without an object table the scan finds nothing, yet the kind still counts as collected, so
    // NextBonus answers -1 instead of failing its assertion.
    const int count = main_objects.status() != 0 ? main_objects.size() : 0;
    for (int object = 0; object < count; ++object) {
        const c_obj_main& o = main_objects[object];
        for (const std::string& name : m_Names) {
            // An empty entry (a name key missing from the file) names no bonus object.
            if (name.empty() || o.m_name != name || o.m_active == 0)
                continue;
            const int w = get_nearest_waypoint(object, 1);
            // An object whose nearest waypoint is missing or outside the driver map has no
            // distance to measure, and is left out just like one too far away.
            const bool mapped = w >= 0 && g_driver_map.status() != 0 && w < g_driver_map.size();
            float d = 0.0f;
            if (mapped) {
                const D3DVECTOR a = g_driver_map[w].m_position;
                const D3DVECTOR b = ai_car_position(object);
                d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
            }
            if (mapped && d < maxDistance)
                m_Objects.push_back(object);
            else if (ai_debug_on())
                write_debug_log("Bonus object %04d (\"%s\") at chunk %04d is too far away from waypoints!\n", object,
                                name.c_str(), o.m_chunk);
        }
    }
    m_GotBonusesFromTrack = true;
}

CAIBonusSet::CAIBonusSet() : m_Bonuses{CAIBonus("RepairBonus"), CAIBonus("MoneyBonus"), CAIBonus("TurboBonus")}
{
    CQuorSettings lookAhead("LookAhead", "General", 20, kBonusFile);
    CQuorSettings pickupRange("PickupRange", "General", 5, kBonusFile);
    CQuorSettings maxDistance("MaxDistance", "General", 100.0f, kBonusFile);
    m_LookAhead = lookAhead.GetInt();
    m_PickupRange = pickupRange.GetInt();
    m_MaxDistance = maxDistance.GetFloat();
}

void CAIBonusSet::Reset()
{
    for (CAIBonus& b : m_Bonuses)
        b.GetBonusesFromTrack(m_MaxDistance);
}

int CAIBonusCursor::NextBonus(int chunk)
{
    AI_ASSERT(m_Bonus != nullptr && m_Bonus->GotBonusesFromTrack(), "m_Bonus->GotBonusesFromTrack",
              "CAIBonusCursor::NextBonus before the bonuses were collected");
    if (m_Bonus == nullptr)
        return -1;
    const std::vector<int>& objects = m_Bonus->GetObjects();
    if (objects.empty())
        return -1;
    const int n = static_cast<int>(objects.size());
    // Collecting again can shorten the list under a kept position, so a position out of range
    // starts over at the first entry.
    if (m_Position < 0 || m_Position >= n)
        m_Position = 0;
    // Passes over bonuses at or behind the given chunk, going forward from the kept position only.
    // With bonuses at chunks 10, 40 and 90 and the position at 0, chunk 40 gives the one at 90;
    // chunk 95 runs off the end and gives the one at 10, as for the next lap. The break is needed:
    // with every bonus behind, the loop would otherwise never end.
    while (chunk >= ai_chunk_of(objects[static_cast<std::size_t>(m_Position)])) {
        ++m_Position;
        if (m_Position >= n) {
            m_Position = 0;
            break;
        }
    }
    return objects[static_cast<std::size_t>(m_Position)];
}
