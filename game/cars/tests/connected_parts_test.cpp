// Connected car parts: the types and assignments of CARS.INI, parts following their car,
// and a part breaking off, falling and bouncing off the road.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "car_stage_fixture.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/timer.hpp"
#include "game/cars/car_objects.hpp"
#include "game/cars/connected_parts.hpp"
#include "game/race/stand_in_cars.hpp"

namespace {

// Checks the parts manager on plain cars placed by hand on the generated road: how part types and
// assignments are read, how a part is tied to its car, and how its handler moves it. Each case
// reads the types before it makes parts, because parts refer to types by number. Parts come from
// assignment lines, the ghost-car hook or direct creation, and calling a part's handler stands for
// one frame. The parts manager, the registered configuration, the damage settings and the frame
// time are shared by the whole process, so set-up and tear-down bring them back to a known state
// around each case.
class ConnectedParts : public gametest::CarStage {
protected:
    // The stage comes first because it initialises the animation system and clears the seam values
    // that the part animations are added to below. The parts manager is then freed so that types
    // read by an earlier case do not carry over.
    void SetUp() override
    {
        CarStage::SetUp();
        free_connected_object_manager();
        car_damage_manager().ReadSettings();
        // A type finds its model by name, so each part name needs an animation listed among the
        // seam values. ANIMGEN.INI gives two fields for each part, which become the one frame of
        // its animation.
        for (const char* part : {"PART_ROOFBOX", "PART_SPOILER"}) {
            CQuorSettings line("0", part, "", "ANIMGEN.INI");
            std::vector<std::string> t;
            CString::Tokenize(line.GetString(), ",;", t);
            ASSERT_EQ(t.size(), 2u) << part;
            const int a = m_anims.add_anim(part, 1);
            m_anims.add_frame(a, t.at(0).c_str(), t.at(1).c_str(), -1);
            car_seam_values().animations.push_back({part, a});
        }
    }
    // The frame time goes back to zero because the falling cases set it, and the parts manager is
    // freed while the objects its parts refer to still exist.
    void TearDown() override
    {
        g_timer.m_frame_time = 0.0f;
        free_connected_object_manager();
        CarStage::TearDown();
    }
    // A car configuration file of these lines becomes the registered one (a new file each
    // time: read files are cached by path).
    void Parts(std::initializer_list<std::string> lines)
    {
        // The counter is raised before use, so the first file is PARTS1.INI and m_Files keeps the
        // number of the latest one. A case can rebuild the name from it afterwards.
        const std::string name = "PARTS" + std::to_string(++m_Files) + ".INI";
        write_ini(name, gametest::ini(lines));
        // Clearing first drops the CARS.INI registration made by the stage. Only the registration
        // changes: types already read stay in the manager until it is freed, so a case can read
        // types from one file and assignments from the next.
        config_files().Clear();
        config_files().RegisterDefaults();
        config_files().Register(name, kCarConfigurations);
    }
    int m_Files = 0;
    // A plain car (no physics) standing at chunk 10, turned by `heading` about the up axis.
    static int Car(float heading = 0.0f)
    {
        // The chunk is set by hand because parts take theirs from the car. The matrix is built at
        // once because no object loop runs here and parts are placed from the car's world matrix,
        // not from its position and angles.
        D3DVECTOR p;
        rceng_get_waypoint_position(&p, 10, 0, 1);
        const int car = add_main_object(p.x, p.y, p.z, 0.0f, heading, 0.0f, 0, 0, nullptr, 0, 0);
        main_objects[car].m_chunk = 10;
        c_3dobject& t = d3d_get_object(main_objects[car].m_object3d);
        t.update_matrix();
        return car;
    }
    static std::vector<int> PartsOf(int car)
    {
        // Walks the table in slot order, so the lists compared by the cases follow the order of
        // the slots the parts were given. The slot must be in use before the manager is asked
        // about it, and a part that has broken off has parent -1 and no longer counts.
        std::vector<int> out;
        for (int i = 0; i < main_objects.size(); ++i)
            if (main_objects.get_used(i) && connected_objects().Part(i) != nullptr &&
                connected_objects().Part(i)->parent == car)
                out.push_back(i);
        return out;
    }
    // Returns a reference to the live matrix, so it shows later handler calls. Copy it where the
    // values before a call are needed.
    static const D3DMATRIX& World(int index) { return d3d_get_object(main_objects[index].m_object3d).world; }
};

TEST_F(ConnectedParts, TheGeneratedTypesAndWhatAWrongLineGives)
{
    // Reads the file registered by the stage. A model of 0 or more shows that the type's name was
    // found among the animations; entry 2 is not defined there and keeps its unused name and a
    // model of -1.
    ASSERT_TRUE(connected_objects().ReadTypes());
    const connected_object_type& roof = connected_objects().Type(0);
    EXPECT_EQ(roof.name, "PART_ROOFBOX");
    EXPECT_GE(roof.model, 0);
    EXPECT_FLOAT_EQ(roof.offset.y, 10.0f);
    EXPECT_EQ(roof.break_threshold, 600);
    EXPECT_EQ(connected_objects().Type(1).name, "PART_SPOILER");
    EXPECT_EQ(connected_objects().Type(2).model, -1);
    EXPECT_EQ(connected_objects().Type(2).name, "NOT USED");

    // A type line holds exactly five fields: name, three offsets and break threshold. Four or six
    // fields are reported.
    const struct {
        const char* line;
        bool reported;
    } lines[] = {
        {"PART_ROOFBOX,1,2,3,50", false}, {"PART_ROOFBOX;;1,2 , 3,50", false}, // a run of separators counts as one
        {"PART_ROOFBOX,1,2,3", true},     {"PART_ROOFBOX,1,2,3,50,9", true},   {"", true},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        // A fresh manager for each line, so that a result cannot come from the types of the line
        // before.
        free_connected_object_manager();
        Parts({"[Connected Object Types]", "Count=1", std::string("0=") + l.line});
        if (l.reported) {
            // Caught by hand rather than with a throw assertion because the text of the message is
            // checked too.
            try {
                connected_objects().ReadTypes();
                ADD_FAILURE() << "accepted";
            } catch (const CQuorException& e) {
                EXPECT_NE(std::string(e.what()).find("Illegal description of connected object types"),
                          std::string::npos)
                    << e.what();
            }
        } else {
            EXPECT_TRUE(connected_objects().ReadTypes());
            EXPECT_FLOAT_EQ(connected_objects().Type(0).offset.z, 3.0f);
            EXPECT_EQ(connected_objects().Type(0).break_threshold, 50);
        }
    }
    free_connected_object_manager();
    // No type lines follow the count, so the complaint can only come from the count itself: 101 is
    // the first value over the limit of 100.
    Parts({"[Connected Object Types]", "Count=101"});
    try {
        connected_objects().ReadTypes();
        ADD_FAILURE() << "101 types accepted";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("Too many (101) connected object types specified, max is 100"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(ConnectedParts, CarsGetThePartsOfTheFirstLineNamingThem)
{
    Parts({"[Connected Object Types]", "Count=2", "0=PART_ROOFBOX,0,10,0,600", "1=PART_SPOILER,0,10,-18,800",
           "[Connected Object Assignments]", "Count=4", "0=Arrow,0", "1=Badger,1", "2=Comet,1,0", "3=Comet,0"});
    ASSERT_TRUE(connected_objects().ReadTypes());
    const struct {
        const char* name;
        std::vector<std::string> parts;
    } cases[] = {
        {"Arrow", {"PART_ROOFBOX"}},
        {"Badger", {"PART_SPOILER"}},
        {"Comet", {"PART_SPOILER", "PART_ROOFBOX"}},
        {"comet", {}}, // names match exactly
        {"Dart", {}},
    };
    // Nothing is freed between the names, so cars and parts add up: five cars and four parts here,
    // within the fixture's table of 16 objects. Further names need room there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int car = Car();
        connected_objects().AddCarParts(car, c.name, &connected_part_handler);
        std::vector<std::string> made;
        for (int part : PartsOf(car)) {
            // The type is recognised by its animation. With two types defined, whatever is not
            // type 0 is taken as type 1, so a third type would need a real lookup.
            const int type =
                connected_objects().Type(0).model == d3d_get_object(main_objects[part].m_object3d).animation ? 0 : 1;
            made.push_back(connected_objects().Type(type).name);
            EXPECT_EQ(main_objects[part].m_handler, &connected_part_handler);
            EXPECT_EQ(main_objects[part].m_always_handle, 1);
            EXPECT_EQ(main_objects[part].m_chunk, 10);
        }
        // Order counts: parts are expected in the order their types stand on the assignment line.
        EXPECT_EQ(made, c.parts);
    }
}

// The ghost car (made by the race in the player's model) gets the parts of its car type's
// name once the cars library has installed its hook; a car type that names no car (read
// from a ghost file) gets none.
TEST_F(ConnectedParts, TheGhostCarGetsThePartsOfItsCarType)
{
    Parts({"[Connected Object Types]", "Count=2", "0=PART_ROOFBOX,0,10,0,600", "1=PART_SPOILER,0,10,-18,800",
           "[Connected Object Assignments]", "Count=2", "0=Arrow,0", "1=Badger,1,0"});
    ASSERT_TRUE(connected_objects().ReadTypes());
    // A ghost's car type is an index into these names, so known ones replace the game's list until
    // the end of the case.
    const std::vector<std::string> kept = racerNames;
    racerNames = {"Arrow", "Badger", "Comet"};
    const int player = Car();
    const int kept_player = g_player_object;
    // A ghost takes the player's model, so a player object must exist before one is added.
    g_player_object = player;
    D3DVECTOR at;
    rceng_get_waypoint_position(&at, 10, 1, 1);
    const auto names = [this](int ghost) {
        std::vector<std::string> made;
        for (int part : PartsOf(ghost)) {
            const int type =
                connected_objects().Type(0).model == d3d_get_object(main_objects[part].m_object3d).animation ? 0 : 1;
            made.push_back(connected_objects().Type(type).name);
            EXPECT_EQ(main_objects[part].m_handler, &connected_part_handler);
        }
        return made;
    };
    // Without the hook a ghost is made but stays bare, which shows that the parts further down
    // come from the installed hook and not from the making of the ghost.
    set_ghost_car_hooks({});
    const int bare = seam_add_ghost_car(0, at);
    ASSERT_GE(bare, 0);
    EXPECT_TRUE(PartsOf(bare).empty());

    install_ghost_car_parts();
    // Type 2 is Comet, a real name without an assignment line; 3 lies just past the three names
    // and -1 before them. All three still give a ghost, only without parts.
    const struct {
        int car_type;
        std::vector<std::string> parts;
    } cases[] = {
        {0, {"PART_ROOFBOX"}}, {1, {"PART_SPOILER", "PART_ROOFBOX"}}, {2, {}}, {3, {}}, {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.car_type);
        const int ghost = seam_add_ghost_car(c.car_type, at);
        ASSERT_GE(ghost, 0);
        main_objects[ghost].m_chunk = 10;
        EXPECT_EQ(names(ghost), c.parts);
    }
    set_ghost_car_hooks({});
    g_player_object = kept_player;
    racerNames = kept;
}

TEST_F(ConnectedParts, AnUnknownTypeNumberIsFatalAndAnUndefinedTypeMakesNothing)
{
    ASSERT_TRUE(connected_objects().ReadTypes());
    const int car = Car();
    // Number 2 is within the table but undefined, which is an ordinary result of -1. Number 100 is
    // the first past the table's last entry, 99, and ends the program; the exit check runs it in a
    // child process, so this case goes on.
    EXPECT_EQ(connected_objects().CreateConnectedObject(car, 2, nullptr), -1);
    EXPECT_EXIT(connected_objects().CreateConnectedObject(car, 100, nullptr), ::testing::ExitedWithCode(1),
                "Illegal type entry \\(100\\) checked for its existence");
    // The same bad number arriving through an assignment line. The types read above are still in
    // the manager, so this file needs only the assignments.
    Parts({"[Connected Object Assignments]", "Count=1", "0=Badger,100"});
    EXPECT_EXIT(connected_objects().AddCarParts(car, "Badger", nullptr), ::testing::ExitedWithCode(1),
                "Illegal type entry \\(100\\)");
}

// A car's line is looked for among the assignments' Count lines: a Count past the section's
// keys ends the game naming file, section and key before a line is read (2,000,000,000
// lines were read one by one, each missing one written back); a missing line below it is
// passed over and not written back.
TEST_F(ConnectedParts, TheAssignmentsCountIsBoundedByItsSectionAndNothingIsWrittenBack)
{
    ASSERT_TRUE(connected_objects().ReadTypes());
    const int car = Car();
    // The section has two keys, Count itself and 0, which is the number the message must give.
    // Badger is asked for because Arrow's line would match at once.
    Parts({"[Connected Object Assignments]", "Count=2000000000", "0=Arrow,0"});
    EXPECT_EXIT(connected_objects().AddCarParts(car, "Badger", nullptr), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("Ini\\PARTS" + std::to_string(m_Files) +
                                     ".INI, [Connected Object Assignments] Count=2000000000: more than the 2 keys "
                                     "of its section"));
    Parts({"[Connected Object Assignments]", "Count=3", "0=Arrow,0", "2=Badger,1"});
    const std::string name = "PARTS" + std::to_string(m_Files) + ".INI";
    // Taken before the call, so that the comparison at the end shows a write to the file during
    // the search.
    const std::string text = testsupport::read_text(std::filesystem::path("Ini") / name);
    connected_objects().AddCarParts(car, "Badger", nullptr);
    EXPECT_EQ(PartsOf(car).size(), 1u);
    EXPECT_EQ(testsupport::read_text(std::filesystem::path("Ini") / name), text) << "the file was written";
}

TEST_F(ConnectedParts, APartJoinsTheCarsChainOnlyWhenTheCarHasOne)
{
    ASSERT_TRUE(connected_objects().ReadTypes());
    const int plain = Car();
    const int part = connected_objects().CreateConnectedObject(plain, 0, nullptr);
    // A car whose next part is -1 has no chain and does not get one: the new part knows its owner,
    // but the car does not point to it.
    EXPECT_EQ(main_objects[plain].m_next_part, -1);
    EXPECT_EQ(main_objects[part].m_owner, plain);
    // A null handler is replaced by the plain following one, which has no breaking off.
    EXPECT_EQ(main_objects[part].m_handler, &follow_parent_handler);

    // A chain is made by hand with a second car as its only link. The new part must be added
    // behind that last link and end the chain with -1.
    const int chained = Car();
    const int first = Car();
    main_objects[chained].m_next_part = first;
    main_objects[first].m_next_part = -1;
    const int second = connected_objects().CreateConnectedObject(chained, 1, nullptr);
    EXPECT_EQ(main_objects[first].m_next_part, second);
    EXPECT_EQ(main_objects[second].m_next_part, -1);
}

TEST_F(ConnectedParts, APartFollowsItsCarsMatrixWithItsOffset)
{
    ASSERT_TRUE(connected_objects().ReadTypes());
    // Unturned, a quarter turn and an angle between. With no turn the car's axes lie along the
    // world's, so an offset added without rotation would still pass; the other two headings tell
    // the difference.
    for (float heading : {0.0f, 1.5707964f, 0.7f}) {
        SCOPED_TRACE(heading);
        const int car = Car(heading);
        const int spoiler = connected_objects().CreateConnectedObject(car, 1, nullptr); // offset (0, 10, -18)
        for (int frame = 0; frame < 2; ++frame) {
            // The car's chunk changes between the two calls, from 11 to 12, so the part must take
            // it over on each call and not just when it is made.
            main_objects[car].m_chunk = 11 + frame;
            follow_parent_handler(spoiler);
            const D3DMATRIX& c = World(car);
            const D3DMATRIX& s = World(spoiler);
            EXPECT_EQ(main_objects[spoiler].m_chunk, 11 + frame);
            // The offset runs along the rows of the car's matrix: 10 along the up row and -18
            // along the forward row, added to the car's position. For an unturned car at (x, y, z)
            // that is (x, y + 10, z - 18).
            EXPECT_NEAR(s._41, c._41 + 10.0f * c._21 - 18.0f * c._31, 1e-3);
            EXPECT_NEAR(s._42, c._42 + 10.0f * c._22 - 18.0f * c._32, 1e-3);
            EXPECT_NEAR(s._43, c._43 + 10.0f * c._23 - 18.0f * c._33, 1e-3);
            // The rotation is taken over unchanged; the offset only moves the part.
            EXPECT_FLOAT_EQ(s._11, c._11);
            EXPECT_FLOAT_EQ(s._33, c._33);
            // 18 behind the car's centre along its forward axis, 10 above along its up axis.
            const float dx = s._41 - c._41, dy = s._42 - c._42, dz = s._43 - c._43;
            // The same offset measured the other way: projecting the distance from the car onto
            // its forward and up rows must give back -18 and 10 at any heading.
            EXPECT_NEAR(dx * c._31 + dy * c._32 + dz * c._33, -18.0f, 1e-3);
            EXPECT_NEAR(dx * c._21 + dy * c._22 + dz * c._23, 10.0f, 1e-3);
        }
    }
}

TEST_F(ConnectedParts, PartsStayOnWhateverTheDamageUntilTheSwitchIsSet)
{
    ASSERT_TRUE(connected_objects().ReadTypes());
    const int car = Car();
    ASSERT_TRUE(car_damage_manager().AddCar(car, CK_RACER, g_VehicleDataList.GetVehicle(0).m_DamageModelName));
    // Well past the roof box's threshold of 600, yet the part stays, because breaking is off for a
    // car until it is switched on.
    car_damage_manager().SetDamagePoints(car, 1100);
    const int roof = connected_objects().CreateConnectedObject(car, 0, &connected_part_handler); // breaks above 600
    connected_part_handler(roof);
    EXPECT_EQ(connected_objects().Part(roof)->parent, car);
    EXPECT_FALSE(connected_objects().PartBreaking(car));

    // With the switch set: at the threshold it stays, above it it breaks off.
    connected_objects().SetPartBreaking(car, true);
    car_damage_manager().SetDamagePoints(car, 600);
    connected_part_handler(roof);
    EXPECT_EQ(connected_objects().Part(roof)->parent, car);
    main_objects[car].m_velocity = {2.0f, 3.0f, 40.0f}; // sideways, up, forward in the car's axes
    car_damage_manager().SetDamagePoints(car, 601);
    // Set before the call because the part breaks off and makes its first step of falling in that
    // same call.
    g_timer.m_frame_time = 0.02f;
    // A copy, so that the fall is measured from where the car stood before the handler ran.
    const D3DMATRIX carWorld = World(car);
    connected_part_handler(roof);
    const connected_part& p = *connected_objects().Part(roof);
    EXPECT_EQ(p.parent, -1);
    EXPECT_EQ(main_objects[roof].m_owner, -1);
    // The part gets 5 times the car's sideways speed and half its forward speed: 2 gives 10 and 40
    // gives 20. The car's upward 3 is not passed on, as the fall starts from zero.
    EXPECT_FLOAT_EQ(p.velocity.x, 10.0f);
    EXPECT_FLOAT_EQ(p.velocity.z, 20.0f);
    // The first frame of the fall: -100 x t, from the roof's height.
    EXPECT_FLOAT_EQ(p.velocity.y, -2.0f);
    const c_3dobject& t = d3d_get_object(main_objects[roof].m_object3d);
    // The roof box starts 10 above the car, and one frame at -2 for 0.02 s takes it down by 0.04.
    EXPECT_NEAR(t.position.y, carWorld._42 + 10.0f - 0.04f, 1e-3);
    EXPECT_NEAR(t.position.x, carWorld._41, 1e-3); // it moves only vertically
    EXPECT_NEAR(t.position.z, carWorld._43, 1e-3);
    EXPECT_FLOAT_EQ(t.world._42, t.position.y);
}

TEST_F(ConnectedParts, ABrokenPartFallsAndBouncesAtHalfSpeedOffTheRoad)
{
    ASSERT_TRUE(connected_objects().ReadTypes());
    const int car = Car();
    ASSERT_TRUE(car_damage_manager().AddCar(car, CK_RACER, g_VehicleDataList.GetVehicle(0).m_DamageModelName));
    connected_objects().SetPartBreaking(car, true);
    car_damage_manager().SetDamagePoints(car, 1000);
    main_objects[car].m_velocity = {1.0f, 0.0f, 10.0f};
    const int roof = connected_objects().CreateConnectedObject(car, 0, &connected_part_handler);
    g_timer.m_frame_time = 0.02f;
    connected_part_handler(roof); // breaks off
    const c_3dobject& t = d3d_get_object(main_objects[roof].m_object3d);
    // A reference to the live record, so the loop below sees the velocity each handler call
    // leaves.
    const connected_part& p = *connected_objects().Part(roof);
    // Fall until the first bounce.
    float before = p.velocity.y;
    // The limit only stops a part that never lands. A fall of 10 units takes about 22 frames,
    // since after n frames the drop is 0.02 x n x (n + 1), or 10.12 for 22.
    int frames = 0;
    while (p.velocity.y <= 0.0f && frames < 500) {
        // Keeps the speed from before the frame, because the bouncing frame overwrites it with the
        // rebound.
        before = p.velocity.y;
        connected_part_handler(roof);
        ++frames;
    }
    ASSERT_LT(frames, 500) << "it never reached the road";
    // Gravity still acts in the frame of the bounce before the speed is turned round. A part
    // entering it at -42 reaches -44 and leaves at 22.
    const float fall_speed = before - 100.0f * 0.02f;
    EXPECT_NEAR(p.velocity.y, -0.5f * fall_speed, 1e-3);
    // The starting 5 is 5 times the car's sideways 1, and forward it is half of 10. The loop stops
    // at the first bounce, so the loss factor of 0.7 has been applied once and both are 3.5.
    EXPECT_NEAR(p.velocity.x, 5.0f * 0.7f, 1e-4);
    EXPECT_NEAR(p.velocity.z, 5.0f * 0.7f, 1e-4);
    // It lies on the road: the ground height under it.
    int chunk = main_objects[roof].m_chunk, plane = -1, kind = -1, triangle = -1;
    // Starts from the part's own chunk and fills in the chunk, kind and triangle that the height
    // lookup needs, so it must succeed first.
    ASSERT_GE(find_plane_near_chunk(&chunk, 2, t.position.x, t.position.y, t.position.z, &plane, &kind, &triangle), 0);
    EXPECT_NEAR(t.position.y,
                g_road.chunk(chunk).get_plane_height(t.position.x, t.position.y, t.position.z, kind, triangle), 1e-3);
    // Near the ground its motion values settle.
    for (float m : p.motion)
        EXPECT_LT(m, 1.0f);
}

} // namespace
