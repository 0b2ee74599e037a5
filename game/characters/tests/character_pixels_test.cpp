// What a player sees of an animated character: the generated mill drawn through the GL
// device (llvmpipe, offscreen) turns its blades as its animation time runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

#include "dx3d/material.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "engine_fixture.hpp"
#include "game/characters/anim_character.hpp"
#include "game/characters/pedestrian_settings.hpp"
#include "game/race/player_info.hpp"
#include "physics/world.hpp"
#include "shared/object.hpp"
#include "stage.hpp"

using namespace plat;

namespace {

constexpr std::uint32_t kOrange = 0xF08020u;

// Compares the three colour bytes and ignores the top one. A difference of up to 24 passes, so
// 0x80 accepts 104 to 152; the blue background fails on all three channels.
bool is_orange(std::uint32_t c)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((kOrange >> shift) & 0xFF)) > 24)
            return false;
    return true;
}

// Adds no behaviour to CAnimCharacter, so the turning seen in the test comes from the base class.
class Mill : public CAnimCharacter {
public:
    using CAnimCharacter::CAnimCharacter;
    ~Mill() override = default;
};

class CharacterPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto chars = testsupport::product_dir() / "Game" / "CHARS.IMG";
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(xvga_init_fileio(nullptr, chars.string().c_str()));
        PhysicalWorld::ResetUniqueCollisionIDs();
        rceng_init_engine(8, 0, 0, 0, 0);
        CObjectManager::CreateInstance();
        // One sixteenth is exact in binary, so adding it up frame after frame brings no rounding
        // drift.
        g_timer.m_frame_time = 0.0625f;
        c_material* bg = d3d_background_material();
        bg->SetDiffuse(0.0f, 0.0f, 1.0f);
        d3d_get_viewport(d3d_current_viewport)->set_background(bg->handle);
        // 60 before the mill's hub, looking at it.
        D3DMATRIX view, projection;
        // Eye and target share the height 26, so the view is level and the hub falls on the
        // screen's centre, where the counted row and column cross.
        d3d_look_at_matrix(view, {0.0f, 26.0f, -60.0f}, {0.0f, 26.0f, 0.0f}, {0, 1, 0}, 0.0f);
        d3d_device.set_view_transform(view);
        d3d_projection_matrix(projection, 1.0f, 1000.0f, 0.375f * std::numbers::pi_v<float>);
        d3d_device.set_projection_transform(projection);
    }
    void TearDown() override
    {
        CSingletonKiller::FreeInstance();
        reset_characters_for_tests();
        // The timer is global; zero keeps this step from leaking into later tests.
        g_timer.m_frame_time = 0.0f;
        rceng_exit_engine();
        engine_test::forget_physics_world();
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Draw(int object)
    {
        d3d_clear_viewport(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        ASSERT_EQ(d3d_device.begin_scene(), D3D_OK);
        main_objects[object].draw();
        ASSERT_EQ(d3d_device.end_scene(), D3D_OK);
    }
    // Orange pixels along the screen's middle row and middle column.
    static int OrangeInRow()
    {
        // Reads the screen as it is now, so call this after Draw and before the next one clears
        // the picture.
        const dx3d_test::ScreenPixels screen;
        int n = 0;
        for (int x = 0; x < 640; ++x)
            n += is_orange(screen(x, 240)) ? 1 : 0;
        return n;
    }
    static int OrangeInColumn()
    {
        const dx3d_test::ScreenPixels screen;
        int n = 0;
        for (int y = 0; y < 480; ++y)
            n += is_orange(screen(320, y)) ? 1 : 0;
        return n;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlives the
    // engine calls in both.
    dx3d_test::Stage m_stage{true};
};

TEST_F(CharacterPixels, TheMillsBladesTurnWithItsAnimationTime)
{
    auto* animation = new CAnimation(4, CAnimation::AT_LOOPING);
    ASSERT_TRUE(load_animation_frames(CAnimationInfo("MILL;0;3;4;-1"), *animation));
    // Recolours the vertices of all the frames before the first draw, so tower and blades can be
    // told from the background by one colour.
    for (int f = 0; f < animation->FrameCount(); ++f)
        for (auto& v : d3d_get_mesh(animation->GetMesh(f)).lvertices)
            v.color = 0xFF000000u | kOrange;
    auto* list = new CAnimationList;
    list->AddAnimation("DEFAULT", animation);
    // The registry and the mill are given the same list.
    CAnimationSystem::Instance().AddCharacter("MILL", list);
    const int object = add_main_object_mesh(0, 0, 0, 0, 0, 0, animation->GetMesh(0), -1, nullptr, 0, 0);
    Mill* mill = new Mill(object, list);
    // DEFAULT was the first animation added, so its index is 0.
    mill->AddMotion(0);

    mill->DoOnFrameCall(); // 0.0625 s: frame 0, the blades across
    Draw(object);
    const int across_row = OrangeInRow(), across_column = OrangeInColumn();
    // Nine calls in all make 0.5625 s; at 4 frames per second that is 2.25, inside frame 2.
    for (int i = 0; i < 8; ++i) // 0.5625 s: frame 2, the blades upright
        mill->DoOnFrameCall();
    Draw(object);
    const int upright_row = OrangeInRow(), upright_column = OrangeInColumn();
    // The tower crosses the middle row in both poses, so the upright count does not fall to zero.
    // The test therefore asks for a ratio here and a fixed margin for the column.
    EXPECT_GT(across_row, 2 * upright_row) << across_row << " " << upright_row;
    EXPECT_GT(upright_column, across_column + 40) << upright_column << " " << across_column;
    EXPECT_GT(upright_row, 0); // the tower is still there
}

} // namespace
