// The opening bridge on the generated stage with Bullet: the deck's angle over driven
// passes (left in the testrun folder as bridge_angles.txt), the trigger's rules and
// chance, the one-bridge assertions and the open angle's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/object_loop.hpp"
#include "game/trackobjects/bridge.hpp"
#include "physics/objects.hpp"
#include "plat/bytes.hpp"
#include "plat/rand.hpp"
#include "quorsupport/assert.hpp"
#include "track_stage.hpp"

namespace {

using tobtest::TrackStage;
namespace fs = std::filesystem;
namespace gto = gen::track_objects;

constexpr float kDegrees = 57.295776f;
// The folder the test program started in (its testrun folder), where the trace is left.
const fs::path g_RunDir = fs::current_path();

class Bridge : public TrackStage {
protected:
    bool load_stage_now() const override { return false; }
    void TearDown() override
    {
        SetAssertHandler(m_Handler);
        TrackStage::TearDown();
    }
    // The stage with this Bridge.ini (none: the defaults), its frame-call objects started,
    // and a player's car standing on trigger 71's chunk, having come from the chunk before.
    void Load(const char* bridge_ini)
    {
        if (bridge_ini == nullptr)
            fs::remove("Ini/Bridge.ini");
        else
            ASSERT_TRUE(plat::write_file_atomic("Ini/Bridge.ini", std::string(bridge_ini)));
        LoadStage();
        CObjectManager::Instance().Lock();
        CObjectManager::Instance().Init();
        bridge = CTOBridge::TheOneBridge();
        ASSERT_NE(bridge, nullptr);
        deck = RecordObject(TOB_BRIDGE);
        ASSERT_EQ(bridge->GetObject(), deck);
        const int cone = RecordObject(TOB_PILON);
        car = add_main_object_mesh(0, 0, 0, 0, 0, 0, main_objects[cone].get_mesh(),
                                   d3d_get_object(main_objects[cone].m_object3d).texture, nullptr, 0, 0);
        Drive(car, gto::kBridgeTriggerChunk - 1, gto::kBridgeTriggerChunk);
        g_player_object = car;
        flat = Up();
    }
    static void Drive(int object, int from, int to)
    {
        main_objects[object].m_prev_chunk = from;
        main_objects[object].m_chunk = to;
    }
    // The deck's up direction, from its body.
    D3DVECTOR Up() const
    {
        const D3DMATRIX m = main_objects[deck].m_physics->GetMatrix();
        return {m._21, m._22, m._23};
    }
    // How far the deck turned from flat, degrees.
    float Angle() const
    {
        const D3DVECTOR u = Up();
        const float c = u.x * flat.x + u.y * flat.y + u.z * flat.z;
        return std::acos(std::clamp(c, -1.0f, 1.0f)) * kDegrees;
    }
    // One pass of the main loop: the physics, then the frame-call objects.
    static void Pass()
    {
        update_physics_objects();
        CObjectManager::Instance().FrameCall();
    }
    static void Throwing() { SetAssertHandler(&ThrowAssertion); }
    bool Resting() const { return main_objects[deck].m_physics->GetKitObject()->IsResting(); }
    // Passes until the deck's body rests, at most `passes` of them: whether it came to rest.
    bool ComesToRestWithin(int passes)
    {
        for (int p = 0; p < passes && !Resting(); ++p)
            Pass();
        return Resting();
    }

    CTOBridge* bridge = nullptr;
    int deck = -1;
    int car = -1;
    D3DVECTOR flat;
    AssertHandler m_Handler = GetAssertHandler();
};

// With the defaults (the stage's section only makes it open every time): the deck rises
// to one radian, stays up for five seconds and comes down again, about its hinge.
TEST_F(Bridge, TheDeckSwingsUpToItsMaximumStaysUpAndComesDown)
{
    Load("[Track 00]\r\nChanceToOpen=100\r\n");
    const BridgeSettings& s = bridge->GetSettings();
    EXPECT_FLOAT_EQ(s.rotation_max, -1.0f);
    EXPECT_FLOAT_EQ(s.rotation_min, 0.0f);
    EXPECT_EQ(s.mass, 1000000);
    EXPECT_NEAR(1.0f / main_objects[deck].m_inv_mass, 1000000.0f, 1.0f);
    const D3DVECTOR hinge = main_objects[deck].m_physics->GetPosition();

    for (int p = 0; p < 50; ++p)
        Pass();
    EXPECT_EQ(bridge->GetState(), CTOBridge::Closed);
    EXPECT_LT(Angle(), 1.5f); // resting on the land by its hinge

    bridge_trigger(car);
    EXPECT_EQ(bridge->GetState(), CTOBridge::OpeningStart);
    std::ofstream trace(g_RunDir / "bridge_angles.txt");
    float highest = 0.0f;
    int open_passes = 0;
    int passes = 0;
    std::vector<int> order{CTOBridge::OpeningStart};
    for (; passes < 4000; ++passes) {
        Pass();
        const float a = Angle();
        trace << passes << ' ' << bridge->GetStateName() << ' ' << a << '\n';
        if (bridge->GetState() <= CTOBridge::Open)
            highest = std::max(highest, a);
        open_passes += bridge->GetState() == CTOBridge::Open ? 1 : 0;
        if (bridge->GetState() != order.back())
            order.push_back(bridge->GetState());
        if (bridge->GetState() == CTOBridge::Closed)
            break;
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    // Up to RotationMax while it opens and stays open (the closing starts with a push that
    // lifts it further, within the closing range, before it sinks).
    EXPECT_NEAR(highest, 57.3f, 1.5f);
    // Five seconds of 0.02 s passes (the pass that leaves the state counts no more).
    EXPECT_NEAR(open_passes * 0.02f, 5.0f, 0.05f);
    EXPECT_LT(Angle(), 1.0f);
    const D3DVECTOR now = main_objects[deck].m_physics->GetPosition();
    EXPECT_NEAR(now.x, hinge.x, 0.5f);
    EXPECT_NEAR(now.z, hinge.z, 0.5f);
    EXPECT_LT(passes, 4000);
    // Closed again, nothing pushes it: it comes to rest on its land (a body sleeps after
    // two still seconds).
    EXPECT_TRUE(ComesToRestWithin(500));
}

// A deck never triggered comes to rest on its land and stays at rest while it is closed:
// the frame calls of a closed bridge wake nothing.
TEST_F(Bridge, AClosedDeckComesToRestAndStaysAtRest)
{
    Load(nullptr);
    ASSERT_TRUE(ComesToRestWithin(500));
    const D3DVECTOR at = main_objects[deck].m_physics->GetPosition();
    for (int p = 0; p < 200; ++p) {
        Pass();
        ASSERT_TRUE(Resting()) << "woken on pass " << p;
    }
    const D3DVECTOR now = main_objects[deck].m_physics->GetPosition();
    EXPECT_EQ(now.x, at.x);
    EXPECT_EQ(now.y, at.y);
    EXPECT_EQ(now.z, at.z);
    EXPECT_EQ(bridge->GetState(), CTOBridge::Closed);
}

// Only the player's car moving forward over the trigger opens the bridge; a roll while
// it is not closed changes nothing.
TEST_F(Bridge, TheTriggerOpensItOnlyForThePlayersCarMovingForward)
{
    Load("[Track 00]\r\nChanceToOpen=100\r\n");
    const int computer = add_main_object_mesh(0, 0, 0, 0, 0, 0, main_objects[car].get_mesh(), 0, nullptr, 0, 0);
    struct Case {
        int object;
        int from, to;
        bool opens;
    } cases[] = {
        {car, 29, 30, true},
        {car, 31, 30, false},
        {car, 30, 30, false},
        {computer, 29, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.object) + " " + std::to_string(c.from) + "->" + std::to_string(c.to));
        bridge->SetState(CTOBridge::Closed);
        Drive(c.object, c.from, c.to);
        bridge_trigger(c.object);
        EXPECT_EQ(bridge->GetState(), c.opens ? CTOBridge::OpeningStart : CTOBridge::Closed);
    }
    Drive(car, 29, 30);
    bridge->SetState(CTOBridge::Open);
    bridge_trigger(car);
    EXPECT_EQ(bridge->GetState(), CTOBridge::Open);
}

class BridgeChance : public Bridge, public ::testing::WithParamInterface<int> {};

TEST_P(BridgeChance, ChanceToOpenDecidesEachTrigger)
{
    const int percent = GetParam();
    Load(("[Track 00]\r\nChanceToOpen=" + std::to_string(percent) + "\r\n").c_str());
    EXPECT_FLOAT_EQ(bridge->GetSettings().chance_to_open, static_cast<float>(percent) / 100.0f);
    plat::crt_srand(11);
    int opened = 0;
    for (int t = 0; t < 200; ++t) {
        bridge->SetState(CTOBridge::Closed);
        bridge_trigger(car);
        opened += bridge->GetState() == CTOBridge::OpeningStart ? 1 : 0;
    }
    if (percent == 0)
        EXPECT_EQ(opened, 0);
    else if (percent == 100)
        EXPECT_EQ(opened, 200);
    else
        EXPECT_NEAR(opened, 200 * percent / 100, 30);
}
INSTANTIATE_TEST_SUITE_P(Percent, BridgeChance, ::testing::Values(0, 50, 100));

TEST_F(Bridge, OneBridgePerTrackAndNoneToTriggerAreAssertions)
{
    Load(nullptr);
    Throwing();
    const D3DVECTOR at = d3d_get_object(main_objects[deck].m_object3d).position;
    load_etappe_animations("E00");
    try {
        tob_add_track_object(TOB_BRIDGE, "BRIDGE", nullptr, 0, 0, 0, at.x, at.y, at.z, 0, 5, 1);
        ADD_FAILURE() << "a second bridge was taken";
    } catch (const CQuorException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Error initing track object BRIDGE with type bridge in chunk 5"), std::string::npos);
        EXPECT_NE(text.find("( m_TheOneBridge == NULL )"), std::string::npos) << text;
        EXPECT_NE(text.find("Only one bridge allowed per track."), std::string::npos) << text;
    }
    free_etappe_animations();
    EXPECT_EQ(CTOBridge::TheOneBridge(), bridge);

    bridge->SetState(9);
    try {
        bridge->DoOnFrameCall();
        ADD_FAILURE() << "an unknown state was taken";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("CTOBridge::DoOnFrameCall : Unknown state '9'."), std::string::npos);
    }

    reset_bridge_for_tests();
    try {
        bridge_trigger(car);
        ADD_FAILURE() << "a trigger without a bridge passed";
    } catch (const CQuorException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("( m_TheOneBridge != NULL )"), std::string::npos) << text;
        EXPECT_NE(text.find("There is no bridge to trigger!"), std::string::npos) << text;
    }
}

// The first call answers 0, the second takes the reference (also answering 0), later ones
// measure from it.
TEST_F(Bridge, TheOpenAngleMeasuresFromWhereTheSecondCallFoundTheDeck)
{
    Load(nullptr);
    RealObject* body = main_objects[deck].m_physics;
    const D3DVECTOR position = body->GetPosition();
    const auto tilt = [&](float degrees) {
        const float r = degrees / kDegrees;
        D3DMATRIX m;
        m._11 = std::cos(r);
        m._12 = std::sin(r);
        m._21 = -std::sin(r);
        m._22 = std::cos(r);
        m._33 = 1.0f;
        m._44 = 1.0f;
        body->MoveToMatrix(position, m);
    };
    tilt(20.0f);
    EXPECT_EQ(bridge->GetOpenAngle(), 0.0f);
    tilt(30.0f);
    EXPECT_EQ(bridge->GetOpenAngle(), 0.0f);
    tilt(0.0f);
    EXPECT_NEAR(bridge->GetOpenAngle(), 30.0f, 0.01f);
    tilt(-15.0f);
    EXPECT_NEAR(bridge->GetOpenAngle(), 45.0f, 0.01f);
}

TEST(BridgeAngle, ACosineRoundedAboveOneIsNoNaN)
{
    struct Case {
        D3DVECTOR up;
        float up_length;
        D3DVECTOR reference;
        float reference_length;
        float degrees;
    } cases[] = {
        {{0, 100, 0}, 100.0f, {0, 100, 0}, 99.99999f, 0.0f}, // the cosine is 1.0000001
        {{0, -100, 0}, 100.0f, {0, 100, 0}, 99.99999f, 180.0f},
        {{100, 0, 0}, 100.0f, {0, 100, 0}, 100.0f, 90.0f},
        {{0, 0, 0}, 0.0f, {0, 100, 0}, 100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float a = open_angle_degrees(c.up, c.up_length, c.reference, c.reference_length);
        EXPECT_FALSE(std::isnan(a));
        EXPECT_NEAR(a, c.degrees, 1e-3f);
    }
}

TEST(BridgeSettingsFile, TheTrackSectionAndTheStoredUnits)
{
    EXPECT_EQ(bridge_track_section(0), "Track 00");
    EXPECT_EQ(bridge_track_section(3), "Track 03");
    EXPECT_EQ(bridge_track_section(12), "Track 12");
}

} // namespace
