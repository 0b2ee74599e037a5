#pragma once
// The shadow beam's geometry: a polygon of fixed capacity with a texture coordinate per
// point, a plane, and a convex volume bounded by planes built from an apex and a polygon.
// Clipping a polygon against the volume plane by plane keeps what lies inside the beam
// and gives its points u and v running from 0 to 1 across the beam (planes 1 to 4 of a
// four-sided beam), so the pieces can be drawn with a texture projected down the beam.
#include <cstdint>
#include <vector>

#include "plat/d3dtypes.hpp"

class CClipPolygon {
public:
    CClipPolygon() = default;
    CClipPolygon(const CClipPolygon& other) = default;
    CClipPolygon& operator=(const CClipPolygon&) = delete;
    virtual ~CClipPolygon() = default;

    // Allocates n points (and their texture coordinates) once; later calls do nothing.
    void Allocate(int n);
    // Copies the other's points; -1 and nothing changed when they do not fit.
    int Assign(const CClipPolygon& other);
    // Becomes what the copy constructor makes of the other (every point and texture
    // coordinate of its capacity), keeping its own storage where it suffices.
    void CopyFrom(const CClipPolygon& other);
    void Clear() { m_Count = 0; }
    // Appends a point; the texture coordinate at its index stays as it was. Ignored when full.
    void AddPoint(float x, float y, float z);
    // Appends a point with its texture coordinate (w is carried along). Ignored when full.
    void AddPoint(float x, float y, float z, float u, float v, float w);
    D3DVECTOR GetPoint(int i) const { return m_Points[static_cast<std::size_t>(i)]; }
    D3DVECTOR GetTexCoord(int i) const { return m_TexCoords[static_cast<std::size_t>(i)]; }
    int GetCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }
    // With 3 points or more: one triangle fan of lit vertices in the colour, textured with
    // "S_SHADOW.PCX" in the textured display modes.
    void Draw(std::uint32_t colour) const;

    int m_Count = 0;
    int m_Capacity = 0;

private:
    std::vector<D3DVECTOR> m_Points;
    std::vector<D3DVECTOR> m_TexCoords;
};

class CClipPlane {
public:
    virtual ~CClipPlane() = default;
    // n := normalise((c - b) x (a - b)), d := n.b; the plane becomes valid.
    void SetFromPoints(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c);
    // n.p - d: a point at 0 or below is inside.
    float Distance(const D3DVECTOR& p) const { return nx * p.x + ny * p.y + nz * p.z - d; }
    // Appends the part of `in` inside the plane to `out` (Sutherland-Hodgman), with the
    // texture coordinate of plane `index` (0 the base, 1 to 4 the sides); 0, -1 when `in`
    // has fewer than 3 points, -2 when the plane was never set.
    int Clip(const CClipPolygon& in, CClipPolygon& out, int index) const;

    float nx = 1.0f, ny = 0.0f, nz = 0.0f, d = 0.0f;
    bool valid = false;
};

class CClipVolume {
public:
    virtual ~CClipVolume() = default;
    // Allocates n planes once; the plane count is 0.
    void Allocate(int n);
    // The base plane (the polygon's own) and one side through the apex per polygon edge;
    // -1 when the polygon has fewer than 3 points or its sides do not fit.
    int CreateVolume(const D3DVECTOR& apex, const CClipPolygon& polygon);
    // Clips `in` against every plane into `out` (passed empty); 0, -3 when `in` has fewer
    // than 3 points, or a plane's error. A result of fewer than 3 points means nothing is
    // inside.
    int ClipPolygon(const CClipPolygon& in, CClipPolygon& out) const;

    int GetPlaneCount() const { return m_Count; }
    const CClipPlane& GetPlane(int i) const { return m_Planes[static_cast<std::size_t>(i)]; }
    // Tests: the plane count, to clip against planes never set.
    void SetPlaneCountForTests(int n) { m_Count = n; }

private:
    // Whether a plane has all of `in` outside while every plane before it has all of it
    // inside: then the clip leaves nothing, found without clipping (most of the road under
    // a shadow lies wholly beside it).
    bool OutsideBeforeAnyCut(const CClipPolygon& in) const;

    std::vector<CClipPlane> m_Planes;
    // The polygon ClipPolygon works in, kept between calls for its storage.
    mutable CClipPolygon m_Work;
    int m_Count = 0;
    int m_Capacity = 0;
};
