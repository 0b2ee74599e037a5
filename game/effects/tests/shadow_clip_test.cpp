// The shadow beam's clipping: what lies inside the beam comes out with u and v running
// 0 to 1 across it, what lies outside gives nothing, and the errors of unset planes and
// short polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/effects/shadow_clip.hpp"

namespace {

struct P {
    float x, y, z;
};

CClipPolygon polygon(const std::vector<P>& points, int capacity = 20)
{
    CClipPolygon p;
    p.Allocate(capacity);
    for (const P& q : points)
        p.AddPoint(q.x, q.y, q.z);
    return p;
}

// The beam of a 4 x 2 rectangle (x 0..4, z 0..2) at height 10, its apex far above, as the
// shadows build it: the corners once around in the order that makes the inside negative.
CClipVolume beam()
{
    const CClipPolygon outline = polygon({{0, 10, 0}, {4, 10, 0}, {4, 10, 2}, {0, 10, 2}}, 8);
    CClipVolume v;
    v.Allocate(6);
    EXPECT_EQ(v.CreateVolume({2, 100000, 1}, outline), 0);
    return v;
}

TEST(ShadowClip, ClippingKeepsWhatLiesInsideTheBeamWithCoordinatesAcrossIt)
{
    const CClipVolume volume = beam();
    const struct {
        const char* what;
        std::vector<P> triangle;
        int min_points, max_points;
    } cases[] = {
        {"inside", {{1, 0, 0.5f}, {3, 0, 0.5f}, {2, 0, 1.5f}}, 3, 3},
        {"outside", {{10, 0, 10}, {12, 0, 10}, {11, 0, 12}}, 0, 2},
        {"above the beam's base", {{1, 20, 0.5f}, {3, 20, 0.5f}, {2, 20, 1.5f}}, 0, 2},
        {"cut by one side", {{-2, 0, 0.5f}, {2, 0, 0.5f}, {0, 0, 1.5f}}, 3, 8},
        {"covering the beam", {{-50, 0, -50}, {50, 0, -50}, {0, 0, 50}}, 3, 8},
        {"cut by every side", {{-1, 0, -3}, {8, 0, 1}, {-1, 0, 5}}, 3, 8},
    };
    for (const auto& c : cases) {
        CClipPolygon out = polygon({});
        ASSERT_EQ(volume.ClipPolygon(polygon(c.triangle), out), 0) << c.what;
        EXPECT_GE(out.GetCount(), c.min_points) << c.what;
        EXPECT_LE(out.GetCount(), c.max_points) << c.what;
        if (out.GetCount() < 3)
            continue;
        for (int i = 0; i < out.GetCount(); ++i) {
            const D3DVECTOR p = out.GetPoint(i), t = out.GetTexCoord(i);
            // Every point lies in the rectangle, and u and v say where: u along z from the
            // side z = 0 to the side z = 2, v along x from the side x = 4 to x = 0.
            EXPECT_GE(p.x, -1e-3f) << c.what;
            EXPECT_LE(p.x, 4.001f) << c.what;
            EXPECT_GE(p.z, -1e-3f) << c.what;
            EXPECT_LE(p.z, 2.001f) << c.what;
            EXPECT_NEAR(t.x, p.z / 2.0f, 2e-3f) << c.what << " u of point " << i;
            EXPECT_NEAR(t.y, (4.0f - p.x) / 4.0f, 2e-3f) << c.what << " v of point " << i;
        }
    }
}

TEST(ShadowClip, ATriangleInsideComesOutWholeAndOneAcrossTheCornersSpansZeroToOne)
{
    const CClipVolume volume = beam();
    CClipPolygon whole = polygon({});
    ASSERT_EQ(volume.ClipPolygon(polygon({{1, 0, 0.5f}, {3, 0, 0.5f}, {2, 0, 1.5f}}), whole), 0);
    ASSERT_EQ(whole.GetCount(), 3);
    const P expected[] = {{1, 0, 0.5f}, {3, 0, 0.5f}, {2, 0, 1.5f}};
    for (int i = 0; i < 3; ++i) {
        // The same points, in a rotated order at most.
        bool found = false;
        for (const P& e : expected)
            found = found || (whole.GetPoint(i).x == e.x && whole.GetPoint(i).z == e.z);
        EXPECT_TRUE(found) << i;
    }

    CClipPolygon cut = polygon({});
    ASSERT_EQ(volume.ClipPolygon(polygon({{-50, 0, -50}, {50, 0, -50}, {0, 0, 50}}), cut), 0);
    float u0 = 2, u1 = -1, v0 = 2, v1 = -1;
    for (int i = 0; i < cut.GetCount(); ++i) {
        u0 = std::min(u0, cut.GetTexCoord(i).x);
        u1 = std::max(u1, cut.GetTexCoord(i).x);
        v0 = std::min(v0, cut.GetTexCoord(i).y);
        v1 = std::max(v1, cut.GetTexCoord(i).y);
    }
    EXPECT_EQ(cut.GetCount(), 4) << "the beam's own rectangle";
    EXPECT_NEAR(u0, 0.0f, 1e-4f);
    EXPECT_NEAR(u1, 1.0f, 1e-4f);
    EXPECT_NEAR(v0, 0.0f, 1e-4f);
    EXPECT_NEAR(v1, 1.0f, 1e-4f);
}

// The volume's clip is its planes' clips one after the other, to the bit: for triangles all
// over and around the beam (wholly beside a side, on a side's plane, across one or more
// sides, inside, above the base).
TEST(ShadowClip, TheVolumeClipsAsItsPlanesInTurn)
{
    const CClipVolume volume = beam();
    const auto by_planes = [&](const CClipPolygon& in) {
        CClipPolygon src = polygon({});
        src.Assign(in);
        for (int i = 0; i < volume.GetPlaneCount(); ++i) {
            CClipPolygon dst = polygon({});
            EXPECT_EQ(volume.GetPlane(i).Clip(src, dst, i), 0);
            if (dst.GetCount() < 3)
                return polygon({});
            src.Clear();
            src.Assign(dst);
        }
        return src;
    };
    int empty = 0, kept = 0;
    for (float y : {0.0f, 10.0f, 20.0f})
        for (float x = -6.0f; x <= 10.0f; x += 0.5f)
            for (float z = -4.0f; z <= 6.0f; z += 0.5f)
                for (const std::vector<P>& t :
                     {std::vector<P>{{x, y, z}, {x + 1.5f, y, z}, {x, y, z + 1.0f}},
                      std::vector<P>{{x, y, z}, {x + 4.0f, y - 1, z + 2.0f}, {x - 3.0f, y, z + 0.5f}},
                      std::vector<P>{{x, y, z}, {x + 0.25f, y, z}, {x + 0.25f, y, z + 0.25f}}}) {
                    const CClipPolygon in = polygon(t);
                    CClipPolygon got = polygon({});
                    ASSERT_EQ(volume.ClipPolygon(in, got), 0);
                    const CClipPolygon want = by_planes(in);
                    const int n = want.GetCount() < 3 ? 0 : want.GetCount();
                    ASSERT_EQ(got.GetCount() < 3 ? 0 : got.GetCount(), n) << x << ' ' << y << ' ' << z;
                    (n == 0 ? empty : kept) += 1;
                    for (int i = 0; i < n; ++i) {
                        const D3DVECTOR gp = got.GetPoint(i), wp = want.GetPoint(i);
                        const D3DVECTOR gt = got.GetTexCoord(i), wt = want.GetTexCoord(i);
                        EXPECT_EQ(std::memcmp(&gp, &wp, sizeof gp), 0) << x << ' ' << y << ' ' << z << " point " << i;
                        EXPECT_EQ(std::memcmp(&gt, &wt, sizeof gt), 0) << x << ' ' << y << ' ' << z << " point " << i;
                    }
                }
    // Both kinds of result were seen.
    EXPECT_GT(empty, 100);
    EXPECT_GT(kept, 100);
}

TEST(ShadowClip, ErrorsAndLimits)
{
    // A volume whose planes were never set: -2 from the plane and from the volume.
    CClipVolume unset;
    unset.Allocate(6);
    unset.SetPlaneCountForTests(5);
    const CClipPolygon tri = polygon({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    CClipPolygon out = polygon({});
    EXPECT_EQ(CClipPlane{}.Clip(tri, out, 1), -2);
    EXPECT_EQ(unset.ClipPolygon(tri, out), -2);
    // Two points: -3 from the volume, -1 from a plane.
    const CClipPolygon two = polygon({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(beam().ClipPolygon(two, out), -3);
    EXPECT_EQ(beam().GetPlane(1).Clip(two, out, 1), -1);
    // The volume takes polygons of up to capacity - 2 points.
    CClipVolume small;
    small.Allocate(6);
    EXPECT_EQ(small.CreateVolume({0, 100, 0}, polygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {-1, 0, 0}})), -1);
    EXPECT_EQ(small.CreateVolume({0, 100, 0}, two), -1);

    // A full polygon ignores further points; Allocate happens once.
    CClipPolygon full = polygon({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 3);
    full.AddPoint(10, 11, 12);
    full.AddPoint(10, 11, 12, 0.5f, 0.5f, 0);
    full.Allocate(10);
    EXPECT_EQ(full.GetCount(), 3);
    EXPECT_EQ(full.GetCapacity(), 3);
    EXPECT_EQ(full.GetPoint(2).x, 7.0f);
    // A polygon as full as the target copies; a larger one changes nothing.
    CClipPolygon same = polygon({}, 3);
    EXPECT_EQ(same.Assign(full), 0);
    EXPECT_EQ(same.GetCount(), 3);
    EXPECT_EQ(same.GetPoint(1).y, 5.0f);
    CClipPolygon tiny = polygon({{0, 0, 0}}, 2);
    EXPECT_EQ(tiny.Assign(full), -1);
    EXPECT_EQ(tiny.GetCount(), 1);
    EXPECT_EQ(same.Assign(same), 0);
}

} // namespace
