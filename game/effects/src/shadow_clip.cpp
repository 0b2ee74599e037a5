// The shadow beam's polygon, plane and volume; see shadow_clip.hpp.
#include "game/effects/shadow_clip.hpp"

#include <cmath>
#include <utility>

#include "dx3d/device.hpp"
#include "dx3d_anim/animsys.hpp"
#include "engine/rceng.hpp"
#include "game/effects/particles.hpp"

void CClipPolygon::Allocate(int n)
{
    if (m_Capacity != 0 || n <= 0)
        return;
    m_Points.assign(static_cast<std::size_t>(n), D3DVECTOR{});
    m_TexCoords.assign(static_cast<std::size_t>(n), D3DVECTOR{});
    m_Capacity = n;
    m_Count = 0;
}

int CClipPolygon::Assign(const CClipPolygon& other)
{
    if (&other == this)
        return 0;
    // A polygon as full as this one fits.
    if (other.m_Count > m_Capacity)
        return -1;
    for (int i = 0; i < other.m_Count; ++i) {
        m_Points[static_cast<std::size_t>(i)] = other.m_Points[static_cast<std::size_t>(i)];
        m_TexCoords[static_cast<std::size_t>(i)] = other.m_TexCoords[static_cast<std::size_t>(i)];
    }
    m_Count = other.m_Count;
    return 0;
}

void CClipPolygon::CopyFrom(const CClipPolygon& other)
{
    if (&other == this)
        return;
    m_Points = other.m_Points;
    m_TexCoords = other.m_TexCoords;
    m_Count = other.m_Count;
    m_Capacity = other.m_Capacity;
}

void CClipPolygon::AddPoint(float x, float y, float z)
{
    if (m_Count >= m_Capacity)
        return;
    m_Points[static_cast<std::size_t>(m_Count++)] = {x, y, z};
}

void CClipPolygon::AddPoint(float x, float y, float z, float u, float v, float w)
{
    if (m_Count >= m_Capacity)
        return;
    m_TexCoords[static_cast<std::size_t>(m_Count)] = {u, v, w};
    m_Points[static_cast<std::size_t>(m_Count++)] = {x, y, z};
}

void CClipPolygon::Draw(std::uint32_t colour) const
{
    if (m_Count < 3)
        return;
    // Kept between calls for its storage (the device copies what it draws).
    static std::vector<plat::D3DLVERTEX> v;
    v.resize(static_cast<std::size_t>(m_Count));
    for (int i = 0; i < m_Count; ++i) {
        const D3DVECTOR& p = m_Points[static_cast<std::size_t>(i)];
        const D3DVECTOR& t = m_TexCoords[static_cast<std::size_t>(i)];
        v[static_cast<std::size_t>(i)] = {p.x, p.y, p.z, 0, colour, 0xFF000000u, t.x, t.y};
    }
    if (g_textured_objects != 0)
        d3d_device.set_texture(particle_animations().find_texture_index("S_SHADOW.PCX"));
    // A refused draw only loses this piece of shadow.
    (void)d3d_device.draw_primitive(plat::D3DPT_TRIANGLEFAN, plat::D3DVT_LVERTEX, v.data(), m_Count, 0);
}

void CClipPlane::SetFromPoints(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c)
{
    const float ex = c.x - b.x, ey = c.y - b.y, ez = c.z - b.z;
    const float fx = a.x - b.x, fy = a.y - b.y, fz = a.z - b.z;
    float x = ey * fz - ez * fy, y = ez * fx - ex * fz, z = ex * fy - ey * fx;
    const float l = std::sqrt(x * x + y * y + z * z);
    if (l > 0.0f) {
        x /= l;
        y /= l;
        z /= l;
    }
    nx = x;
    ny = y;
    nz = z;
    d = nx * b.x + ny * b.y + nz * b.z;
    valid = true;
}

namespace {

// The crossing of the edge from n to o with plane `index`, appended with its coordinate.
void add_crossing(CClipPolygon& out, int index, const D3DVECTOR& n, const D3DVECTOR& tn, const D3DVECTOR& o,
                  const D3DVECTOR& to, float dn, float dO)
{
    const float t = dn / (dn - dO);
    const float x = n.x + t * (o.x - n.x), y = n.y + t * (o.y - n.y), z = n.z + t * (o.z - n.z);
    const float u = tn.x + t * (to.x - tn.x), v = tn.y + t * (to.y - tn.y);
    switch (index) {
    case 0:
        out.AddPoint(x, y, z);
        break;
    case 1:
        out.AddPoint(x, y, z, 0.0f, v, tn.z);
        break;
    case 2:
        out.AddPoint(x, y, z, u, 0.0f, tn.z);
        break;
    case 3:
        out.AddPoint(x, y, z, 1.0f, v, tn.z);
        break;
    case 4:
        out.AddPoint(x, y, z, u, 1.0f, tn.z);
        break;
    default:
        break;
    }
}

// An inside point, appended with the coordinate of plane `index`: the distance to side 1
// or 2 first, then the ratio of the distances to the two opposite sides.
void add_inside(CClipPolygon& out, int index, const D3DVECTOR& n, const D3DVECTOR& tn, float dn)
{
    switch (index) {
    case 0:
        out.AddPoint(n.x, n.y, n.z);
        break;
    case 1:
        out.AddPoint(n.x, n.y, n.z, dn, tn.y, tn.z);
        break;
    case 2:
        out.AddPoint(n.x, n.y, n.z, tn.x, dn, tn.z);
        break;
    case 3:
        out.AddPoint(n.x, n.y, n.z, tn.x + dn != 0.0f ? tn.x / (tn.x + dn) : 0.0f, tn.y, tn.z);
        break;
    case 4:
        out.AddPoint(n.x, n.y, n.z, tn.x, tn.y + dn != 0.0f ? tn.y / (tn.y + dn) : 0.0f, tn.z);
        break;
    default:
        break;
    }
}

} // namespace

int CClipPlane::Clip(const CClipPolygon& in, CClipPolygon& out, int index) const
{
    const int n = in.GetCount();
    if (n < 3)
        return -1;
    if (!valid)
        return -2;
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 < n ? i + 1 : 0;
        const D3DVECTOR pn = in.GetPoint(i), po = in.GetPoint(j);
        const D3DVECTOR tn = in.GetTexCoord(i), to = in.GetTexCoord(j);
        const float dn = Distance(pn), dO = Distance(po);
        if (dn <= 0.0f) {
            add_inside(out, index, pn, tn, dn);
            if (dO > 0.0f)
                add_crossing(out, index, pn, tn, po, to, dn, dO);
        } else if (dO <= 0.0f) {
            add_crossing(out, index, pn, tn, po, to, dn, dO);
        }
    }
    return 0;
}

void CClipVolume::Allocate(int n)
{
    if (m_Capacity != 0 || n <= 0)
        return;
    m_Planes.assign(static_cast<std::size_t>(n), CClipPlane{});
    m_Capacity = n;
    m_Count = 0;
}

int CClipVolume::CreateVolume(const D3DVECTOR& apex, const CClipPolygon& polygon)
{
    const int n = polygon.GetCount();
    if (n < 3 || n + 1 >= m_Capacity)
        return -1;
    m_Count = n + 1;
    m_Planes[0].SetFromPoints(polygon.GetPoint(1), polygon.GetPoint(0), polygon.GetPoint(2));
    for (int i = 1; i <= n; ++i)
        m_Planes[static_cast<std::size_t>(i)].SetFromPoints(apex, polygon.GetPoint(i % n), polygon.GetPoint(i - 1));
    return 0;
}

bool CClipVolume::OutsideBeforeAnyCut(const CClipPolygon& in) const
{
    // A plane that has every point inside passes them on in place (only their texture
    // coordinates change), so the next plane sees the same points; the first plane with
    // every point outside leaves nothing. Any other plane cuts: the clip decides.
    const int n = in.GetCount();
    for (int i = 0; i < m_Count; ++i) {
        const CClipPlane& plane = m_Planes[static_cast<std::size_t>(i)];
        if (!plane.valid)
            return false;
        int inside = 0, outside = 0;
        for (int k = 0; k < n; ++k) {
            const float d = plane.Distance(in.GetPoint(k));
            inside += d <= 0.0f ? 1 : 0;
            outside += d > 0.0f ? 1 : 0;
        }
        if (outside == n)
            return true;
        if (inside != n)
            return false;
    }
    return false;
}

int CClipVolume::ClipPolygon(const CClipPolygon& in, CClipPolygon& out) const
{
    if (in.GetCount() < 3)
        return -3;
    if (out.GetCount() == 0 && OutsideBeforeAnyCut(in))
        return 0;
    // A copy of the input, in storage kept from the last call (a shadow clips every
    // triangle of the road under it).
    CClipPolygon& work = m_Work;
    work.CopyFrom(in);
    const CClipPolygon* src = &work;
    CClipPolygon* dst = &out;
    CClipPolygon* other = &work;
    for (int i = 0; i < m_Count; ++i) {
        const int r = m_Planes[static_cast<std::size_t>(i)].Clip(*src, *dst, i);
        if (r < 0)
            return r;
        other->Clear();
        if (dst->GetCount() < 3) {
            if (dst != &out)
                out.Clear();
            return 0;
        }
        // The result is the next plane's input; the old input takes the next result.
        CClipPolygon* next = other;
        other = dst;
        src = dst;
        dst = next;
    }
    if (src != &out)
        out.Assign(*src);
    return 0;
}
