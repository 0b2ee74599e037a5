/*
 * Keeps a table of damage objects indexed by mesh. The table owns them: slots start null, and
 * free_damage_objects deletes whatever was stored before it destroys the table.
 */
#include "engine/damage.hpp"

#include "quorsupport/debuglog.hpp"

T_ARRAY<c_damage*> g_damages(named_arrays::g_damages);

void init_damage_objects(int n)
{
    write_debug_log("Initing %d damage objects.\n", n);
    g_damages.alloc(n);
    write_debug_log("Initialising...\n");
    for (int j = 0; j < n; ++j) {
        g_damages.get_new();
        g_damages[j] = nullptr;
    }
    write_debug_log("Done.\n");
}

void free_damage_objects()
{
    if (g_damages.status() != 0)
        for (int j = 0; j < g_damages.size(); ++j) {
            delete g_damages[j];
            g_damages[j] = nullptr;
        }
    g_damages.destroy();
}

// Null covers a missing table, a mesh out of range and an empty slot alike.
c_damage* find_damage_object(int mesh)
{
    if (g_damages.status() == 0 || mesh < 0 || mesh >= g_damages.size() || !g_damages.get_used(mesh))
        return nullptr;
    return g_damages[mesh];
}
