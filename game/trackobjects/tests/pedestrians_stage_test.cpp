// The generated stage's pedestrians: the area over lane 1 and the shoulder of the first
// straight with the right barrier's rails as its walls, the two pedestrians in it, their
// threat and advice with a scripted car, their states, and a car passing at 100 km/h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/road_records.hpp"
#include "game/characters/pedestrian.hpp"
#include "game/characters/pedestrian_area.hpp"
#include "game/characters/pedestrian_states.hpp"
#include "game/effects/debug_lines.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "gen/track_objects.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "track_stage.hpp"

using tobtest::TrackStage;

namespace {

// 100 / 3.6 gives 27.8 metres per second, while positions on the road count ten units to the
// metre. The passing car at the end therefore moves by kKmh100 * 10 * 0.02, about 5.56 units, in
// one 0.02 s frame.
constexpr float kKmh100 = 100.0f / 3.6f; // the car's own velocity, in its axes

// The tests share one pattern: StartManager first, then SetState for a known starting state,
// PlayerNear to place the car, Advise to let the pedestrian react, and StateOf to read the result.
// The car is driven by hand: it stands wherever the last PlaceCar put it, and its velocity is what
// the threat is judged by.
class Pedestrians : public TrackStage {
protected:
    void SetUp() override
    {
        // Cleared before the base class loads the stage, so that debug lines found afterwards come
        // from the load itself. The test of the debug switch relies on this when it expects no
        // lines at all.
        clear_debug_lines();
        g_PlayerObject = -1;
        TrackStage::SetUp();
    }
    void TearDown() override
    {
        // One test turns the switch on. Turning it off here also covers a test that ends early at
        // a failed ASSERT, so the next stage loads without the lifted outline.
        GetDebugPedestrians().Set("0");
        clear_debug_lines();
        g_PlayerObject = -1;
        TrackStage::TearDown();
    }

    static int AreaObject() { return ObjectNamed("PEDAREA"); }
    static CPedestrian* Woman() { return PedestrianOf("Woman"); }
    static CPedestrian* Man() { return PedestrianOf("Man"); }
    // Scans the used objects by rising index and returns the first pedestrian of that type, or
    // null if there is none. Most tests dereference the result directly, so they need a stage
    // loaded with pedestrians enabled.
    static CPedestrian* PedestrianOf(const std::string& type)
    {
        for (int i = 0; i < main_objects.size(); ++i)
            if (main_objects.get_used(i) && find_pedestrian(i) != nullptr && find_pedestrian(i)->TypeName() == type)
                return find_pedestrian(i);
        return nullptr;
    }
    // The pedestrians' objects are drawn from their first walk frame.
    static int WomanObject() { return ObjectNamed("WOMAN_WALK0000"); }
    static int ManObject() { return ObjectNamed("MAN_WALK0000"); }

    // The point at an offset across the road (right positive) and a distance along it from
    // a chunk's entry point, on the entry point's height.
    static D3DVECTOR RoadPoint(int chunk, float offset, float along = 0.0f)
    {
        const c_chunk& c = g_road.chunk(chunk);
        return {c.m_point.x + c.m_lateral.x * offset + c.m_direction.x * along, c.m_point.y,
                c.m_point.z + c.m_lateral.z * offset + c.m_direction.z * along};
    }

    // A car: the area's 45-wide mesh, not drawn, driving along +z when it moves.
    int AddCar()
    {
        // The mesh is borrowed from the area's object, so the stage must be loaded before a car
        // can be added.
        const int mesh = main_objects[AreaObject()].get_mesh();
        const int car = add_main_object_mesh(0, 0, 0, 0, 0, 0, mesh, -1, nullptr, 0, 0);
        main_objects[car].m_drawn = 0;
        return car;
    }
    // The car keeps the angles it was made with, all zero, so its own forward axis is the world's
    // +z. A car at a negative dz from a pedestrian therefore approaches with a positive speed, and
    // one at a positive dz drives away.
    static void PlaceCar(int car, const D3DVECTOR& at, float forward, int chunk = -1)
    {
        c_3dobject& o = d3d_get_object(main_objects[car].m_object3d);
        o.position = at;
        o.update_matrix();
        main_objects[car].m_velocity = {0.0f, 0.0f, forward};
        // Without a given chunk the search starts from the car's last one. The max keeps a car
        // that has no chunk yet from starting the search at a negative index.
        main_objects[car].m_chunk =
            chunk >= 0 ? chunk : g_road.find_chunk(std::max(main_objects[car].m_chunk, 0), at.x, at.y, at.z);
    }
    // The player's car at the woman's position moved by (dx, dz), with its speed.
    int PlayerNear(const CPedestrian& p, float dx, float dz, float forward)
    {
        // One car serves the whole test: the first call makes it, later calls move it. The
        // position is relative to where the pedestrian is now, so a call after she has moved puts
        // the car somewhere else in the world.
        if (m_Car < 0)
            m_Car = AddCar();
        g_PlayerObject = m_Car;
        const D3DVECTOR at = p.Position();
        PlaceCar(g_PlayerObject, {at.x + dx, at.y, at.z + dz}, forward);
        return g_PlayerObject;
    }
    // The object manager's start: every pedestrian finds its area and sees the player.
    void StartManager()
    {
        // A test that has not placed a car gets one standing 2000 units behind the woman, so the
        // start finds a player who alarms nobody. A car placed earlier stays where it is. This
        // must come before Init, which looks for the player.
        if (m_Car < 0)
            PlayerNear(*Woman(), -30.0f, -2000.0f, 0.0f);
        CObjectManager::Instance().Lock();
        CObjectManager::Instance().Init();
    }
    static void Advise(CPedestrian& p)
    {
        // The threat is refreshed first; otherwise the advice would be based on where the car was
        // before the last PlaceCar.
        p.UpdateThreat();
        p.Advise(p.Threat());
    }
    static std::string StateOf(const CPedestrian& p) { return pedestrian_state_name(p.CurrentState()); }
    // The walls of an area that lie on the right barrier's rail of a chunk.
    static int WallsOnRail(const PedestrianArea& area, int chunk)
    {
        // Index 1 is the right barrier. The rail is stored as a start and a delta, so its far end
        // is the sum of the two.
        const c_rail& rail = g_rails[g_road.chunk(chunk).m_rails[1]];
        const D3DVECTOR a = rail.m_start, b = vec3_add(rail.m_start, rail.m_delta);
        int n = 0;
        for (const Wall& w : area.Walls()) {
            const auto same = [](const D3DVECTOR& p, const D3DVECTOR& q) {
                return std::abs(p.x - q.x) < 0.5f && std::abs(p.z - q.z) < 0.5f;
            };
            // Both directions count as a match, because an area may store a wall from the rail's
            // end to its start to keep all its walls running the same way round.
            if ((same(w.m_Start, a) && same(w.m_End, b)) || (same(w.m_Start, b) && same(w.m_End, a)))
                ++n;
        }
        return n;
    }
    // gtest builds a new fixture object for each test, so each one starts without a car.
    int m_Car = -1; // the player's car of a test

    static c_obj_box BoxOf(int object)
    {
        c_obj_box box;
        get_main_object_box(object, &box);
        return box;
    }
};

} // namespace

// ---- Areas ---------------------------------------------------------------------------------

TEST_F(Pedestrians, TheAreaHoldsItsBorderButNothingBeyondAndDrawsPointsInside)
{
    ASSERT_EQ(CAreaList::Instance().Count(), 1);
    // The stage's area on whole coordinates, so a border point survives the way back.
    c_obj_box box = CAreaList::Instance().GetArea(0).Box();
    box.m_position = {std::round(box.m_position.x), std::round(box.m_position.y), std::round(box.m_position.z)};
    const PedestrianArea area(box, -1);
    EXPECT_EQ(d3d_get_object(main_objects[AreaObject()].m_object3d).visible, 0); // never drawn
    // The corners are offsets from the box's position in its own unrotated axes: corner 0 holds
    // the lowest x and z, corner 1 the highest x, corner 2 the highest z. The cases below use
    // these axes too, so each point is turned by the box's angle and then moved to its position.
    const float x0 = box.m_corners[0].x, x1 = box.m_corners[1].x, z0 = box.m_corners[0].z, z1 = box.m_corners[2].z;
    struct Case {
        float x, z;
        bool inside;
    };
    // A point exactly on the border counts as inside, and one 0.01 beyond it as outside. Each of
    // the four sides has its own outside case, so a wrong comparison on a single side shows.
    for (const Case c : {Case{x0, z0, true}, Case{x1, z1, true}, Case{x0, 0.0f, true}, Case{0.0f, z1, true},
                         Case{x0 - 0.01f, 0.0f, false}, Case{x1 + 0.01f, 0.0f, false}, Case{0.0f, z0 - 0.01f, false},
                         Case{0.0f, z1 + 0.01f, false}}) {
        D3DVECTOR world;
        rotate_y_by_angle(&world, {c.x, 25.0f, c.z}, box.m_angle);
        EXPECT_EQ(area.Contains(vec3_add(world, box.m_position)), c.inside) << c.x << " " << c.z;
    }
    // The area lies over lane 1 and the shoulder: 40 to 85 right of the centre line.
    const float lane1 = gen::track_objects::kLane1;
    EXPECT_TRUE(area.Contains(RoadPoint(7, lane1)));
    EXPECT_FALSE(area.Contains(RoadPoint(7, gen::track_objects::kPlayerLane0)));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(area.Contains(area.RandomPoint()));
}

TEST_F(Pedestrians, TheRailsAlongTheEdgesAreWallsRunningOneWayRoundTheCentre)
{
    const PedestrianArea area = CAreaList::Instance().GetArea(0);
    const auto& p = gen::track_objects::kPedestrianArea;
    // The right barrier of the area's four chunks; the left barrier lies 130 away.
    ASSERT_EQ(area.Walls().size(), 4u);
    for (int chunk = p.first_chunk; chunk < p.end_chunk; ++chunk)
        EXPECT_EQ(WallsOnRail(area, chunk), 1) << chunk;
    // WallsOnRail accepts either direction, so the direction is checked here: seen from the area's
    // centre, the signed angle from a wall's start to its end must not be negative.
    for (const Wall& w : area.Walls())
        EXPECT_GE(angle_between_xz(vec3_subtract(w.m_Start, area.Box().m_position),
                                   vec3_subtract(w.m_End, area.Box().m_position)),
                  0.0f);

    // Moved half a chunk along: the rails at both ends have one end 60 beyond the edge.
    c_obj_box shifted = area.Box();
    // The box first moves a whole chunk, 120 units, and the next statement takes half of that
    // back, which leaves it 60 along. The first chunk's rail and the one after the range then each
    // stick out by 60 and are dropped, leaving the three rails that lie wholly inside.
    shifted.m_position = vec3_add(shifted.m_position, vec3_subtract(RoadPoint(8, 0), RoadPoint(7, 0)));
    shifted.m_position =
        vec3_subtract(shifted.m_position, vec3_divide(vec3_subtract(RoadPoint(8, 0), RoadPoint(7, 0)), 2));
    const PedestrianArea moved(shifted, AreaObject());
    EXPECT_EQ(WallsOnRail(moved, p.first_chunk), 0);
    EXPECT_EQ(WallsOnRail(moved, p.end_chunk), 0);
    EXPECT_EQ(moved.Walls().size(), 3u);
}

TEST_F(Pedestrians, ARailListedByTwoChunksOfTheRangeIsAddedTwice)
{
    const auto& p = gen::track_objects::kPedestrianArea;
    c_chunk& next = g_road.chunk(p.chunk + 1);
    // The neighbouring chunk lists the same rail for a moment. The area has to be built between
    // this line and the decrement, since it reads the chunks' lists while it is constructed. The
    // rail is not filtered out as a duplicate: four walls become five.
    next.m_rails[next.m_rail_count++] = g_road.chunk(p.chunk).m_rails[1];
    const PedestrianArea area(CAreaList::Instance().GetArea(0).Box(), AreaObject());
    --next.m_rail_count;
    EXPECT_EQ(WallsOnRail(area, p.chunk), 2);
    EXPECT_EQ(area.Walls().size(), 5u);
}

TEST_F(Pedestrians, OfTwoOverlappingAreasTheFirstAddedHoldsAPedestrianInBoth)
{
    const c_obj_box stage = CAreaList::Instance().GetArea(0).Box();
    c_obj_box other = stage; // ten units farther out: both hold the woman at 50
    D3DVECTOR out;
    rotate_y_by_angle(&out, {10.0f, 0.0f, 0.0f}, stage.m_angle);
    other.m_position = vec3_add(other.m_position, out);
    const c_obj_box woman = BoxOf(WomanObject());
    for (const bool stage_first : {true, false}) {
        // Emptying the list first leaves the order of the two Add calls as the only difference
        // between the passes.
        CAreaList::Instance().Clear();
        CAreaList::Instance().Add(stage_first ? stage : other, AreaObject());
        CAreaList::Instance().Add(stage_first ? other : stage, AreaObject());
        // Index 0 alone would not tell which box won, so the next line compares positions to show
        // that the list keeps the order in which areas were added.
        ASSERT_EQ(CAreaList::Instance().FindArea(woman), 0);
        EXPECT_EQ(CAreaList::Instance().GetArea(0).Box().m_position.x, (stage_first ? stage : other).m_position.x);
    }
    // A box outside both belongs to no area.
    EXPECT_EQ(CAreaList::Instance().FindArea(BoxOf(ObjectNamed("PILON"))), CAreaList::INVALIDAREA);
}

TEST_F(Pedestrians, OnlyTheDebugSwitchLiftsTheOutlineOntoTheRoadAndDrawsIt)
{
    // Off (as the stage loaded): the object's chunk and the box heights are its own.
    const int object = AreaObject();
    const auto& p = gen::track_objects::kPedestrianArea;
    EXPECT_EQ(main_objects[object].m_chunk, p.chunk);
    const c_obj_box own = BoxOf(object);
    const PedestrianArea plain = CAreaList::Instance().GetArea(0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plain.Box().m_corners[i].y, own.m_corners[i].y);
    EXPECT_TRUE(debug_lines().empty());

    // On: each corner 0.1 above the road under it; the outline and the walls drawn.
    GetDebugPedestrians().Set("1");
    // This adds a second area for the same object behind the one made at load, which is why Last()
    // is read here and GetArea(0) above.
    add_pedestrian_area(object);
    const PedestrianArea lifted = CAreaList::Instance().Last();
    for (int i = 0; i < 4; ++i) {
        const D3DVECTOR c = lifted.Corner(i);
        const int chunk = g_road.find_chunk(p.chunk, c.x, c.y, c.z);
        // The height compared is that of the chunk's entry point, not of the road right under the
        // corner, so the tolerance of 3 is far wider than the lift of 0.1.
        EXPECT_NEAR(c.y, g_road.chunk(chunk).m_point.y + 0.1f, 3.0f) << i;
    }
    int red = 0, cyan = 0;
    // The colour and width tell the two kinds apart: four red lines for the box's edges and four
    // cyan ones for its walls. None may be a one-frame line, as they are added once and have to
    // stay.
    for (const DebugLine& l : debug_lines()) {
        EXPECT_FALSE(l.one_frame);
        red += l.from_colour == 0xFFFF0000u && l.width == 0.5f ? 1 : 0;
        cyan += l.from_colour == 0xFF00FFFFu && l.width == 1.0f ? 1 : 0;
    }
    EXPECT_EQ(red, 4);
    EXPECT_EQ(cyan, 4);
}

// ---- Threat and advice ---------------------------------------------------------------------

TEST_F(Pedestrians, AStandingCarLeavesThePedestrianWalkingUnlessItIsWithinTheGhostDistance)
{
    StartManager();
    CPedestrian& woman = *Woman();
    // GHOST_DISTANCE is a squared distance; the walking test takes its root to get units. Between
    // the centres, (-5, -5) is 50 squared and (-30, -40) is 2500 squared, and the cases expect the
    // limit to lie between them.
    ASSERT_GT(woman.GHOST_DISTANCE(), 0.0f);
    struct Case {
        float dx, dz, forward;
        const char* state;
    };
    // Speed squared after the factor 10: 0.03 gives 0.09 (standing), 0.04 gives 0.16.
    for (const Case c : {Case{-30.0f, -40.0f, 0.0f, "PS_WALK"}, Case{-30.0f, -40.0f, 0.03f, "PS_WALK"},
                         Case{-5.0f, -5.0f, 0.0f, "PS_GHOST"}, Case{-5.0f, -5.0f, kKmh100, "PS_GHOST"},
                         Case{-30.0f, -40.0f, kKmh100, "PS_FROZEN"}}) {
        // Each case starts from walking again, because the state left by the case before would
        // change what the advice leads to.
        woman.SetState(PS_WALK);
        PlayerNear(woman, c.dx, c.dz, c.forward);
        Advise(woman);
        EXPECT_EQ(StateOf(woman), c.state) << c.dx << " " << c.dz << " " << c.forward;
    }
}

TEST_F(Pedestrians, ACarDrivingAwayNeverAlarms)
{
    StartManager();
    CPedestrian& woman = *Woman();
    PlayerNear(woman, -30.0f, 20.0f, kKmh100); // just past her, driving on
    woman.SetState(PS_WALK);
    Advise(woman);
    // The largest float stands for a car that does not arrive. TimeSq is a squared time, so any
    // real arrival gives a far smaller number.
    EXPECT_EQ(woman.Threat().TimeSq(), 3.4028235e38f);
    EXPECT_EQ(StateOf(woman), "PS_WALK");
    // The same car coming: a time, and she reacts.
    PlayerNear(woman, -30.0f, -60.0f, kKmh100);
    // She is still in PS_WALK from above. The car needs roughly a quarter of a second for the 60
    // units at about 278 units per second, so the squared time is far below 1.
    Advise(woman);
    EXPECT_LT(woman.Threat().TimeSq(), 1.0f);
    EXPECT_NE(StateOf(woman), "PS_WALK");
}

TEST_F(Pedestrians, ANearerOpponentReplacesThePlayerAFartherOneOnlyWhenItArrivesStrictlySooner)
{
    StartManager();
    ASSERT_GE(get_nr_opponents(), 1);
    CPedestrian& woman = *Woman();
    const int opponent = AddCar();
    // This seam tells the threat update which object is the opponent's car. Without it the
    // opponent placed below would not be considered.
    bonus_seam_values().racer_objects = {opponent};
    const D3DVECTOR at = woman.Position();
    struct Case {
        float player_dz, player_speed, opponent_dz, opponent_speed;
        bool opponent;
    };
    // Arrival times along z at ten units per metre: in the first case the player needs about 1.1 s
    // and the opponent 20 s, yet the nearer opponent wins. In the second the opponent needs 0.54 s
    // against 0.72 s and wins from farther away. In the third it needs 1.44 s and loses. Both cars
    // share the same sideways offset, so dz alone decides which is nearer.
    for (const Case c : {
             Case{-300.0f, kKmh100, -200.0f, 1.0f, true},        // nearer, far slower: still the threat
             Case{-200.0f, kKmh100, -300.0f, 2 * kKmh100, true}, // farther but sooner
             Case{-200.0f, kKmh100, -400.0f, kKmh100, false},    // farther and later
             Case{-200.0f, kKmh100, -300.0f, 0.0f, false},       // farther and standing
             Case{-200.0f, kKmh100, -200.0f, kKmh100, false},    // equal: the player's car stays
         }) {
        PlayerNear(woman, -30.0f, c.player_dz, c.player_speed);
        PlaceCar(opponent, {at.x - 30.0f, at.y, at.z + c.opponent_dz}, c.opponent_speed);
        woman.UpdateThreat();
        EXPECT_EQ(woman.Threat().Object(), c.opponent ? opponent : g_PlayerObject)
            << c.player_dz << " " << c.opponent_dz << " " << c.opponent_speed;
    }
}

TEST_F(Pedestrians, TheAdviceTableTurnsEachStatesAdviceIntoTheNextState)
{
    StartManager();
    CPedestrian& woman = *Woman();
    const PedestrianArea stage = woman.Area();
    PedestrianArea point_area; // no size: no run or jump target is free
    struct Case {
        int from;
        float dx, dz, forward;
        bool tiny;
        const char* state;
    };
    const float slow = 1.0f;
    // Times along z explain the choices. From walking, 1000 units at 278 per second are 3.6 s and
    // change nothing, 100 at 50 are 2 s and leave time to run, and 60 at 278 are 0.2 s, so she
    // freezes. From frozen, 15 units at 10 per second are 1.5 s, enough for a jump, and 9 at 0.7
    // are about 13 s, enough to reach the wall.
    for (const Case c : {
             Case{PS_WALK, -30.0f, -1000.0f, kKmh100, false, "PS_WALK"},  // 0: far off
             Case{PS_WALK, 30.0f, -100.0f, 5.0f, false, "PS_RUN"},        // 1: it faces the car
             Case{PS_WALK, 30.0f, -100.0f, 5.0f, true, "PS_FROZEN"},      // 1 with no run target
             Case{PS_WALK, -30.0f, -60.0f, kKmh100, false, "PS_FROZEN"},  // 2: very soon
             Case{PS_FROZEN, -30.0f, -30.0f, kKmh100, true, "PS_FROZEN"}, // 3, no wall, no side
             Case{PS_FROZEN, 12.0f, -15.0f, slow, false, "PS_JUMP"},      // 3, the wall too far
             Case{PS_FROZEN, -12.0f, -9.0f, 0.07f, false, "PS_WALL"},     // 3, time to reach it
         }) {
        // The area is set before the state, because entering PS_WALK can pick a target inside it.
        // It is set in every pass, so a case after a tiny one gets the stage's area back.
        woman.SetAreaForTests(c.tiny ? point_area : stage);
        woman.SetState(c.from);
        PlayerNear(woman, c.dx, c.dz, c.forward);
        Advise(woman);
        EXPECT_EQ(StateOf(woman), c.state) << pedestrian_state_name(c.from) << " " << c.dz;
    }
}

// ---- States --------------------------------------------------------------------------------

TEST_F(Pedestrians, EachPedestrianIsDrawnLitByTheRoadWithItsCharactersJumpCry)
{
    // WOMAN_WALK0000 loses its last nine characters, _WALK0000, and leaves WOMAN; MAN_WALK0000
    // leaves MAN in the same way.
    EXPECT_EQ(Woman()->TypeName(), "Woman"); // the object's name without its last nine
    EXPECT_EQ(Man()->TypeName(), "Man");
    for (const int object : {WomanObject(), ManObject()}) {
        EXPECT_EQ(main_objects[object].m_drawn, 1);
        EXPECT_EQ(main_objects[object].m_flags & 2, 2);
        EXPECT_EQ(d3d_get_object(main_objects[object].m_object3d).alpha, 0);
    }
    int women = 0, men = 0;
    for (const std::string& call : bonus_seam_calls()) {
        // rfind with position 0 is a test for a prefix. The cry's number after PEDF or PEDM
        // varies, so only the part before it is compared, and exactly one source per character is
        // expected.
        if (call.rfind("sound source " + std::to_string(WomanObject()) + " PEDF", 0) == 0)
            ++women;
        if (call.rfind("sound source " + std::to_string(ManObject()) + " PEDM", 0) == 0)
            ++men;
    }
    EXPECT_EQ(women, 1);
    EXPECT_EQ(men, 1);
    const std::string cry = Woman()->JumpState().SoundName();
    // The name is PEDF and one digit from 1 to 5. The ASSERT on its length protects the reads of
    // cry[4] below.
    ASSERT_EQ(cry.size(), 5u);
    EXPECT_GE(cry[4], '1');
    EXPECT_LE(cry[4], '5');
}

TEST_F(Pedestrians, TurningCloseTheLastStepExactlyAndNeverOvershoots)
{
    StartManager();
    CPedestrian& woman = *Woman();
    CPedestrianState& state = woman.WalkState();
    const float step = g_timer.get_frame_time() * CPedestrianState::TURN_RATE;
    struct Case {
        float from;
        D3DVECTOR direction;
    };
    for (const Case c : {Case{0.0f, {1, 0, 0}}, Case{0.0f, {-1, 0, 0}}, Case{2000.0f, {0, 0, 1}},
                         Case{-2000.0f, {0, 0, -1}}, Case{100.0f, {1, 0, 1}}, Case{1024.0f, {0.3f, 0, -1}}}) {
        woman.SetOrientation({0.0f, c.from, 0.0f});
        // The target is worked out here independently of the code under test. Wrapping it, and
        // each difference taken from it, makes the distance left the shorter way round, also for
        // starts such as 2000 and -2000.
        const float target = WrapAngleUnits(static_cast<float>(RadToAngleUnits(heading_xz(c.direction)) - 1024));
        float left = std::abs(WrapAngleUnits(c.from - target));
        for (int frame = 0; frame < 40; ++frame) {
            state.TurnTowards(c.direction);
            const float now = d3d_get_object(main_objects[woman.GetObject()].m_object3d).angles.y;
            const float remaining = std::abs(WrapAngleUnits(now - target));
            ASSERT_LE(remaining, left) << c.from << " frame " << frame; // never past the target
            // A frame either lands exactly on the target or closes a full step; the 0.01 only
            // allows for float rounding. A turn that stalls short of the target fails here, and
            // one that swings past it is caught by the check above.
            ASSERT_TRUE(remaining == 0.0f || left - remaining >= step - 0.01f) << c.from;
            left = remaining;
        }
        EXPECT_EQ(WrapAngleUnits(d3d_get_object(main_objects[woman.GetObject()].m_object3d).angles.y), target);
    }
}

TEST_F(Pedestrians, WalkingPicksANewTargetOnItsTargetAndBeforeTheGhostDistance)
{
    StartManager();
    CPedestrian& woman = *Woman();
    woman.SetState(PS_WALK);
    // Entering on its target (where it was made): a new target at once.
    const D3DVECTOR start = woman.Position();
    EXPECT_FALSE(point_equals(woman.WalkState().Target(), start));
    EXPECT_TRUE(woman.Area().Contains(woman.WalkState().Target()));
    EXPECT_GT(point_length_xz(woman.WalkState().Velocity()), 0.0f);

    // A standing car just beyond the next step: she stops and walks elsewhere.
    const D3DVECTOR v = woman.WalkState().Velocity();
    const D3DVECTOR dir = vec3_divide(v, point_length_xz(v));
    const float ghost = std::sqrt(woman.GHOST_DISTANCE());
    // The car stands 0.01 outside the ghost distance, straight ahead of her. Where she is now is
    // still allowed, but any step towards the car would bring her inside.
    PlayerNear(woman, dir.x * (ghost + 0.01f), dir.z * (ghost + 0.01f), 0.0f);
    // The threat is set directly, without UpdateThreat and Advise, so she stays in PS_WALK and the
    // check made by the walking step itself is what gets tested.
    woman.SetThreatForTests(PedestrianThreat(g_PlayerObject));
    const D3DVECTOR target = woman.WalkState().Target();
    woman.WalkState().Step();
    EXPECT_TRUE(point_equals(woman.Position(), start));
    EXPECT_FALSE(point_equals(woman.WalkState().Target(), target));

    // With the car away she walks.
    PlayerNear(woman, 0.0f, -3000.0f, 0.0f);
    woman.WalkState().Step();
    EXPECT_FALSE(point_equals(woman.Position(), start));
}

TEST_F(Pedestrians, AnAreaWithoutSizeLeavesTheWalkerStandingInsteadOfHanging)
{
    StartManager();
    CPedestrian& woman = *Woman();
    // All corners are zero, so each random point is the box's position. No target other than her
    // own place exists, and a search that went on until it found one would not end.
    c_obj_box point{};
    point.m_position = woman.Position();
    woman.SetAreaForTests(PedestrianArea(point, -1));
    ASSERT_TRUE(point_equals(woman.Area().RandomPoint(), woman.Position()));
    woman.SetState(PS_WALK);
    for (int i = 0; i < 5; ++i)
        woman.WalkState().Update();
    EXPECT_TRUE(point_equals(woman.Position(), point.m_position));
    EXPECT_EQ(point_length_xz(woman.WalkState().Velocity()), 0.0f);
}

TEST_F(Pedestrians, RunAndJumpStepsThatLeaveTheAreaAreSkippedWhileTheStateGoesOn)
{
    StartManager();
    CPedestrian& woman = *Woman();
    PlayerNear(woman, -30.0f, -100.0f, 5.0f);
    Advise(woman);
    struct Case {
        int state;
        bool inside;
    };
    for (const Case c : {Case{PS_RUN, true}, Case{PS_RUN, false}, Case{PS_JUMP, true}, Case{PS_JUMP, false}}) {
        const PedestrianArea stage = CAreaList::Instance().GetArea(0);
        woman.SetAreaForTests(stage);
        woman.SetState(c.state);
        if (c.state == PS_JUMP)
            woman.JumpState().SetPhase(1);
        c_obj_box point{};
        point.m_position = woman.Position();
        // The area shrinks to her own position only after the state was entered, so the state had
        // the whole stage to choose its target from. Its next step then leaves the area.
        if (!c.inside)
            woman.SetAreaForTests(PedestrianArea(point, -1));
        const D3DVECTOR before = woman.Position();
        woman.GetState().Update();
        EXPECT_EQ(point_equals(woman.Position(), before), !c.inside) << c.state;
        EXPECT_EQ(woman.CurrentState(), c.state);
    }
}

TEST_F(Pedestrians, AWallNearerThanOneIsTakenAtOnceWithTheFreezeAgainstIt)
{
    StartManager();
    CPedestrian& woman = *Woman();
    const std::vector<Wall>& walls = woman.WallState().Walls();
    ASSERT_FALSE(walls.empty());
    // The pedestrian's walls lie 2.0 off the area's.
    const Wall& area_wall = woman.Area().Walls()[0];
    EXPECT_NEAR(distance_to_segment_xz({area_wall.m_Start, area_wall.m_End}, walls[0].m_Start), 2.0f, 0.01f);
    // Half a unit from the wall, inwards.
    const D3DVECTOR centre = woman.Area().Box().m_position;
    const Segment wall{walls[1].m_Start, walls[1].m_End};
    // The foot of the centre on the wall's line gives a point to measure from, and the unit vector
    // from it to the centre points inwards. Half a unit along it is below the limit of 1, so she
    // is put on the wall at once and starts in phase 1.
    const D3DVECTOR on = closest_point_on_line(wall, centre);
    const D3DVECTOR in = vec3_divide(vec3_subtract(centre, on), point_length_xz(vec3_subtract(centre, on)));
    woman.SetPosition({on.x + in.x * 0.5f, on.y, on.z + in.z * 0.5f});
    PlayerNear(woman, -30.0f, -3000.0f, kKmh100);
    woman.SetState(PS_WALL);
    EXPECT_EQ(woman.WallState().Phase(), 1);
    EXPECT_NEAR(woman.Position().x, on.x, 0.01f);
    EXPECT_NEAR(woman.Position().z, on.z, 0.01f);
    const int freeze = woman.GetAnimationList()->GetAnimationIndex("FREEZE_WALL");
    const CAnimation* now = woman.CAnimCharacter::GetState().m_CurrentAnimation;
    // The freeze may already be playing or still wait behind the current motion; both count as
    // taken.
    EXPECT_TRUE(now == woman.GetAnimationList()->GetAnimation(freeze) || woman.QueuedMotions() == 1);

    // Two units off: it runs there first.
    woman.SetPosition({on.x + in.x * 2.0f, on.y, on.z + in.z * 2.0f});
    // Two units are above the limit, so the same state starts in phase 0, the run to the wall.
    woman.SetState(PS_WALL);
    EXPECT_EQ(woman.WallState().Phase(), 0);
}

TEST_F(Pedestrians, TheJumpRunsItsThreePhasesAndTakesAdviceOnlyAtTheEnd)
{
    StartManager();
    CPedestrian& woman = *Woman();
    // The same placing as the jump case of the advice table: from frozen, a slow car 15 units away
    // leads to a jump.
    PlayerNear(woman, 12.0f, -15.0f, 1.0f);
    woman.SetState(PS_FROZEN);
    Advise(woman);
    ASSERT_EQ(StateOf(woman), "PS_JUMP");
    EXPECT_EQ(woman.JumpState().Phase(), 0);
    const std::string cry = "object sound " + std::to_string(woman.GetObject()) + " 0";
    EXPECT_NE(std::find(bonus_seam_calls().begin(), bonus_seam_calls().end(), cry), bonus_seam_calls().end());
    // The car stops far off: any advice would send her walking.
    PlayerNear(woman, -30.0f, -3000.0f, 0.0f);
    std::vector<int> phases;
    const D3DVECTOR start = woman.Position();
    // A phase is recorded only when it differs from the last one. If advice were taken during
    // phase 0 or 1, she would walk off early and the list would end short. The limit of 200 frames
    // ends the loop if the jump gets stuck.
    for (int frame = 0; frame < 200 && woman.CurrentState() == PS_JUMP; ++frame) {
        if (phases.empty() || phases.back() != woman.JumpState().Phase())
            phases.push_back(woman.JumpState().Phase());
        woman.DoOnFrameCall();
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(StateOf(woman), "PS_WALK");
    EXPECT_GT(point_length_xz(vec3_subtract(woman.Position(), start)), 1.0f); // she jumped aside
}

TEST_F(Pedestrians, AGhostBlinksEveryThirtySecondOfASecondAndShowsAgainOnLeaving)
{
    StartManager();
    CPedestrian& woman = *Woman();
    const int object = woman.GetObject();
    PlayerNear(woman, -3.0f, -3.0f, kKmh100);
    Advise(woman);
    ASSERT_EQ(StateOf(woman), "PS_GHOST");
    std::vector<int> shown;
    for (int tick = 0; tick < 8; ++tick) {
        // The half puts each time in the middle of its 1/32 s slot, so rounding cannot move it
        // into the next. 100 s is slot 3200, an even one that shows her; tick 1 falls in slot
        // 3201, an odd one that hides her.
        g_timer.m_time = 100.0f + (static_cast<float>(tick) + 0.5f) / 32.0f;
        woman.GetState().Update();
        shown.push_back(main_objects[object].m_drawn);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
    // The car beyond the ghost distance: shown whatever the time.
    g_timer.m_time = 100.0f + 1.5f / 32.0f;
    // The time set above lies in an odd slot, which would hide a blinking ghost, so being drawn
    // can only come from the car's distance.
    PlayerNear(woman, -30.0f, -30.0f, kKmh100);
    woman.GetState().Update();
    EXPECT_EQ(main_objects[object].m_drawn, 1);
    // Leaving while hidden shows her.
    PlayerNear(woman, -3.0f, -3.0f, kKmh100);
    woman.GetState().Update();
    // She has to be hidden at this point, or the check after leaving would prove nothing.
    ASSERT_EQ(main_objects[object].m_drawn, 0);
    woman.SetState(PS_FROZEN);
    EXPECT_EQ(main_objects[object].m_drawn, 1);
    g_timer.m_time = 0.0f;
}

TEST_F(Pedestrians, AGhostDistanceOfZeroFailsAtTheFirstGhostStep)
{
    // The zero must be in the map before the pedestrian below is constructed with that type, and
    // StartManager runs after it so that the new one gets its area and the player too.
    g_TriggerMap["Woman"].GhostDistance = 0.0f;
    auto* ghostless = new CPedestrian(ManObject(), CAnimationSystem::Instance().GetCharacter("Woman"), "Woman");
    StartManager();
    ghostless->SetState(PS_GHOST);
    std::string failure;
    // If nothing is thrown, the text stays empty and the search below fails the test.
    try {
        ghostless->GetState().Update();
    } catch (const CQuorException& e) {
        failure = e.what();
    }
    EXPECT_NE(failure.find("Pedestrian().GHOST_DISTANCE() > 0"), std::string::npos) << failure;
}

// ---- A car passing ---------------------------------------------------------------------------

TEST_F(Pedestrians, ACarPassingAt100AlarmsBothAndTheyWalkAgainAfterIt)
{
    const int car = AddCar();
    // Setting m_Car here keeps StartManager from making a car of its own and moving the player to
    // it.
    m_Car = g_PlayerObject = car;
    const float lane0 = gen::track_objects::kPlayerLane0;
    // Along lane 0 from the start line to the end of the straight, then standing there.
    const auto lane_point = [&](float s) {
        // The distance splits into a chunk and the rest along it: 300 units are chunk 2 and 60
        // further on.
        const int chunk = static_cast<int>(s / 120.0f);
        return RoadPoint(chunk, lane0, s - 120.0f * static_cast<float>(chunk));
    };
    const float end = 14 * 120.0f;
    PlaceCar(car, lane_point(0.0f), kKmh100, 0);
    StartManager();
    CPedestrian* walkers[2] = {Woman(), Man()};
    std::set<std::string> approaching[2];
    std::string after[2];
    float s = 0.0f;
    for (int frame = 0; frame < 800; ++frame) { // 16 s of 0.02 s frames
        // At about 5.56 units a frame the 1680 units take some 303 frames, or 6 s. In the
        // remaining 10 s the car stands at the end and both walkers have time to calm down.
        s = std::min(s + kKmh100 * 10.0f * 0.02f, end);
        PlaceCar(car, lane_point(s), s < end ? kKmh100 : 0.0f);
        g_timer.m_time += 0.02f;
        Frame();
        CObjectManager::Instance().FrameCall();
        for (int i = 0; i < 2; ++i) {
            // States are collected only while the car has not reached the start of the walker's
            // chunk, so reactions during and after the passing do not count as alarm. The last
            // state is overwritten each frame, which leaves the one from the final frame.
            if (s < 120.0f * static_cast<float>(main_objects[walkers[i]->GetObject()].m_chunk))
                approaching[i].insert(StateOf(*walkers[i]));
            after[i] = StateOf(*walkers[i]);
        }
    }
    for (int i = 0; i < 2; ++i) {
        approaching[i].erase("PS_WALK");
        EXPECT_FALSE(approaching[i].empty()) << i; // run, frozen, jump or wall
        // Lane 0 passes outside the area, and an approaching car there must not come close enough
        // to make a ghost of either of them.
        EXPECT_EQ(approaching[i].count("PS_GHOST"), 0u) << i;
        EXPECT_EQ(after[i], "PS_WALK") << i;
        EXPECT_TRUE(CAreaList::Instance().GetArea(0).Contains(walkers[i]->Position())) << i;
    }
    g_timer.m_time = 0.0f;
}

// The load is left to the test, because the pedestrians have to be switched off before the stage
// makes them.
class PedestriansOff : public Pedestrians {
protected:
    bool load_stage_now() const override { return false; }
};

TEST_F(PedestriansOff, TheObjectsStayUndrawnAndNoPedestrianIsMade)
{
    set_pedestrians_enabled(0);
    LoadStage();
    ASSERT_EQ(CAreaList::Instance().Count(), 1); // the area is there all the same
    for (const int object : {WomanObject(), ManObject()}) {
        ASSERT_GE(object, 0);
        EXPECT_EQ(find_pedestrian(object), nullptr);
        EXPECT_EQ(main_objects[object].m_drawn, 0);
    }
}
