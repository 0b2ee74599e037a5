/*
 * Holds compile-time descriptions from which T_ARRAY objects can be made, so that an array's log
 * lines and fatal messages carry the same text everywhere. T_ARRAY's constructor takes just the
 * two names from an entry; the capacity has to be handed to alloc separately. The entries are
 * inline, so each is one object across the program and the addresses in the closing table are the
 * same in every source file.
 */
#pragma once
// The game's named arrays: the two names each is made with (its own and its element
// type's) and the capacity its owner allocates.

// Capacity of an array whose owner picks it at run time (from a file or a start-up call).
inline constexpr int kCapacitySetByOwner = -1;

// T_ARRAY copies both names into 25-byte buffers, so text beyond 24 characters is cut. A capacity
// of -1 must be replaced by a real size before alloc, which treats a negative size as fatal.
struct T_ARRAY_NAMES {
    const char* array_name;
    const char* type_name;
    int capacity;
};

namespace named_arrays {
inline constexpr T_ARRAY_NAMES g_elapsed_buffer{"g_elapsed_buffer", "float", kCapacitySetByOwner};
inline constexpr T_ARRAY_NAMES main_objects{"main_objects", "c_obj_main", kCapacitySetByOwner};
inline constexpr T_ARRAY_NAMES m_chunks{"m_chunks", "int", kCapacitySetByOwner};
inline constexpr T_ARRAY_NAMES g_chunks{"g_chunks", "c_chunk", kCapacitySetByOwner};
inline constexpr T_ARRAY_NAMES g_driver_map{"g_driver_map", "c_waypoint", kCapacitySetByOwner};
inline constexpr T_ARRAY_NAMES g_rails{"g_rails", "c_rail", kCapacitySetByOwner};
// With a pointer as element type, T_ARRAY's destroy releases the pointers, not what they point to.
inline constexpr T_ARRAY_NAMES g_damages{"g_damages", "c_damage*", 1000};
inline constexpr T_ARRAY_NAMES g_planes{"g_planes", "c_plane", kCapacitySetByOwner};
inline constexpr T_ARRAY_NAMES cameras{"cameras", "c_camera", kCapacitySetByOwner};
inline constexpr T_ARRAY_NAMES follow_positions{"Follow positions", "D3DVECTOR", kCapacitySetByOwner};
// The log prints at most 16 characters of a name, so this one appears there as "Follow orientati";
// fatal messages show it in full.
inline constexpr T_ARRAY_NAMES follow_orientations{"Follow orientations", "D3DMATRIX", kCapacitySetByOwner};
// The text has a leading underscore that the identifier lacks; search logs for the text.
inline constexpr T_ARRAY_NAMES d3d_mesh_ptr{"_d3d_mesh_ptr", "c_mesh", 1500};
inline constexpr T_ARRAY_NAMES d3d_objects{"_d3d_objects", "c_3dobject", 3500};
inline constexpr T_ARRAY_NAMES d3d_texture_ptr{"_d3d_texture_ptr", "c_texture", 100};
inline constexpr T_ARRAY_NAMES m_txf_drv_info{"m_txf_drv_info", "c_txf_drv_info", 100};
inline constexpr T_ARRAY_NAMES material_ptr{"material_ptr", "material_t", 10};
inline constexpr T_ARRAY_NAMES d3d_viewport_ptr{"_d3d_viewport_ptr", "viewport_t", 10};
inline constexpr T_ARRAY_NAMES light_ptr{"light_ptr", "light_t", 10};
inline constexpr T_ARRAY_NAMES frame3d_ptr{"frame3d_ptr", "frame3d_t", 1000};
inline constexpr T_ARRAY_NAMES anims3d_ptr{"anims3d_ptr", "anim3d_t", 500};
inline constexpr T_ARRAY_NAMES meshlist{"Meshlist", "meshes_t", 500};
inline constexpr T_ARRAY_NAMES texturelist{"Texturelist", "textures_t", 100};
// An animation's index addresses both this list and anims3d_ptr, so the two capacities match at
// 500.
inline constexpr T_ARRAY_NAMES animnamelist{"Animnamelist", "anim_name_t", 500};
inline constexpr T_ARRAY_NAMES m_d3d_drv_info{"m_d3d_drv_info", "c_d3d_drv_info", 100};

// All of the above, in this order.
inline constexpr const T_ARRAY_NAMES* all[] = {
    &g_elapsed_buffer, &main_objects,    &m_chunks,       &g_chunks,         &g_driver_map,        &g_rails,
    &g_damages,        &g_planes,        &cameras,        &follow_positions, &follow_orientations, &d3d_mesh_ptr,
    &d3d_objects,      &d3d_texture_ptr, &m_txf_drv_info, &material_ptr,     &d3d_viewport_ptr,    &light_ptr,
    &frame3d_ptr,      &anims3d_ptr,     &meshlist,       &texturelist,      &animnamelist,        &m_d3d_drv_info,
};
} // namespace named_arrays
