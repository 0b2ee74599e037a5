/*
 * Builds the collision surface of a geometry in physics units from game-unit input. A surface
 * comes from a box, from the convex hull of a vertex array, or from triangles. The triangle way
 * needs BeginBrushBuild, then AddTriangle calls, then EndBrushBuild, which compiles the surface
 * and drops the builder.
 */
#include <cstring>
#include <vector>

#include "physics/exception.hpp"
#include "physics/objects.hpp"
#include "quorsupport/debuglog.hpp"

namespace {
constexpr const char* kSource = "physics/PhysicalObject";
// Vertex records are 32 bytes apart; a point is their first three floats.
constexpr int kVertexStride = 32;
} // namespace

PhysicalObject::PhysicalObject() = default;
PhysicalObject::~PhysicalObject() = default;

void PhysicalObject::Init(const PhysicalObjectDesc& a_Desc)
{
    if (a_Desc.kind == 4 && m_Building)
        throw CPhysicsException(kSource, __LINE__,
                                FormatString("Init geometry while building for object(%s)", a_Desc.name.c_str()));
    m_Name = a_Desc.name;
    m_World = a_Desc.world;
    if (a_Desc.kind == 1) {
        // The corners are converted one by one, and the negated y swaps which of them is the lower
        // in y.
        m_Surface = kit::MakeBox(ToPhysicsUnits(a_Desc.a), ToPhysicsUnits(a_Desc.b));
    } else if (a_Desc.kind != 4) {
        // The size is halved around the origin: size (2, 4, 6) gives game corners (-1, -2, -3) and
        // (1, 2, 3), in physics units (-0.1, 0.2, -0.3) and (0.1, -0.2, 0.3).
        D3DVECTOR half{a_Desc.a.x * 0.5f, a_Desc.a.y * 0.5f, a_Desc.a.z * 0.5f};
        D3DVECTOR low{-half.x, -half.y, -half.z};
        m_Surface = kit::MakeBox(ToPhysicsUnits(low), ToPhysicsUnits(half));
    }
}

void PhysicalObject::InitFromPoints(PhysicalWorld* a_World, const std::string& a_Name, int a_Count,
                                    const void* a_Vertices)
{
    m_Name = a_Name;
    m_World = a_World;
    std::vector<kit::Vec3> points;
    const auto* bytes = static_cast<const unsigned char*>(a_Vertices);
    // A null array or a count of 0 leaves the point list empty.
    for (int i = 0; bytes && i < a_Count; ++i) {
        D3DVECTOR p;
        std::memcpy(&p.x, bytes + i * kVertexStride, sizeof(float));
        std::memcpy(&p.y, bytes + i * kVertexStride + 4, sizeof(float));
        std::memcpy(&p.z, bytes + i * kVertexStride + 8, sizeof(float));
        points.push_back(ToPhysicsUnits(p));
    }
    m_Surface = kit::MakeConvexHull(points);
}

void PhysicalObject::BeginBrushBuild()
{
    if (m_Building)
        throw CPhysicsException(kSource, __LINE__, "Using BeginBrushBuild twice for geometry");
    m_Builder = std::make_unique<kit::TriangleBuilder>();
    m_Building = 1;
}

void PhysicalObject::AddTriangle(const D3DVECTOR& a_P1, const D3DVECTOR& a_P2, const D3DVECTOR& a_P3)
{
    if (!m_Building)
        throw CPhysicsException(kSource, __LINE__, "Use BeginBrushBuild before AddTriangle for geometry");
    m_Builder->AddTriangle(ToPhysicsUnits(a_P1), ToPhysicsUnits(a_P2), ToPhysicsUnits(a_P3));
}

void PhysicalObject::EndBrushBuild()
{
    // Without a build in progress the present surface stays as it is.
    if (!m_Building)
        return;
    m_Surface = m_Builder->Compile();
    m_Builder.reset();
    m_Building = 0;
}

const kit::Surface& PhysicalObject::UsableSurface()
{
    // A geometry without a surface gets one compiled from no triangles; it is stored, so the
    // returned reference stays valid after the call.
    if (!m_Surface)
        m_Surface = kit::TriangleBuilder().Compile();
    return *m_Surface;
}
