// Collision surfaces: convex hulls, boxes and compiled triangle pieces.
#include <LinearMath/btConvexHullComputer.h>
#include <algorithm>
#include <cmath>

#include "kit_internal.hpp"

namespace kit {

namespace {

// The margin Bullet keeps around convex shapes; hulls are shrunk by it first so the
// outer surface stays where the points are.
constexpr double kMargin = 0.01;

// Needs the points filled in first. With none, it returns early and the bounds keep whatever Impl
// started with.
void SetBounds(Surface::Impl& s)
{
    if (s.points.empty())
        return;
    // Seeding from a real point rather than zero keeps the origin out of the box when all points
    // lie to one side of it.
    s.boundsMin = s.boundsMax = s.points[0];
    for (const btVector3& p : s.points) {
        s.boundsMin.setMin(p);
        s.boundsMax.setMax(p);
    }
}

// Volume centroid of the hull, from a fan of tetrahedra about a point inside; the
// vertices' mean for a flat hull.
btVector3 HullCentroid(const btConvexHullComputer& hull)
{
    btVector3 mean(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i)
        mean += hull.vertices[i];
    // The caller must pass a hull with at least one vertex, or this divides by zero.
    mean /= static_cast<double>(hull.vertices.size());
    double volume = 0;
    btVector3 weighted(0, 0, 0);
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        // Each step forms a triangle from corner a and an edge not touching it, ending at the edge
        // that returns to a. A quad A, B, C, D gives ABC and ACD.
        while (e->getTargetVertex() != first->getSourceVertex()) {
            const btVector3& b = hull.vertices[e->getSourceVertex()];
            const btVector3& c = hull.vertices[e->getTargetVertex()];
            // The volume is signed by the winding; the sign cancels in the final division, so only
            // the flatness test needs the absolute value.
            double v = (a - mean).dot((b - mean).cross(c - mean)) / 6.0;
            volume += v;
            weighted += v * (mean + a + b + c) / 4.0;
            e = e->getNextEdgeOfFace();
        }
    }
    if (std::fabs(volume) < 1e-12)
        return mean;
    return weighted / volume;
}

} // namespace

Surface::Surface(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl))
{
}
Surface::~Surface() = default;

Vec3 Surface::MassCentre() const
{
    return FromBt(m_Impl->massCentre);
}
Vec3 Surface::BoundsMin() const
{
    return FromBt(m_Impl->boundsMin);
}
Vec3 Surface::BoundsMax() const
{
    return FromBt(m_Impl->boundsMax);
}
bool Surface::Empty() const
{
    return m_Impl->kind == Impl::EMPTY;
}

std::unique_ptr<Surface> MakeConvexHull(const std::vector<Vec3>& points)
{
    // Also guards the &points[0] below, which needs an element to point at.
    if (points.empty())
        return nullptr;
    auto s = std::make_unique<Surface::Impl>();
    s->kind = Surface::Impl::HULL;
    btConvexHullComputer hull;
    // Zero shrink gives the true hull. Bullet strides over the array directly, so x, y and z must
    // stay adjacent in Vec3.
    hull.compute(&points[0].x, sizeof(Vec3), static_cast<int>(points.size()), 0, 0);
    // When no hull comes back, the raw points are kept and the first one serves as mass centre.
    if (hull.vertices.size() == 0) {
        for (const Vec3& p : points)
            s->points.push_back(ToBt(p));
        s->massCentre = s->points[0];
    } else {
        for (int i = 0; i < hull.vertices.size(); ++i)
            s->points.push_back(hull.vertices[i]);
        s->massCentre = HullCentroid(hull);
    }
    SetBounds(*s);

    // The shape: the hull shrunk by the margin (flat or tiny hulls as they are).
    btConvexHullComputer shrunk;
    // The shrink is limited to a quarter of the hull's inner radius: at radius 0.02 the faces move
    // 0.005, not 0.01. The return value is the distance actually moved.
    double moved = shrunk.compute(&points[0].x, sizeof(Vec3), static_cast<int>(points.size()), kMargin, 0.25);
    auto shape = std::make_unique<btConvexHullShape>();
    if (moved > 0 && shrunk.vertices.size() >= 4) {
        for (int i = 0; i < shrunk.vertices.size(); ++i)
            shape->addPoint(shrunk.vertices[i], false);
        // The margin must equal the distance moved, so that adding it back lands on the original
        // faces.
        shape->setMargin(moved);
    } else {
        for (const btVector3& p : s->points)
            shape->addPoint(p, false);
        shape->setMargin(kMargin);
    }
    // The points were added with bounds updates off, so the cached box is built once here, after
    // the margin it includes is set.
    shape->recalcLocalAabb();
    s->shape = std::move(shape);
    return std::make_unique<Surface>(std::move(s));
}

std::unique_ptr<Surface> MakeBox(const Vec3& corner1, const Vec3& corner2)
{
    auto s = std::make_unique<Surface::Impl>();
    s->kind = Surface::Impl::BOX;
    // Both start at corner1, so the two corners may come in any order.
    btVector3 lo = ToBt(corner1), hi = ToBt(corner1);
    lo.setMin(ToBt(corner2));
    hi.setMax(ToBt(corner2));
    btVector3 half = (hi - lo) * 0.5;
    btVector3 centre = (hi + lo) * 0.5;
    // Bits 0, 1 and 2 of i pick the high side in x, y and z: i = 5 gives high x, low y, high z.
    for (int i = 0; i < 8; ++i)
        s->points.emplace_back((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
    SetBounds(*s);
    s->massCentre = centre;
    double smallest = std::max(1e-4, std::min({half.x(), half.y(), half.z()}));
    // A flat box gets a minimum thickness in the collision shape only; the points and bounds keep
    // the given size.
    btVector3 shapeHalf(std::max(half.x(), 1e-4), std::max(half.y(), 1e-4), std::max(half.z(), 1e-4));
    auto shape = std::make_unique<btBoxShape>(shapeHalf);
    // The margin stays within half the thinnest half extent: a box 0.004 thick has half extent
    // 0.002 and margin 0.001.
    shape->setMargin(std::min(kMargin, smallest * 0.5));
    s->shape = std::move(shape);
    // Bullet boxes are centred on their own origin, so the offset is carried in the frame.
    s->shapeFrame.setOrigin(centre);
    return std::make_unique<Surface>(std::move(s));
}

TriangleBuilder::TriangleBuilder() = default;
TriangleBuilder::~TriangleBuilder() = default;

bool TriangleBuilder::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    btVector3 pa = ToBt(a), pb = ToBt(b), pc = ToBt(c);
    // The cross product's length is twice the area. Slivers and non-finite corners are refused,
    // leaving the stored points untouched in whole triples.
    double area2 = (pb - pa).cross(pc - pa).length();
    if (!std::isfinite(area2) || area2 < 1e-12)
        return false;
    m_Points.push_back(a);
    m_Points.push_back(b);
    m_Points.push_back(c);
    return true;
}

std::unique_ptr<Surface> TriangleBuilder::Compile() const
{
    auto s = std::make_unique<Surface::Impl>();
    for (const Vec3& p : m_Points)
        s->points.push_back(ToBt(p));
    SetBounds(*s);
    if (m_Points.empty()) {
        s->kind = Surface::Impl::EMPTY;
        s->shape = std::make_unique<btEmptyShape>();
        return std::make_unique<Surface>(std::move(s));
    }
    s->kind = Surface::Impl::MESH;
    // The shape below keeps a raw pointer to this mesh, and later to the edge map, so the surface
    // owns both and they must outlive the shape.
    s->mesh = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i + 2 < m_Points.size(); i += 3)
        s->mesh->addTriangle(ToBt(m_Points[i]), ToBt(m_Points[i + 1]), ToBt(m_Points[i + 2]), false);
    auto shape = std::make_unique<btBvhTriangleMeshShape>(s->mesh.get(), true);
    s->edgeInfo = std::make_unique<btTriangleInfoMap>();
    // Walks the finished triangle tree to record how neighbours meet, and attaches the map to the
    // shape.
    btGenerateInternalEdgeInfo(shape.get(), s->edgeInfo.get());
    s->shape = std::move(shape);
    return std::make_unique<Surface>(std::move(s));
}

// Reads up to eight hex digits, which just fill 32 bits, and stops at the first other character:
// "1fz2" gives 31, while "0x10" and empty text give 0.
std::uint32_t ParseGroupText(const std::string& text)
{
    std::uint32_t word = 0;
    for (size_t i = 0; i < text.size() && i < 8; ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        word = (word << 4) | static_cast<std::uint32_t>(digit);
    }
    return word;
}

Vec3 ToWorld(const Pose& pose, const Vec3& local)
{
    Vec3 r = RotateToWorld(pose, local);
    return Vec3{r.x + pose.position.x, r.y + pose.position.y, r.z + pose.position.z};
}

Vec3 RotateToWorld(const Pose& pose, const Vec3& v)
{
    const auto& m = pose.rotation.m;
    return Vec3{m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Multiplies by the transpose, which undoes RotateToWorld only while the matrix is a pure
// rotation. For a quarter turn about z, (1,0,0) goes to (0,1,0) and comes back here as (1,0,0).
Vec3 RotateToLocal(const Pose& pose, const Vec3& v)
{
    const auto& m = pose.rotation.m;
    return Vec3{m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

} // namespace kit
