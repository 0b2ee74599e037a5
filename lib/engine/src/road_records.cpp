/*
 * Keeps the road's chunks and the driver's waypoints in global arrays and finds the chunk a point
 * lies in. The road's own list holds indices into the shared chunk array, so a lookup goes through
 * both. Each waypoint carries a packed list of obstacle numbers.
 */
#include "engine/road_records.hpp"

#include "quorsupport/debuglog.hpp"

c_road g_road;
T_ARRAY<c_chunk> g_chunks(named_arrays::g_chunks);
T_ARRAY<c_waypoint> g_driver_map(named_arrays::g_driver_map);

c_chunk& c_road::chunk(int i)
{
    return g_chunks[m_chunks[i]];
}

int c_road::find_chunk(int start, float x, float /*y*/, float z)
{
    const int n = chunk_count();
    if (start < 0 || start >= n)
        fatal_error("%s[%d] : Illegal start chunk [%d]\n", "Rd_main", __LINE__, start);
    // > 0: the point lies before the chunk's entry line.
    const auto side = [&](int k) {
        const c_chunk& c = chunk(k);
        return (x - c.m_point.x) * c.m_lateral.z - (z - c.m_point.z) * c.m_lateral.x;
    };
    // Walk back to the nearest entry line already passed, or forward to the first not yet reached
    // and take the chunk before it. With side(5) and side(6) negative and side(7) positive, a
    // start at 5 gives 6.
    if (side(start) > 0) {
        for (int k = start; k >= 0; --k)
            if (side(k) < 0)
                return k;
    } else {
        for (int k = start; k < n; ++k)
            if (side(k) > 0)
                return k == 0 ? n - 1 : k - 1;
    }
    // Neither walk crosses the ends of the list, so a point beyond the lap's seam is sought from
    // chunk 0; lying before chunk 0 means the last chunk.
    for (int k = 0; k < n; ++k)
        if (side(k) > 0)
            return k == 0 ? n - 1 : k - 1;
    return start;
}

void alloc_road_for_tests(int n)
{
    g_road.m_chunks.alloc(n);
    g_chunks.alloc(n);
    for (int i = 0; i < n; ++i)
        g_road.m_chunks[g_road.m_chunks.get_new()] = g_chunks.get_new();
}

void alloc_driver_map(int n)
{
    g_driver_map.alloc(n);
    for (int i = 0; i < n; ++i)
        g_driver_map.get_new();
}

int c_waypoint::add_obstacle(int object)
{
    if (m_obstacle_count >= kMaxObstacles)
        return 0;
    write_debug_log("adding object: %d to list.\n", object);
    m_obstacles[m_obstacle_count++] = object;
    return m_obstacle_count;
}

void c_waypoint::remove_obstacle(int object)
{
    write_debug_log("clear object: %d from list.\n", object);
    if (m_obstacle_count == 0)
        return;
    write_debug_log("search for object\n");
    int found = -1;
    for (int i = 0; i < kMaxObstacles && found < 0; ++i) {
        write_debug_log("%d,", m_obstacles[i]);
        if (m_obstacles[i] == object)
            found = i;
    }
    if (found < 0)
        return;
    write_debug_log("found object in list: index %d.\n", found);
    // Close the gap, because add_obstacle writes at index m_obstacle_count: removing 7 from 4, 7,
    // 9 leaves 4, 9, and the next object goes to index 2.
    for (int i = found; i < kMaxObstacles - 1; ++i)
        m_obstacles[i] = m_obstacles[i + 1];
    write_debug_log("clearing last in list %d.\n", kMaxObstacles - 1);
    m_obstacles[kMaxObstacles - 1] = -1;
    --m_obstacle_count;
}

int c_waypoint::get_obstacle(int n) const
{
    // The limit is the capacity, not the current count.
    if (n < 0 || n >= kMaxObstacles)
        fatal_error("%s(%d) - obstacle (%d) waypoint overflow (max %d)\n", "rd_drmap", __LINE__, n, kMaxObstacles);
    return m_obstacles[n];
}
