// The game camera: stand-ins; see stand_in_cameras.hpp.
#include "game/cars/stand_in_cameras.hpp"

D3DMATRIX seam_camera_matrix()
{
    D3DMATRIX m;
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DVECTOR seam_camera_position()
{
    return {};
}
