// The stand-ins keep their answers and state always, but record what they were asked only
// while a test has turned recording on, so a race in the product grows no record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/race/action_cameras.hpp"
#include "game/race/camera_seams.hpp"
#include "game/race/overlay_link.hpp"
#include "game/race/overlay_state.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/stand_in_ai.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_in_effects.hpp"
#include "game/race/stand_in_sound.hpp"
#include "game/race/stand_in_trackobjects.hpp"
#include "game/race/stand_ins.hpp"

namespace {

// The logs and states are process-wide, so every test here begins and ends with this to keep its
// counts apart from its neighbours'.
void ResetAll()
{
    reset_race_seams_for_tests();
    reset_bonus_seams_for_tests();
    reset_trigger_seams_for_tests();
    reset_camera_seams_for_tests();
}

TEST(StandIns, RecordOnlyWhileRecordingIsOn)
{
    // Each row pairs one call with the size of the log that call writes to. The first two share a
    // log, which works because everything is reset between rows.
    const struct {
        const char* what;
        std::function<void()> call;
        std::function<std::size_t()> size;
    } cases[] = {
        {"overlay", [] { race_overlay_set_state(OS_GAME_PLAYING); }, [] { return race_seam_calls().size(); }},
        {"sample", [] { seam_play_static_sample("HORN2"); }, [] { return race_seam_calls().size(); }},
        {"game-over offset",
         [] {
             seam_set_game_over_camera_offset({1.0f, 2.0f, 3.0f});
         },
         [] { return race_seam_offsets().size(); }},
        {"ai turbo", [] { ai_racer_add_turbo(4, 10); }, [] { return bonus_seam_calls().size(); }},
        {"bridge", [] { seam_bridge_trigger(7); }, [] { return trigger_seam_calls().size(); }},
        {"damaged parts", [] { seam_set_damaged_parts_active(2, 1); }, [] { return camera_seams().calls.size(); }},
    };
    for (const auto& c : cases) {
        ResetAll();
        // Set after the reset, so the call below runs with recording off whatever state the reset
        // leaves behind.
        set_stand_in_recording(false);
        c.call();
        EXPECT_EQ(c.size(), 0u) << c.what << " recorded with recording off";
        set_stand_in_recording(true);
        // Empties the logs again, so the count of 1 can come only from the second call.
        ResetAll();
        c.call();
        EXPECT_EQ(c.size(), 1u) << c.what;
    }
    ResetAll();
}

TEST(StandIns, KeepTheirStateWithRecordingOff)
{
    ResetAll();
    set_stand_in_recording(false);
    race_overlay_set_state(OS_GAME_PLAYING);
    seam_set_car_damage(3, 2000);
    EXPECT_EQ(race_overlay_get_state(), OS_GAME_PLAYING);
    // 2000 goes in and 1100 comes back, so the upper limit holds even when nothing is recorded.
    EXPECT_EQ(seam_get_car_damage(3), 1100) << "the setter clamps";
    EXPECT_TRUE(race_seam_calls().empty());
    EXPECT_TRUE(bonus_seam_calls().empty());
    ResetAll();
}

TEST(StandIns, ALogKeepsAtMostOneHundredThousandEntries)
{
    ResetAll();
    // Five calls more than the log takes. The last entry kept is number 99999, so a full log drops
    // the new entries and keeps the old ones: 100000 to 100004 are lost.
    for (int i = 0; i < 100005; ++i)
        seam_bridge_trigger(i);
    EXPECT_EQ(trigger_seam_calls().size(), 100000u);
    EXPECT_EQ(trigger_seam_calls().back(), "bridge 99999");
    ResetAll();
}

} // namespace
