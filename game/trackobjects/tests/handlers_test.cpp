// The simple handlers on the generated stage, 0.02 s frames on a manual clock: the hit
// cycle of cones and lamps, the shared traffic lights and blinkers, the start animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/object_loop.hpp"
#include "game/effects/light_fade.hpp"
#include "game/race/game_actions.hpp"
#include "gen/track_objects.hpp"
#include "physics/objects.hpp"
#include "track_stage.hpp"

namespace {

using tobtest::TrackStage;
namespace gto = gen::track_objects;

class Handlers : public TrackStage {
protected:
    // The main object of the n-th record of a type (records are placed in file order).
    static int Record(int type, int n = 0)
    {
        int k = 0;
        for (const gto::Record& r : gto::kRecords) {
            if (r.type == type && n-- == 0)
                return k;
            ++k;
        }
        return -1;
    }
    static int& State(int object) { return main_objects[object].m_user_value; }
    static void Hit(int object)
    {
        const kit::Collision contact{};
        CollisionEvent event(contact);
        tob_mark_hit(event, main_objects[object].m_physics);
    }
    static int Count(const std::vector<std::string>& calls, const std::string& call)
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

TEST_F(Handlers, ACarDrivenIntoTheConeKnocksItAwayAndTheFadeIsAskedEveryFrame)
{
    const int cone = Record(TOB_PILON);
    ASSERT_EQ(cone, 2);
    ASSERT_EQ(State(cone), 0);
    // The car's push wakes the body; its collision callback marks the hit.
    main_objects[cone].apply_impulse(0, 0, 500, 0, 4, 0);
    update_physics_objects();
    Hit(cone);
    std::vector<int> states{State(cone)};
    for (int f = 0; f < 5; ++f) {
        Frame();
        update_physics_objects();
        states.push_back(State(cone));
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 4, 4, 4, 4}));
    const std::string fade = "fade " + std::to_string(cone);
    EXPECT_EQ(Count(trackobject_seam_calls(), fade), 3);
    EXPECT_EQ(Count(bonus_seam_calls(), "object sound " + std::to_string(cone) + " 0"), 1);
}

TEST_F(Handlers, AConeAtRestAfterItsHitStandsAgainAndLaterHitsChangeNothing)
{
    const int cone = Record(TOB_PILON);
    Hit(cone);
    main_objects[cone].m_physics->SetActive(false);
    std::vector<int> states{State(cone)};
    for (int f = 0; f < 3; ++f) {
        Frame();
        states.push_back(State(cone));
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 0}));
    for (int s : {2, 3, 4}) {
        State(cone) = s;
        Hit(cone);
        EXPECT_EQ(State(cone), s);
    }
}

// A knocked cone that has faded out is gone: a heavy block (a car's weight, the cone's
// shape) slid at the place where it lies slides on through it. (Kept there as a fixed block,
// unseen, it stopped whatever met it: a traffic car stood against it to the end of the race.)
TEST_F(Handlers, AConeThatHasFadedOutStopsNothingThatComesWhereItLies)
{
    const int cone = Record(TOB_PILON);
    main_objects[cone].set_light_color(0x00FFFFFFu);
    int alpha = handle_police_light_fade(cone);
    for (int f = 0; f < 200 && alpha != 0; ++f) {
        Frame();
        alpha = handle_police_light_fade(cone);
    }
    ASSERT_EQ(alpha, 0) << "the cone faded out";
    const D3DVECTOR at = main_objects[cone].m_physics->GetPosition();
    // The block 1 m short of it along x, pushed towards it.
    const int block =
        add_main_object_mesh(at.x - 10.0f, at.y, at.z, 0, 0, 0, main_objects[cone].get_mesh(), -1, nullptr, 0, -1);
    main_objects[block].m_chunk = main_objects[cone].m_chunk;
    init_main_object_physics(block, 0, 0, 0, 0, 0, 0, 1000.0f, 0.5f, 0.1f, 0, nullptr, 0, 0);
    rceng_register_physics_object(block);
    main_objects[block].apply_impulse(20000, 0, 0, 0, 0, 0);
    float furthest = -1.0f;
    for (int f = 0; f < 100; ++f) {
        update_physics_objects();
        furthest = std::max(furthest, (main_objects[block].m_physics->GetPosition().x - at.x) * kInputUnitsScale);
    }
    std::printf("the block came %.2f m past the faded cone's middle\n", static_cast<double>(furthest));
    EXPECT_GT(furthest, 0.5f) << "metres past the faded cone's middle";
}

TEST_F(Handlers, ALampThatCameToRestIsNotHitAgain)
{
    const int lamp = Record(TOB_WERKLAMP);
    State(lamp) = 3;
    Hit(lamp);
    for (int f = 0; f < 3; ++f)
        Frame();
    EXPECT_EQ(State(lamp), 3);
    EXPECT_EQ(Count(bonus_seam_calls(), "object sound " + std::to_string(lamp) + " 0"), 0);
}

// All three lights show the same frame from the frame after a change on: green (frame 2)
// for 5000 ms, red (0) for 5000 ms, yellow (1) for 500 ms.
TEST_F(Handlers, TheTrafficLightsCycleTogether)
{
    const int lights[3] = {Record(TOB_TRAFFIC_LIGHT, 0), Record(TOB_TRAFFIC_LIGHT, 1), Record(TOB_TRAFFIC_LIGHT, 2)};
    std::vector<std::pair<int, int>> phases; // frame shown, from which millisecond
    int previous_state = traffic_light_state();
    for (int ms = 20; ms <= 22000; ms += 20) {
        Frame();
        const int f = Frame3d(lights[0]);
        if (traffic_light_state() == previous_state) { // not the frame of a change
            for (int l : lights)
                ASSERT_EQ(Frame3d(l), f) << ms;
        }
        previous_state = traffic_light_state();
        if (phases.empty() || phases.back().first != f)
            phases.push_back({f, ms});
    }
    ASSERT_GE(phases.size(), 5u);
    EXPECT_EQ(phases[0].first, 2);
    EXPECT_EQ(phases[1].first, 0);
    EXPECT_EQ(phases[2].first, 1);
    EXPECT_EQ(phases[3].first, 2);
    EXPECT_NEAR(phases[2].second - phases[1].second, 5000, 40);
    EXPECT_NEAR(phases[3].second - phases[2].second, 500, 40);
    EXPECT_NEAR(phases[4].second - phases[3].second, 5000, 40);
}

TEST_F(Handlers, TheArrowSignShowsFrameZeroForASecondAndFrameOneForHalf)
{
    const int sign = Record(TOB_WERKPIJLBORD);
    const int lamp = Record(TOB_WERKLAMP);
    std::vector<std::pair<int, int>> phases;
    std::vector<int> lamp_frames;
    for (int ms = 20; ms <= 4000; ms += 20) {
        Frame();
        if (phases.empty() || phases.back().first != Frame3d(sign))
            phases.push_back({Frame3d(sign), ms});
        lamp_frames.push_back(Frame3d(lamp));
    }
    ASSERT_GE(phases.size(), 4u);
    for (std::size_t i = 1; i + 1 < phases.size(); ++i)
        EXPECT_NEAR(phases[i + 1].second - phases[i].second, phases[i].first == 0 ? 1000 : 500, 40) << i;
    // The roadworks lamp of two frames blinks with its own blinker.
    EXPECT_NE(std::find(lamp_frames.begin(), lamp_frames.end(), 0), lamp_frames.end());
    EXPECT_NE(std::find(lamp_frames.begin(), lamp_frames.end(), 1), lamp_frames.end());
}

TEST_F(Handlers, TheStartPropWaitsForTheStartAndStopsOnItsLastFrame)
{
    const int prop = Record(TOB_START_ANIMATION);
    const int animated = Record(TOB_ANIMATED);
    const int first = Frame3d(prop);
    for (int f = 0; f < 100; ++f)
        Frame();
    EXPECT_EQ(Frame3d(prop), first);
    EXPECT_NE(Frame3d(animated), 0); // the plain animated prop runs from the start
    // The start sequence's action.
    seam_set_start_animation_flag(1);
    EXPECT_EQ(get_start_animation_flag(), 1);
    std::vector<int> frames;
    for (int f = 0; f < 200; ++f) {
        Frame();
        frames.push_back(Frame3d(prop));
    }
    EXPECT_EQ(get_start_animation_flag(), 0);
    EXPECT_EQ(frames.back(), 2);
    EXPECT_NE(std::find(frames.begin(), frames.end(), 1), frames.end());
    // Stopped for good on its last frame.
    for (int f = 0; f < 50; ++f)
        Frame();
    EXPECT_EQ(Frame3d(prop), 2);
}

using HandlersDeathTest = Handlers;

TEST_F(HandlersDeathTest, IllegalStatesAreFatal)
{
    const int cone = Record(TOB_PILON);
    State(cone) = 7;
    EXPECT_EXIT(tob_handle_pilon(cone), ::testing::ExitedWithCode(1), "Pilon object in illegal state \\(7\\)");
    const int lamp = Record(TOB_WERKLAMP);
    State(lamp) = 9;
    EXPECT_EXIT(tob_handle_werklamp(lamp), ::testing::ExitedWithCode(1), "Werklamp has illegal state \\(9\\)");
}

} // namespace
