// The AI's debug overlay: the function keys over the fake keyboard, the line list, the
// drawing calls on the recording device (waypoint links, boxes, failures) and the printed
// info pages.
#include <gtest/gtest.h>

#include <plat/d3d_recording.hpp>

#include <memory>
#include <string>
#include <vector>

#include "dx3d/device.hpp"
#include "dx3d/mesh.hpp"
#include "game/ai/agents.hpp"
#include "game/ai/ai_debug.hpp"
#include "game/ai/ai_manager.hpp"
#include "game/ai/ai_object.hpp"
#include "game/ai/behavior.hpp"
#include "game/ai/fsm.hpp"
#include "game/race/ai_debug_link.hpp"
#include "game/race/race_setup.hpp"
#include "input/input_manager.hpp"
#include "plat/input_fake.hpp"
#include "quorsupport/debuglog.hpp"
#include "road_fixture.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fake = plat::fake_input;

// Scan codes of F1 .. F7.
constexpr int kF[8] = {0, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41};

// The overlay's switches, view, printer and lists are global, so each fixture clears them before
// and after a test to keep one test from leaking into the next.
void reset_overlay()
{
    ai_debug_switches() = AiDebugSwitches();
    ai_supercop_view() = AiSuperCopView();
    set_ai_debug_printer(nullptr);
    g_GfxOptions = GfxOptions();
    ai_debug_display_off();
    ai_debug_draw(0, 0); // empties the lists
}

class AiDebugKeys : public ::testing::Test {
protected:
    // The fake keyboard has to be there before the input manager starts, and the manager before
    // the keys are bound, because binding looks up the keyboard device and is fatal without it.
    void SetUp() override
    {
        reset_overlay();
        plat::set_input_backend(plat::InputBackend::Fake);
        fake::reset();
        fake::add_device(plat::InputKind::Keyboard, {"kb", 0, 106, false, false});
        CInputManager::Instance()->Init(nullptr, nullptr);
        ai_debug_bind_keys();
    }
    // The manager closes while the fake backend it was started on is still chosen; only then does
    // the real one come back.
    void TearDown() override
    {
        CInputManager::Instance()->Exit();
        fake::reset();
        plat::set_input_backend(plat::InputBackend::Sdl);
        reset_overlay();
    }
    // One frame of the game's key handling with the key held or released.
    static void Frame(int f, bool down)
    {
        // Key 0 stands for no key: the frame still updates the input and handles the keys, but
        // changes none.
        if (f > 0)
            fake::set_key(0, kF[f], down);
        CInputManager::Instance()->Update();
        ai_debug_handle_keys();
    }
    // The second frame lets the key go, so that pressing the same key again counts as a new press.
    static void Press(int f)
    {
        Frame(f, true);
        Frame(f, false);
    }
};

// Each case runs a row of key presses from the default switches and compares every switch, so a
// key that touches a layer it should not also fails.
TEST_F(AiDebugKeys, EachKeySwitchesItsLayerAndOnlyF1AndF2WorkWithTheMasterOff)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        AiDebugSwitches want;
    };
    const AiDebugSwitches start;
    // Builds the wanted state from the defaults, so a row names only what its keys change.
    const auto with = [&start](auto change) {
        AiDebugSwitches s = start;
        change(s);
        return s;
    };
    // F1 flips the master and the waypoints together, which is why pressing it twice gives the
    // start again and F3 after it leaves the master alone. F5 steps through pages 0 to 7, so eight
    // presses come back to 0. With the master off F3 to F7 do nothing, but the page reached
    // earlier is kept.
    const Case cases[] = {
        {"nothing pressed", {}, start},
        {"F2 without F1", {2}, with([](AiDebugSwitches& s) { s.solid_boxes = true; })},
        {"F3-F7 before F1", {3, 4, 5, 6, 7}, start},
        {"F1: master and waypoints", {1}, with([](AiDebugSwitches& s) { s.master = s.waypoints = true; })},
        {"F1 twice", {1, 1}, start},
        {"F1 then F3", {1, 3}, with([](AiDebugSwitches& s) { s.master = true; })},
        {"F1 F4 F6 F7", {1, 4, 6, 7}, with([](AiDebugSwitches& s) {
             s.master = s.waypoints = s.position_markers = true;
             s.lines = s.polygons = false;
         })},
        {"F1 F5 F5", {1, 5, 5}, with([](AiDebugSwitches& s) {
             s.master = s.waypoints = true;
             s.info_page = 2;
         })},
        {"F1 and F5 eight times", {1, 5, 5, 5, 5, 5, 5, 5, 5}, with([](AiDebugSwitches& s) {
             s.master = s.waypoints = true;
         })},
        {"F5 before F1 counts nothing", {5, 5, 1, 5}, with([](AiDebugSwitches& s) {
             s.master = s.waypoints = true;
             s.info_page = 1;
         })},
        {"F1 off keeps the pages and F2 still works", {1, 5, 1, 2}, with([](AiDebugSwitches& s) {
             s.info_page = 1;
             s.solid_boxes = true;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting between cases matters because the switches would otherwise carry over from the
        // row before.
        ai_debug_switches() = AiDebugSwitches();
        for (int f : c.keys)
            Press(f);
        const AiDebugSwitches& s = ai_debug_switches();
        EXPECT_EQ(s.master, c.want.master);
        EXPECT_EQ(s.waypoints, c.want.waypoints);
        EXPECT_EQ(s.solid_boxes, c.want.solid_boxes);
        EXPECT_EQ(s.lines, c.want.lines);
        EXPECT_EQ(s.polygons, c.want.polygons);
        EXPECT_EQ(s.info_page, c.want.info_page);
        EXPECT_EQ(s.position_markers, c.want.position_markers);
    }
}

TEST_F(AiDebugKeys, AHeldKeyActsOnceAndBindingClearsThePositionMarkers)
{
    Press(1);
    // Five frames with F5 down move on by one page, not five, as only the press itself counts.
    for (int i = 0; i < 5; ++i)
        Frame(5, true);
    Frame(5, false);
    EXPECT_EQ(ai_debug_switches().info_page, 1);

    // Set by hand rather than by key, so that only the new binding can clear it.
    ai_debug_switches().position_markers = true;
    CInputManager::Instance()->Exit();
    CInputManager::Instance()->Init(nullptr, nullptr);
    ai_debug_bind_keys();
    EXPECT_FALSE(ai_debug_switches().position_markers);
}

TEST(AiDebugSwitches, ReadingTheRaceOptionsTurnsTheMasterOffAndTheWaypointsToDrawwp)
{
    reset_overlay();
    install_ai_debug_link();
    for (bool drawwp : {false, true}) {
        ai_debug_switches().master = true;
        // The switch starts opposite to the option, so the expected value can only have come from
        // reading `drawwp`, in both directions.
        ai_debug_switches().waypoints = !drawwp;
        g_GfxOptions.drawwp = drawwp;
        ai_debug_display_off_link();
        EXPECT_FALSE(ai_debug_switches().master);
        EXPECT_EQ(ai_debug_switches().waypoints, drawwp);
    }
    // The link is global too; removing it keeps later tests from calling the overlay through it.
    set_ai_debug_display_off_link(nullptr);
    reset_overlay();
}

using AiDebugKeysDeathTest = AiDebugKeys;

// The suite name ends in DeathTest, which makes googletest run it ahead of the others. The
// restarted manager finds no device, and the exit happens in a child process, so this process goes
// on to its TearDown.
TEST_F(AiDebugKeysDeathTest, BindingWithoutAKeyboardIsFatalWithTheInputMessage)
{
    CInputManager::Instance()->Exit();
    fake::reset();
    CInputManager::Instance()->Init(nullptr, nullptr);
    EXPECT_EXIT(ai_debug_bind_keys(), ::testing::ExitedWithCode(1), "Device keyboard0 does not exist");
}

// The counts are in vertices, two to a line: 50 lines make 100, and the 51st leaves the count
// there.
TEST(AiDebugLines, TheListTakesFiftyLinesAFrameAndNothingWithTheMasterOff)
{
    reset_overlay();
    ai_debug_add_line(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(ai_debug_line_vertex_count(), 0) << "master off";
    ai_debug_switches().master = true;
    for (int i = 0; i < 51; ++i)
        ai_debug_add_line(0, 0, 0, 1, static_cast<float>(i), 1);
    EXPECT_EQ(ai_debug_line_vertex_count(), 100) << "the 51st line is dropped";
    // This switch governs drawing alone: with it off a line is still taken, as the last count of 2
    // shows.
    ai_debug_switches().lines = false; // not drawn, still emptied
    ai_debug_draw(0, 0);
    EXPECT_EQ(ai_debug_line_vertex_count(), 0);
    ai_debug_add_line(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(ai_debug_line_vertex_count(), 2) << "a new frame has room again";
    EXPECT_EQ(ai_debug_polygon_vertex_count(), 0);
    reset_overlay();
}

// A straight road of 6 chunks with 2 right lanes on the recording device; objects 0..3 are
// cars with a 2 x 1 x 4 box mesh.
class AiDebugDraw : public aitest::AiRoad {
protected:
    // The screen and the recording factory must be set before init_d3dlib, which makes its device
    // from them. reset_overlay runs before that, with the lists empty.
    void SetUp() override
    {
        AiRoad::SetUp();
        reset_overlay();
        Build(6, 2, 3, 8);
        // A fresh log lets a test find its own messages in debug.txt without those of earlier
        // tests.
        quor_detail::reset_debug_log_for_tests();
        LogDebug("test start");
        m_Target = std::make_unique<plat::MemoryRenderTarget>(320, 240);
        d3d_screen_info s;
        s.width = 320;
        s.height = 240;
        s.surfaces[0] = s.surfaces[1] = s.surfaces[2] = m_Target.get();
        d3d_set_screen(s);
        plat::set_direct3d_factory(plat::recording_direct3d_factory(m_Rec));
        init_d3dlib(1, 10, 10, 4096);
        d3d_device.begin_scene(); // the overlay draws inside the frame's scene
        d3d_init_meshes(4);
        // Three vertices are enough, as the overlay's boxes come from the bounds: x from -1 to 1,
        // y from 0 to 1, z from -2 to 2.
        const plat::D3DLVERTEX v[3] = {{-1, 0, -2, 0, 0, 0, 0, 0}, {1, 1, 2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
        const std::uint16_t idx[3] = {0, 1, 2};
        m_Mesh = d3d_create_mesh(v, 3, idx, 3);
        // Eight objects exist, but only the first four get a mesh; the super cop and its target
        // use objects 4 and 5, which need none for the printed pages.
        for (int i = 0; i < 8; ++i)
            main_objects.get_new();
        for (int i = 0; i < 4; ++i) {
            c_3dobject& o = _d3d_objects[i];
            o.kind = 1;
            o.mesh = m_Mesh;
        }
        // Waypoint links are drawn only in tweak mode. The recorder is cleared last, so the draws
        // of the set-up are not counted.
        g_RaceInfo.tweak_mode = 1;
        m_Rec->keep_draws = true;
        m_Rec->clear();
    }
    // Undone in reverse: the scene ends before the library closes, and the factory goes only after
    // that, when no device made by it is in use.
    void TearDown() override
    {
        set_ai_debug_printer(nullptr);
        reset_overlay();
        d3d_device.end_scene();
        exit_d3dlib();
        plat::set_direct3d_factory(nullptr);
        set_debug_output(0, 0);
        AiRoad::TearDown();
    }
    // Picks out the draws of one primitive type, in the order they were made, so that lines and
    // triangles can be checked apart.
    std::vector<plat::RecordedDraw> Draws(int prim) const
    {
        std::vector<plat::RecordedDraw> out;
        for (const plat::RecordedDraw& d : m_Rec->draws)
            if (d.prim == prim)
                out.push_back(d);
        return out;
    }

    std::shared_ptr<plat::D3DRecorder> m_Rec = std::make_shared<plat::D3DRecorder>();
    std::unique_ptr<plat::MemoryRenderTarget> m_Target;
    int m_Mesh = -1;
};

TEST_F(AiDebugDraw, WaypointLinksAreRedLineListsFiveUnitsAboveTheWaypointsInTweakModeOnly)
{
    ai_debug_switches().waypoints = true;
    ai_debug_draw(4, 3); // chunks 4, 5 and, past the last, 0
    const std::vector<plat::RecordedDraw> lists = Draws(plat::D3DPT_LINELIST);
    ASSERT_EQ(lists.size(), 3u) << "one list of the right side per chunk (no left waypoints)";
    for (const plat::RecordedDraw& d : lists) {
        // An identity matrix means the vertices are already in road coordinates and can be
        // compared with waypoint positions directly.
        EXPECT_EQ(d.world._11, 1.0f);
        EXPECT_EQ(d.world._41, 0.0f);
        EXPECT_EQ(d.world._43, 0.0f);
        for (const plat::D3DLVERTEX& v : d.vertices) {
            EXPECT_EQ(v.color, 0xFFFF0000u);
            EXPECT_FLOAT_EQ(v.y, 5.0f);
        }
    }
    // Chunk 4: both lanes link forward, across and back: lane 0 to 5/0, 5/1, 3/0; lane 1
    // to 5/1, 5/0, 3/1.
    const std::vector<plat::D3DLVERTEX>& c4 = lists[0].vertices;
    // Two lanes with three links of two vertices each make 12. Chunk 5 keeps only the back link of
    // each lane (4), chunk 0 the forward and side links (8).
    ASSERT_EQ(c4.size(), 12u);
    EXPECT_FLOAT_EQ(c4[0].x, 20.0f);
    // Chunks lie 120 units apart, so the link from chunk 4 to chunk 5 runs from z 480 to 600.
    EXPECT_FLOAT_EQ(c4[0].z, 480.0f);
    EXPECT_FLOAT_EQ(c4[1].z, 600.0f);
    EXPECT_FLOAT_EQ(c4[3].x, 60.0f) << "the side link to the outer lane";
    EXPECT_EQ(lists[1].vertices.size(), 4u) << "the last chunk links only backwards";
    EXPECT_EQ(lists[2].vertices.size(), 8u) << "chunk 0 has no back links";

    m_Rec->clear();
    // The waypoint switch is still on and the range covers the whole road, so only the tweak mode
    // can be what stops the drawing.
    g_RaceInfo.tweak_mode = 0;
    ai_debug_draw(0, 6);
    EXPECT_TRUE(m_Rec->draws.empty());
}

TEST_F(AiDebugDraw, BoxesAreTwelveEdgesOrTwelveTrianglesInTheObjectsMatrix)
{
    ai_debug_switches().master = true;
    // Of the four cars only 0 and 1 should be drawn: 2 stands in chunk 5, past the window of
    // chunks 1 and 2, and 3 is in chunk 1 but inactive.
    Place(0, 1, 0);
    Place(1, 2, 1);
    Place(2, 5, 0); // outside the window
    main_objects[3].m_chunk = 1;
    main_objects[3].m_active = 0;
    // The box corners stay within the mesh's own bounds, so this shift must show up in the matrix
    // of the draw and not in its vertices.
    _d3d_objects[1].world._41 = 100.0f;
    struct Case {
        bool solid;
        int prim;
        std::size_t vertices;
    };
    // Twelve edges of two vertices make 24, and two triangles on each of the six faces make 36.
    for (const Case c : {Case{false, plat::D3DPT_LINELIST, 24}, Case{true, plat::D3DPT_TRIANGLELIST, 36}}) {
        SCOPED_TRACE(c.solid ? "solid" : "edges");
        m_Rec->clear();
        ai_debug_switches().solid_boxes = c.solid;
        ai_debug_draw(1, 2);
        const std::vector<plat::RecordedDraw> boxes = Draws(c.prim);
        ASSERT_EQ(boxes.size(), 2u) << "the active objects of chunks 1 and 2";
        for (const plat::RecordedDraw& d : boxes) {
            ASSERT_EQ(d.vertices.size(), c.vertices);
            for (const plat::D3DLVERTEX& v : d.vertices) {
                EXPECT_EQ(v.color, 0xFFFFFFFFu);
                EXPECT_TRUE(v.x == -1.0f || v.x == 1.0f);
                EXPECT_TRUE(v.y == 0.0f || v.y == 1.0f);
                EXPECT_TRUE(v.z == -2.0f || v.z == 2.0f);
            }
        }
        EXPECT_FLOAT_EQ(boxes[1].world._41, 100.0f) << "object 1 in its own matrix";
    }
}

TEST_F(AiDebugDraw, AFailingLineListIsLoggedAndDrawingGoesOn)
{
    ai_debug_switches().master = true;
    ai_debug_add_line(0, 0, 0, 1, 2, 3);
    m_Rec->fail("DrawPrimitive 2", plat::D3DERR_INVALIDPRIMITIVETYPE);
    // Logging is switched off first: the error has to reach the log all the same, and the output
    // must be off again afterwards.
    set_debug_output(0, 0);
    ai_debug_draw(0, 1);
    // The list is emptied although its draw failed, so a failure does not fill up the following
    // frames.
    EXPECT_EQ(ai_debug_line_vertex_count(), 0);
    const std::string log = testsupport::read_text("debug.txt");
    EXPECT_NE(log.find("D3DError DrawPrimitive\n["), std::string::npos) << log;
    EXPECT_FALSE(debug_output_enabled()) << "the log is left as it was";
}

using AiDebugDrawDeathTest = AiDebugDraw;

// Unlike the free lines, whose failure is only logged, these lists end the program. Each
// EXPECT_EXIT runs in its own child process, so the first exit does not keep the second from being
// tried.
TEST_F(AiDebugDrawDeathTest, AFailingBoxListOrRightWaypointListIsFatalWithItsText)
{
    ai_debug_switches().master = true;
    // Gives chunk 1 a car, without which there would be no box to draw and so no failure.
    Place(0, 1, 0);
    m_Rec->fail("DrawPrimitive 2", plat::D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EXIT(ai_debug_draw_chunk_objects(1, 1), ::testing::ExitedWithCode(1), "D3DError DrawPrimitive\n\\[.+\\]");
    EXPECT_EXIT(ai_debug_draw_waypoints(1, 1), ::testing::ExitedWithCode(1), "D3DError DrawPrimitive");
}

// The printed pages.
using aitest::g_Printed;

class AiDebugPages : public AiDebugDraw {
protected:
    // The base set-up comes first because its reset_overlay removes the printer and turns the
    // master off, which would undo the lines below.
    void SetUp() override
    {
        AiDebugDraw::SetUp();
        g_Printed.clear();
        set_ai_debug_printer(&aitest::record_printed);
        ai_debug_switches().master = true;
    }
    // Prints one page through the recording printer and returns its lines as "x,y text", emptied
    // beforehand so that lines of an earlier page do not mix in.
    static std::vector<std::string> Page(int page)
    {
        g_Printed.clear();
        ai_debug_switches().info_page = page;
        ai_debug_draw_info();
        return g_Printed;
    }
};

TEST_F(AiDebugPages, ARacersPageListsTheRacersLinkedToCars)
{
    // Entry 2 drives car 1, so the number in brackets must be the entry's and not the car's. The
    // rows follow at 40 and 56 without a gap for the unused entry 1.
    Link(0, 0).CreateFSM(RACING);
    Link(2, 1).CreateFSM(FOLLOW_PATH);
    const std::vector<std::string> want = {
        "10,10 AI debug info: Racer states",
        "10,40 [0] Racer : RACING - ",
        "10,56 [2] Racer : FOLLOW_PATH - ",
    };
    EXPECT_EQ(Page(1), want);
    // No cop is linked, so that page is down to its title, while page 0 and a master that is off
    // print nothing at all.
    EXPECT_EQ(Page(2), std::vector<std::string>{"10,10 AI debug info: Cop states"});
    EXPECT_EQ(Page(0), std::vector<std::string>{});
    ai_debug_switches().master = false;
    EXPECT_EQ(Page(1), std::vector<std::string>{});
}

TEST_F(AiDebugPages, TheSuperCopPagesPrintOnlyTheirTitlesWithoutASuperCop)
{
    const char* titles[] = {"AI debug info: Settings", "AI debug info: Objects", "AI debug info: Supercop behavior",
                            "AI debug info: Custom"};
    // The titles start at page 4, hence the offset.
    for (int page = 4; page <= 7; ++page)
        EXPECT_EQ(Page(page), std::vector<std::string>{std::string("10,10 ") + titles[page - 4]});
}

TEST_F(AiDebugPages, TheSuperCopsBehaviourPageShowsItsTargetAndDriveValues)
{
    CAIObject& cop = Link(AI_SUPERCOP, 4);
    cop.CreateFSM(CHASE);
    cop.m_AgentKind = AI_KIND_SUPERCOP; // as the race's agent set-up gives it
    cop.m_BehaviorIndex = 0;
    CAIManager::Instance().ReadBehaviorSettings(); // the generated BEHAVIOR.INI
    // The cop in chunk 2 goes 10 m/s, shown as 36 km/h (10 * 3.6); the target, object 5, is a
    // chunk ahead at 12.5 m/s.
    Place(4, 2, 1, 10.0f);
    Place(5, 3, 1, 12.5f);
    cop.m_SuperCopDamage = 250;
    cop.m_SuperCopTargetGap = 1;
    cop.m_SuperCopTargetSlowTime = 2.75f;
    cop.m_SuperCopStageTarget = 5;
    // A reference to the overlay's global view, so values changed here show on the next page
    // printed.
    AiSuperCopView& v = ai_supercop_view();
    v.stage = AI_STAGE_REAR_BASH;
    v.corner_speed = 20.0f;
    v.steer = -0.5f;
    // Pages show this as a whole number, cut off and not rounded: 80.9 gives 80, just as the slow
    // time of 2.75 gives 2.
    v.gas = 80.9f;
    v.brake = 0;
    v.turbo = true;
    const std::vector<std::string> without_target = Page(6);
    ASSERT_EQ(without_target.size(), 13u);
    EXPECT_EQ(without_target[1], "10,40 State : CHASE");
    EXPECT_EQ(without_target[2], "10,56 Stage : AI_STAGE_REAR_BASH");
    EXPECT_EQ(without_target[3], "10,88 Damage : 250");
    EXPECT_EQ(without_target[4], "10,104 Current speed : 10.000000");
    EXPECT_EQ(without_target[5], "10,120 Current speed (km/h): 36");
    EXPECT_EQ(without_target[8], "10,184 Steer : -0.500000");
    EXPECT_EQ(without_target[9], "10,200 Gas : 80");
    EXPECT_EQ(without_target[12], "10,248 Turbo : true");

    // A target adds seven lines in the middle, 13 becoming 20, so the steering line moves from
    // index 8 to 15, and down by 128 units: seven rows of 16 and a blank one.
    v.has_target = true;
    v.target_position = 2;
    v.target_distance = 30.0f;
    const std::vector<std::string> with_target = Page(6);
    ASSERT_EQ(with_target.size(), 20u);
    EXPECT_EQ(with_target[8], "10,184 position w.r.t. target : BEHIND");
    EXPECT_EQ(with_target[9], "10,200 target chunk distance : 1");
    EXPECT_EQ(with_target[10], "10,216 target distance : 30.000000");
    EXPECT_EQ(with_target[13], "10,264 target speed : 12.500000");
    EXPECT_EQ(with_target[14], "10,280 TargetInactiveTimer : 2");
    EXPECT_EQ(with_target[15], "10,312 Steer : -0.500000");

    // The custom page names the stage only in the staged states.
    EXPECT_EQ(Page(7)[2], "10,56 Stage : -");
    // The same stage that showed as "-" while chasing is now named, so it is the state that
    // decides and not the view.
    cop.ChangeState(BEHAVIOR_02);
    const std::vector<std::string> custom = Page(7);
    EXPECT_EQ(custom[2], "10,56 Stage : AI_STAGE_REAR_BASH");
    EXPECT_EQ(custom.back(), "10,280 Curve angle : 0.000000");
    EXPECT_EQ(Page(5)[1], "10,40 [26] Supercop : BEHAVIOR_02");
    EXPECT_EQ(Page(5).back(), "10,152 num lanes : 2");
    const std::vector<std::string> settings = Page(4);
    ASSERT_EQ(settings.size(), 15u);
    // The wanted text is built from the settings as loaded, so the test holds whatever values the
    // generated file has. std::to_string writes a float with six decimals, as the page does.
    const CAIBehavior& b = CAIManager::Instance().GetBehavior(0);
    EXPECT_EQ(settings[1], "10,40 Aggression : " + std::to_string(b.aggression));
    EXPECT_EQ(settings[6], "10,120 MaxCornerSpeed: " + std::to_string(b.maxCornerSpeed));
    EXPECT_EQ(settings[14], "10,248 CheatReplaceDistance : " + std::to_string(b.cheatReplaceDistance));
}

} // namespace
