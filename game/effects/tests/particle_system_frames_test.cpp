// The billboard particle systems of the sample Particles.ini in drawn frames of the
// generated stage (OpenGL on Mesa's llvmpipe, offscreen), through the race's render_game:
// the camera's rain brightens streaks across the view; smoke beside the road shows grey
// puffs there that grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects_fixture.hpp"
#include "game/effects/particle_systems.hpp"

namespace {

using gametest::EffectsFrame;

int Channel(std::uint32_t p, int shift)
{
    return static_cast<int>((p >> shift) & 0xFF);
}

// How far apart a pixel's channels lie: 0 for grey.
int Spread(std::uint32_t p)
{
    const int r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
    return std::max({r, g, b}) - std::min({r, g, b});
}

class SystemFrames : public EffectsFrame {
protected:
    void TearDown() override
    {
        ParticleManager::Instance().Clear();
        EffectsFrame::TearDown();
    }
    // The changed pixels of the rows [top, bottom) against the plain frame, with their
    // bounding box.
    struct Changes {
        int count = 0, darker = 0, grey = 0; // grey: changed towards grey
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        int tall = 0; // changed pixels with changed pixels 3 rows above and below
    };
    Changes Compare(const std::vector<std::uint32_t>& plain, int first_row, int last_row) const
    {
        Changes c;
        const auto changed = [&](int x, int y) {
            const auto i = static_cast<std::size_t>(y * kWidth + x);
            return y >= 0 && y < kHeight && m_Pixels[i] != plain[i];
        };
        for (int y = first_row; y < last_row; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!changed(x, y))
                    continue;
                const auto i = static_cast<std::size_t>(y * kWidth + x);
                const std::uint32_t now = m_Pixels[i], was = plain[i];
                ++c.count;
                if (Channel(now, 16) < Channel(was, 16) || Channel(now, 8) < Channel(was, 8) ||
                    Channel(now, 0) < Channel(was, 0))
                    ++c.darker;
                // Grey laid over the picture brings its channels closer together.
                if (Spread(now) < Spread(was))
                    ++c.grey;
                if (changed(x, y - 3) && changed(x, y + 3))
                    ++c.tall;
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
                c.top = std::min(c.top, y);
                c.bottom = std::max(c.bottom, y);
            }
        return c;
    }
};

TEST_F(SystemFrames, TheCamerasRainBrightensStreaksAcrossTheView)
{
    const int car = Car();
    Camera(Beside(car, 0.0f, 3.0f, -12.0f), Beside(car, 0.0f, 3.0f, 30.0f));
    Frame();
    const std::vector<std::uint32_t> plain = m_Pixels;

    // As the stage's weather makes it: 150 particles of "Rain" over the player's car.
    auto* rain = new ParticleSystem(150, {0.0f, 40.0f, 100.0f}, car, 0, 1, "Rain");
    ParticleManager::Instance().AddSystem(rain);
    for (int i = 0; i < 10; ++i)
        ParticleManager::Instance().Update(0.02f);
    Frame();
    SaveBmp("rain.bmp");
    const Changes upper = Compare(plain, 0, kHeight / 2);
    EXPECT_GT(upper.count, kWidth * kHeight / 2 / 100) << "at least 1 % of the upper half";
    EXPECT_EQ(upper.darker, 0) << "additive: every changed pixel is brighter";
    EXPECT_GT(upper.tall, upper.count / 2) << "streaks, taller than wide";
    EXPECT_LT(upper.left, kWidth / 4);
    EXPECT_GT(upper.right, 3 * kWidth / 4);
}

TEST_F(SystemFrames, SmokeBesideTheRoadShowsGreyPuffsThatGrow)
{
    const int car = Car();
    // Seen from some 50 units away, as a chase camera sees the smoke a car leaves.
    const D3DVECTOR at = Beside(car, 6.0f, 1.0f, 48.0f);
    Camera(Beside(car, 6.0f, 3.0f, -4.0f), at);
    Frame();
    const std::vector<std::uint32_t> plain = m_Pixels;

    // Skid smoke as the car makes it: two puffs of "Smoke" at a point of the car, left where
    // they were born.
    ParticleManager::Instance().AddSystem(new ParticleSystem(2, {6.0f, 1.0f, 48.0f}, car, 2, 1, ""));
    ParticleManager::Instance().Update(0.1f);
    Frame();
    SaveBmp("smoke_early.bmp");
    const Changes early = Compare(plain, 0, kHeight);
    for (int i = 0; i < 8; ++i)
        ParticleManager::Instance().Update(0.1f);
    Frame();
    SaveBmp("smoke_later.bmp");
    const Changes later = Compare(plain, 0, kHeight);

    int x = 0, y = 0;
    Project(at, x, y);
    ASSERT_GT(early.count, 20);
    EXPECT_LE(early.left, x + 10);
    EXPECT_GE(early.right, x - 10);
    EXPECT_LE(early.top, y + 10);
    EXPECT_GE(early.bottom, y - 40);
    EXPECT_GT(early.grey, early.count / 2) << "grey puffs";
    EXPECT_GT(later.count, 2 * early.count) << "grown";
    EXPECT_GT(later.right - later.left, early.right - early.left);
    EXPECT_GT(later.grey, later.count / 2);
}

} // namespace
