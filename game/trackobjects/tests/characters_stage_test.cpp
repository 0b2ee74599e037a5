// The generated stage's animated characters as the race loads them: the pedestrian
// characters and the mill registered before the stage, the mill's track object turning
// its blades while the player's car is near, and a character set down on the road.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/road_records.hpp"
#include "game/characters/anim_character.hpp"
#include "game/characters/pedestrian_settings.hpp"
#include "game/race/player_info.hpp"
#include "gen/characters.hpp"
#include "gen/track_objects.hpp"
#include "shared/object.hpp"
#include "track_stage.hpp"

using tobtest::TrackStage;

namespace {

class Walker : public CAnimCharacter {
public:
    using CAnimCharacter::CAnimCharacter;
    ~Walker() override = default;
};

class StageCharacters : public TrackStage {
protected:
    static int MillObject() { return ObjectNamed("MILL0000"); }
    static int MeshOf(int object) { return d3d_get_object(main_objects[object].m_object3d).mesh; }
};

} // namespace

TEST_F(StageCharacters, TheStagesCharactersAndSettingsAreLoadedBeforeTheStage)
{
    for (const auto& c : gen::characters::kCharacters) {
        CAnimationList* list = CAnimationSystem::Instance().GetCharacter(c.name);
        ASSERT_NE(list, nullptr) << c.name;
        EXPECT_EQ(list->Count(), static_cast<int>(gen::characters::motions().size()));
        EXPECT_EQ(list->GetAnimationIndex("FREEZE_CAR"), list->Count() - 1);
        EXPECT_GT(get_pedestrian_triggers(c.name).GhostDistance, 0.0f);
    }
    // The two characters share no meshes; the mill's four frames are its own.
    std::set<int> meshes;
    int frames = 0;
    for (const char* name : {"Woman", "Man", "MILL"}) {
        const CAnimationList* list = CAnimationSystem::Instance().GetCharacter(name);
        for (int i = 0; i < list->Count(); ++i)
            for (int f = 0; f < list->GetAnimation(i)->FrameCount(); ++f, ++frames)
                meshes.insert(list->GetAnimation(i)->GetMesh(f));
    }
    EXPECT_EQ(static_cast<int>(meshes.size()), frames);
}

TEST_F(StageCharacters, TheMillTurnsWhileThePlayerIsNearAndStandsStillFarAway)
{
    const int mill = MillObject();
    ASSERT_GE(mill, 0);
    g_PlayerObject = ObjectNamed("PILON"); // a stand-in for the player's car
    ASSERT_GE(g_PlayerObject, 0);
    g_RaceInfo.visible_chunks = 10;
    CObjectManager::Instance().Lock();
    CObjectManager::Instance().Init();
    const CAnimation* turn = CAnimationSystem::Instance().GetCharacter("MILL")->GetAnimation(0);

    main_objects[g_PlayerObject].m_chunk = 1 + 10; // near: every frame of the loop shows
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) { // 1 s of 0.02 s passes
        CObjectManager::Instance().FrameCall();
        seen.insert(MeshOf(mill));
    }
    EXPECT_EQ(seen, (std::set<int>{turn->GetMesh(0), turn->GetMesh(1), turn->GetMesh(2), turn->GetMesh(3)}));

    main_objects[g_PlayerObject].m_chunk = 1 + 11; // one chunk too far
    const int shown = MeshOf(mill);
    for (int i = 0; i < 50; ++i) {
        CObjectManager::Instance().FrameCall();
        EXPECT_EQ(MeshOf(mill), shown);
    }
}

TEST_F(StageCharacters, ACharacterStandsOnTheRoadWhereverItIsPut)
{
    CAnimationList* woman = CAnimationSystem::Instance().GetCharacter("Woman");
    const int object = ObjectNamed("PILON", 1);
    ASSERT_GE(object, 0);
    Walker* walker = new Walker(object, woman);
    const c_chunk& chunk = g_road.chunk(30);
    const D3DVECTOR on_road{chunk.m_point.x + chunk.m_lateral.x * 10.0f, chunk.m_point.y + 55.0f,
                            chunk.m_point.z + chunk.m_lateral.z * 10.0f};
    walker->SetPosition(on_road);
    EXPECT_TRUE(walker->IsMoved());
    const D3DVECTOR placed = d3d_get_object(main_objects[object].m_object3d).position;
    EXPECT_EQ(placed.x, on_road.x);
    EXPECT_EQ(placed.z, on_road.z);
    EXPECT_NEAR(placed.y, chunk.m_point.y, 1.0f); // the road's height, not the point's
    EXPECT_NEAR(std::abs(main_objects[object].m_chunk - 30), 0, 1);
}
