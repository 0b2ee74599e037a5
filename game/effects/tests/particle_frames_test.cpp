// The bursts in a drawn frame on the generated stage (OpenGL on Mesa's llvmpipe, offscreen):
// a flock of birds rises where it projects and leaves no trace once over; mud and water
// spray show behind the car's rear wheels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "effects_fixture.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"

namespace {

using gametest::EffectsFrame;

class ParticleFrames : public EffectsFrame {
protected:
    // The pixels that differ from the frame drawn without the burst, and the highest and
    // lowest rows holding one.
    int Changed(const std::vector<std::uint32_t>& plain, int& top, int& bottom) const
    {
        int n = 0;
        top = kHeight;
        bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const auto i = static_cast<std::size_t>(y * kWidth + x);
                if (m_Pixels[i] != plain[i]) {
                    ++n;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        return n;
    }
};

TEST_F(ParticleFrames, ABirdBurstRisesAndLeavesNoTraceWhenOver)
{
    const int car = Car();
    const D3DVECTOR eye = Beside(car, 0.0f, 12.0f, -60.0f);
    Camera(eye, Beside(car, 0.0f, 25.0f, 0.0f));
    Frame();
    const std::vector<std::uint32_t> plain = m_Pixels;

    // The birds object 40 units in front of the camera, along the car's heading.
    const D3DVECTOR at = Beside(car, 0.0f, 2.0f, -20.0f);
    const int birds = add_main_object_mesh(at.x, at.y, at.z, 0, 0, 0, -1, -1, nullptr, 0, 0);
    c_3dobject& o = d3d_get_object(main_objects[birds].m_object3d);
    o.update_matrix();
    o.visible = 0;
    ASSERT_EQ(create_bird_particles_at_object(birds, car), 1);
    UpdateParticleSystems(0.02f, particle_player_matrix(car));
    Frame();
    int first_top = 0, first_bottom = 0;
    const int first = Changed(plain, first_top, first_bottom);
    EXPECT_GT(first, 50) << "bird pixels";
    SaveBmp("birds.bmp");
    // A bird's own colour where one projects.
    int dark = 0;
    for (const auto& q : particle_emitters().front()->particles) {
        int x = 0, y = 0;
        Project({particle_emitters().front()->world._41 + q->position.x, q->position.y,
                 particle_emitters().front()->world._43 + q->position.z},
                x, y);
        const std::uint32_t p = Pixel(x, y);
        dark += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x50 ? 1 : 0;
    }
    EXPECT_GT(dark, 0) << "bird-coloured pixels where the birds project";

    for (int i = 0; i < 50; ++i)
        UpdateParticleSystems(0.02f, particle_player_matrix(car));
    Frame();
    SaveBmp("birds_later.bmp");
    // Every bird has climbed 20 units or more: the lowest of them now lies above the
    // highest of the first frame.
    int later_top = 0, later_bottom = 0;
    EXPECT_GT(Changed(plain, later_top, later_bottom), 0);
    EXPECT_LT(later_bottom, first_top) << "higher on the screen a second later";

    for (int i = 0; i < 500 && !particle_emitters().empty(); ++i)
        UpdateParticleSystems(0.02f, particle_player_matrix(car));
    EXPECT_TRUE(particle_emitters().empty()) << "the burst ended";
    Frame();
    EXPECT_EQ(m_Pixels, plain);
}

TEST_F(ParticleFrames, MudAndWaterSprayShowBehindTheRearWheels)
{
    const int car = Car();
    main_objects[car].m_velocity = {0, 0, 30.0f};
    Camera(Beside(car, 0.0f, 18.0f, -70.0f), Beside(car, 0.0f, 2.0f, -10.0f));
    Frame();
    const std::vector<std::uint32_t> plain = m_Pixels;
    for (auto make : {&create_dirt_particles_at_object, &create_water_particles_at_object}) {
        ASSERT_EQ(make(car, car), 1);
        UpdateParticleSystems(0.02f, particle_player_matrix(car));
        Frame();
        int top = 0, bottom = 0;
        EXPECT_GT(Changed(plain, top, bottom), 50);
        // Pixels of the spray's colour beside each rear wheel's point.
        int coloured = 0;
        for (int w : {2, 3}) {
            D3DVECTOR p;
            d3d_transform_point(p, get_subobject_position(car, w), d3d_get_object(main_objects[car].m_object3d).world);
            int x = 0, y = 0;
            Project(p, x, y);
            for (int dy = -12; dy <= 12; ++dy)
                for (int dx = -12; dx <= 12; ++dx) {
                    const std::uint32_t c = Pixel(x + dx, y + dy);
                    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                    const bool mud = r > 0x50 && r < 0x90 && g > 0x28 && g < 0x58 && b < 0x38;
                    const bool water = b > 0xC0 && r < 0x50 && g > 0x50 && g < 0x90;
                    coloured += (make == &create_dirt_particles_at_object ? mud : water) ? 1 : 0;
                }
        }
        EXPECT_GT(coloured, 10);
        SaveBmp(make == &create_dirt_particles_at_object ? "mud.bmp" : "water.bmp");
        DeleteParticleSystems();
    }
}

// Spark streaks thrown back from a point in front of the camera: red and yellow strips, gone
// once their pairs have died.
TEST_F(ParticleFrames, SparksStreakRedAndYellowAndGoOut)
{
    const int car = Car();
    Camera(Beside(car, 0.0f, 8.0f, -40.0f), Beside(car, 0.0f, 6.0f, 0.0f));
    Frame();
    const std::vector<std::uint32_t> plain = m_Pixels;
    D3DMATRIX m = d3d_get_object(main_objects[car].m_object3d).world;
    const D3DVECTOR at = Beside(car, 0.0f, 16.0f, -20.0f); // against the sky
    m._41 = at.x;
    m._42 = at.y;
    m._43 = at.z;
    ASSERT_TRUE(CreateParticleSystem(PK_SPARK, m, {0, 0, 20.0f}, {0, 0, 0}, {0, 0, 0}));
    Frame();
    SaveBmp("sparks.bmp");
    int warm = 0;
    for (std::size_t i = 0; i < m_Pixels.size(); ++i) {
        const std::uint32_t c = m_Pixels[i];
        const int r = (c >> 16) & 0xFF, b = c & 0xFF;
        warm += c != plain[i] && r > 0xC0 && b < 0x60 ? 1 : 0;
    }
    EXPECT_GT(warm, 5) << "red and yellow streak pixels";
    for (int i = 0; i < 100 && !particle_emitters().empty(); ++i)
        UpdateParticleSystems(0.02f, particle_player_matrix(car));
    EXPECT_TRUE(particle_emitters().empty());
    Frame();
    EXPECT_EQ(m_Pixels, plain);
}

} // namespace
