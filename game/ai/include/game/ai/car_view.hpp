#pragma once
// What the AI reads of a main object's car: validity, its 3D object, position, heading
// matrix and forward speed. Every lookup tolerates an index outside the table (a neutral
// answer), since agents may hold -1 or a stale object.
#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "physics/objects.hpp"
#include "plat/d3dtypes.hpp"

inline bool ai_valid_object(int object)
{
    return object >= 0 && main_objects.status() != 0 && object < main_objects.size();
}

inline const c_3dobject* ai_object3d(int object)
{
    if (!ai_valid_object(object))
        return nullptr;
    const int o = main_objects[object].m_object3d;
    if (o < 0 || _d3d_objects.status() == 0 || o >= _d3d_objects.size())
        return nullptr;
    return &_d3d_objects[o];
}

inline D3DVECTOR ai_car_position(int object)
{
    const c_3dobject* o = ai_object3d(object);
    return o != nullptr ? o->position : D3DVECTOR{0, 0, 0};
}

// The car's forward axis: the third row of its 3D object's matrix.
inline D3DVECTOR ai_car_forward(int object)
{
    const c_3dobject* o = ai_object3d(object);
    return o != nullptr ? D3DVECTOR{o->world._31, o->world._32, o->world._33} : D3DVECTOR{0, 0, 1};
}

// The car lies on its side or roof: its up axis (the second row of its matrix, which the
// physics sets from the car's body each step) more than 60 degrees from the vertical.
inline bool ai_car_rolled_over(int object)
{
    const c_3dobject* o = ai_object3d(object);
    return o != nullptr && o->world._22 < 0.5f;
}

// Forward speed: velocity z in the car's own axes (metres per second).
inline float ai_forward_speed(int object)
{
    return ai_valid_object(object) ? main_objects[object].m_velocity.z : 0.0f;
}

inline int ai_chunk_of(int object)
{
    return ai_valid_object(object) ? main_objects[object].m_chunk : -1;
}
