/*
 * Turns a Direct3D result code into readable text. Codes with the high half 0x8876 are looked up
 * in a fixed table by their low half; whatever the table does not hold goes to a replaceable
 * function, which starts out as the 2D layer's text lookup.
 */
#include "dx3d/d3d_error.hpp"

#include "vezaroz/gfx.hpp"

namespace {

struct ErrorName {
    // The low 16 bits of the code, in decimal.
    int n;
    const char* text;
};

constexpr ErrorName kNames[] = {
    {700, "Bad major version"},
    {701, "Bad minor version"},
    {705, "D3DERR_INVALID_DEVICE"},
    {706, "D3DERR_INITFAILED"},
    {707, "D3DERR_DEVICEAGGREGATED"},
    {710, "create execute failed"},
    {711, "destroy execute failed"},
    {712, "execute lock failed"},
    {713, "execute unlock failed"},
    {714, "execute locked"},
    {715, "execute not locked"},
    {716, "execute failed"},
    {717, "clipped execute failed"},
    {720, "No texture support"},
    {721, "Create texture failed"},
    {722, "Destroy texture failed"},
    {723, "Texture lock failed"},
    {724, "Texture unlock failed"},
    {725, "Texture load failed"},
    {726, "Texture swap failed"},
    {727, "Texture locked"},
    {728, "Texture not locked"},
    {729, "Get texture surface failed"},
    {730, "Matrix create failed"},
    {731, "Matrix destroy failed"},
    {732, "Matrix set data failed"},
    {733, "Matrix get data failed"},
    {734, "Set viewport failed"},
    {735, "D3DERR_INVALIDCURRENTVIEWPORT"},
    {736, "D3DERR_INVALIDPRIMITIVETYPE"},
    {737, "D3DERR_INVALIDVERTEXTYPE"},
    {738, "D3DERR_TEXTURE_BADSIZE"},
    {740, "Material create failed"},
    {741, "Material destroy failed"},
    {742, "Material set data failed"},
    {743, "Material get data failed"},
    {744, "D3DERR_INVALIDPALETTE"},
    {745, "D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY"},
    {746, "D3DERR_ZBUFF_NEEDS_VIDEOMEMORY"},
    {747, "D3DERR_SURFACENOTINVIDMEM"},
    {750, "Light set failed"},
    {751, "D3DERR_LIGHTHASVIEWPORT"},
    {752, "D3DERR_LIGHTNOTINTHISVIEWPORT"},
    {760, "Scene in scene error"},
    {761, "Scene not in scene error"},
    {762, "Scene begin failed"},
    {763, "Scene end failed"},
    {770, "D3DERR_INBEGIN"},
    {771, "D3DERR_NOTINBEGIN"},
    {772, "D3DERR_NOVIEWPORTS"},
    {773, "D3DERR_VIEWPORTDATANOTSET"},
    {774, "D3DERR_VIEWPORTHASNODEVICE"},
};
// Has to be changed together with the table, so a row lost or added by accident stops the build.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 52);

// The 2D layer's text for every code outside the 3D layer's table.
const char* default_dd_namer(plat::HRESULT code)
{
    return dd_error_string(static_cast<plat::DDResult>(code));
}

DDErrorNamer g_dd_namer = &default_dd_namer;

} // namespace

void d3d_set_dd_error_namer(DDErrorNamer namer)
{
    // Null brings the default back, so the lookup below can call the pointer without testing it.
    g_dd_namer = namer ? namer : &default_dd_namer;
}

const char* D3DErrorToString(plat::HRESULT code)
{
    const auto u = static_cast<std::uint32_t>(code);
    // For 0x887602BC the high half matches and the low half is 700, which gives "Bad major
    // version". A number with this high half but no row, such as 10, leaves the loop and falls
    // through to the namer.
    if ((u & 0xFFFF0000u) == 0x88760000u) {
        const int n = static_cast<int>(u & 0xFFFFu);
        for (const auto& e : kNames)
            if (e.n == n)
                return e.text;
    }
    return g_dd_namer(code);
}
