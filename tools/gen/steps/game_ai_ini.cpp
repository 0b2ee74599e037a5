// The AI's files in Game/Ini: the behaviours and the track's assignment (BEHAVIOR.INI),
// the state tables (statetable.ini: the racers' and the cops' transitions), the goals (aigoals.ini), the
// personalities (persons.ini), the curve speeds and ratios (curvedata.ini) and the
// short-term avoidance (AIShortTerm.ini), with one section for each of the twelve agent
// types.
#include <string>
#include <vector>

#include "gen/gen.hpp"

namespace {

const std::vector<std::string>& agent_types()
{
    static const std::vector<std::string> types = {
        "AI_AmericanRacer", "AI_JapaneseRacer", "AI_RussianRacer", "AI_GermanRacer",
        "AI_EnglishRacer",  "AI_FrenchRacer",   "AI_ItalianRacer", "AI_DutchRacer",
        "AI_LocalCop",      "AI_EuroCop",       "AI_SuperCop",     "AI_Traffic",
    };
    return types;
}

bool is_racer(const std::string& type)
{
    return type.size() > 5 && type.compare(type.size() - 5, 5, "Racer") == 0;
}

std::vector<std::string> behavior_ini()
{
    std::vector<std::string> l = {"; Behaviours of the AI agents by track.", "[Agent Types]",
                                  "Count=" + std::to_string(agent_types().size() + 1)};
    int i = 0;
    for (const auto& t : agent_types())
        l.push_back(std::to_string(i++) + "=" + t);
    l.push_back(std::to_string(i) + "=Supercop0");
    l.insert(l.end(), {
                          "",
                          "[Behaviors]",
                          "Count=2",
                          "0=Default",
                          "1=Pursuer",
                          "",
                          "[Default]",
                          "FrontVisibilityRange=12",
                          "RearVisibilityRange=6",
                          "MegaphoneFrequency=20",
                          "OvertakeBashFrequency=30",
                          "StayInLaneDistance=4",
                          "PatrolSpeed=90",
                          "MaxCornerSpeed=110",
                          "Acceleration=80",
                          "HandBrakeSlowDownBias=50",
                          "Aggression=50",
                          "BehaviorBiases=40,30,30",
                          "Risk=40",
                          "Cheat=0",
                          "CheatThreshHoldDistance=20",
                          "CheatReplaceDistance=10",
                          "",
                          "; Differs from Default in these keys only. The sample stage's bends hold a",
                          "; police car at about 80 km/h; faster, it slides into the barrier.",
                          "[Pursuer]",
                          "PatrolSpeed=120",
                          "MaxCornerSpeed=80",
                          "Risk=20",
                          "Aggression=80",
                          "BehaviorBiases=60,20,20",
                          "Cheat=1",
                          "",
                          "[Track 0 Behaviors]",
                          "Supercop0=Pursuer",
                      });
    return l;
}

std::vector<std::string> statetable_ini()
{
    std::vector<std::string> l = {"; Transitions of the agents' state machines: COUNT, then lines",
                                  "; \"from-state, to-state, expected result, decision\"."};
    // The racers: the stuck test first, so it runs in every frame of racing and of each
    // harassment of the player (held against a car while harassing him, a racer tested only
    // while racing pressed into it for as long as he stayed near); a wreck, the penalty
    // bonus's freeze and the characters' harassment of the player, each left again when its
    // condition ends. No ANY line: it would fire from FINISHED.
    static const std::vector<std::string> racer = {
        "RACING, BREAK_FREE, 1, ObjectStuck",
        "IRRITATING, BREAK_FREE, 1, ObjectStuck",
        "AGGRESSIVE, BREAK_FREE, 1, ObjectStuck",
        "PUSHING_LEFT, BREAK_FREE, 1, ObjectStuck",
        "PUSHING_RIGHT, BREAK_FREE, 1, ObjectStuck",
        "BREAK_FREE, RACING, 1, BreakTimeElapsed",
        "RACING, TOTAL_LOSS, 1, IsTotalLoss",
        "RACING, PENALTY_BONUS, 1, PenaltyBonusActive",
        "PENALTY_BONUS, LAST, 0, PenaltyBonusActive",
        "RACING, IRRITATING, 1, CharacterConditionActive",
        "RACING, AGGRESSIVE, 2, CharacterConditionActive",
        "RACING, PUSHING_LEFT, 3, CharacterConditionActive",
        "RACING, PUSHING_RIGHT, 4, CharacterConditionActive",
        "IRRITATING, RACING, 0, CharacterConditionStillActive",
        "AGGRESSIVE, RACING, 0, CharacterConditionStillActive",
        "PUSHING_LEFT, RACING, 0, CharacterConditionStillActive",
        "PUSHING_RIGHT, RACING, 0, CharacterConditionStillActive",
    };
    // The local and European cops: wait a frame, catch up, run the tactic, give up when
    // the target gets away or the tactic is used up, drive on as traffic and leave play
    // out of the player's view.
    static const std::vector<std::string> cop = {
        "ANY, TOTAL_LOSS, 1, IsTotalLoss",
        "COP_WAIT, SPEED_UP, 1, AlwaysTrue",
        "SPEED_UP, FOLLOW_TACTIC, 1, GotSpeedOfTarget",
        "SPEED_UP, GIVE_UP, 1, DistanceTooBig",
        "FOLLOW_TACTIC, GIVE_UP, 1, DistanceTooBig",
        "FOLLOW_TACTIC, GIVE_UP, 1, TacticNoLongerValid",
        "FOLLOW_TACTIC, BREAK_FREE, 1, IsCopStuck",
        "BREAK_FREE, SPEED_UP, 1, BreakTimeElapsed",
        "GIVE_UP, ACT_LIKE_TRAFFIC, 1, AlwaysTrue",
        "ACT_LIKE_TRAFFIC, KILL_COP, 1, PlayerOutOfView",
    };
    // The super cop: patrol until behind the player within 8 chunks, chase, run the chosen
    // behaviour until its last stage (or until the player got more than 10 chunks away: a
    // behaviour holds its place to the player and would drive on at a target out of reach)
    // and patrol again; bash a player who stands still, break free when stuck, wait when
    // rolled over; out of play when it or the player is a wreck.
    static const std::vector<std::string> supercop = {
        "ANY, SUPERCOP_TOTAL_LOSS, 1, Supercop_IsTotalLoss",
        "ANY, SUPERCOP_INACTIVE, 1, Supercop_IsPlayerTotalLoss",
        "PATROL, SUPERCOP_ROLLED_OVER, 1, Supercop_IsRolledOver",
        "PATROL, SUPERCOP_BREAK_FREE, 1, Supercop_IsStuck",
        "PATROL, CHASE, 1, Supercop_IsReadyToChase",
        "CHASE, SUPERCOP_ROLLED_OVER, 1, Supercop_IsRolledOver",
        "CHASE, BASH_INACTIVE_TARGET, 1, Supercop_IsTargetInactive",
        "CHASE, PATROL, 1, Supercop_IsTooFarFromTarget",
        "BASH_INACTIVE_TARGET, CHASE, 1, Supercop_IsTargetActive",
        "BEHAVIOR_01, PATROL, 1, Supercop_IsLastStageFinished",
        "BEHAVIOR_02, PATROL, 1, Supercop_IsLastStageFinished",
        "BEHAVIOR_03, PATROL, 1, Supercop_IsLastStageFinished",
        "BEHAVIOR_04, PATROL, 1, Supercop_IsLastStageFinished",
        "BEHAVIOR_01, PATROL, 1, Supercop_IsTooFarFromTarget",
        "BEHAVIOR_02, PATROL, 1, Supercop_IsTooFarFromTarget",
        "BEHAVIOR_03, PATROL, 1, Supercop_IsTooFarFromTarget",
        "BEHAVIOR_04, PATROL, 1, Supercop_IsTooFarFromTarget",
        "SUPERCOP_BREAK_FREE, PATROL, 1, Supercop_IsLastStageFinished",
    };
    for (const auto& t : agent_types()) {
        l.push_back("[" + t + "]");
        const bool policing = t == "AI_LocalCop" || t == "AI_EuroCop";
        std::vector<std::string> table = is_racer(t)          ? racer
                                         : policing           ? cop
                                         : t == "AI_SuperCop" ? supercop
                                                              : std::vector<std::string>{};
        // A local cop that drove a police car along its path gives up like any cop once
        // the player is far away.
        if (t == "AI_LocalCop")
            table.push_back("FOLLOW_PATH, GIVE_UP, 1, DistanceTooBig");
        l.push_back("COUNT=" + std::to_string(table.size()));
        for (std::size_t i = 0; i < table.size(); ++i)
            l.push_back(std::to_string(i) + "=" + table[i]);
        l.push_back("");
    }
    return l;
}

std::vector<std::string> aigoals_ini()
{
    std::vector<std::string> l = {"; Goal weights per agent type: weight, second value."};
    for (const auto& t : agent_types()) {
        l.insert(l.end(), {
                              "[" + t + "]",
                              "PICKUPBONUS=4,0",
                              "PICKUPTURBO=3,0",
                              "PICKUPREPAIR=2,0",
                              "PICKUPMONEY=1,0",
                              "OVERTAKECAR=1,0",
                              "ANNOYING=3,0",
                              "BASHCAR=5,0",
                              "HINDERCAR=3,0",
                              "CUTOFF=2,0",
                              "MAINGOAL=0",
                              "",
                          });
    }
    return l;
}

std::vector<std::string> persons_ini()
{
    // RiskFactor 0 would stop a racer in every curve. The thresholds let every goal fire
    // in a race: a turbo below 30 units, damage above 300 points, a money wish above the
    // random offset (0..10) of most racers, a racer's revenge after 25 hits (a collision
    // counts in every frame of contact, so about a second of it; sooner, the racers wreck
    // each other before the finish).
    std::vector<std::string> l = {"; Character values per agent type."};
    for (const auto& t : agent_types()) {
        const bool racer = is_racer(t);
        l.insert(l.end(), {
                              "[" + t + "]",
                              "DesireToWin=" + std::string(racer ? "0.8" : "0.0"),
                              "TurboPickupTreshHold=30.0",
                              "RepairPickupTreshHold=300.0",
                              "RiskFactor=1.0",
                              "MoneyHungry=" + std::string(racer ? "6.0" : "0.0"),
                              "IrritationTreshHold=" + std::string(racer ? "25.0" : "2.0"),
                              "DamageBehaviour=0.5",
                              "TurboDesire=" + std::string(racer ? "5.0" : "0.0"),
                              "",
                          });
    }
    return l;
}

std::vector<std::string> curvedata_ini()
{
    // Curve speeds by sharpness bucket 0..10, from the sample car's top speed of 180 km/h
    // down to 40 km/h for a hairpin. The sample stage turns 7.5 degrees a chunk (12 m),
    // bucket 2: with its wheels on the road faces' own normals the sample car keeps its grip
    // there at 85 km/h (racers take 5 % more); at 100 km/h racers slide wide into the outer
    // barrier in every bend and wreck their cars within three laps. Each waypoint further
    // ahead allows brakeforce x brakeForceFactor (3 m/s) more, so a racer starts braking
    // about eight chunks before a bend.
    static const int speeds[11] = {180, 150, 85, 80, 74, 68, 62, 56, 50, 45, 40};
    std::vector<std::string> l = {"; Curve speeds (km/h) by AI car class and sharpness, curve ratios by agent type.",
                                  "[General]", "brakeForceFactor=0.03", ""};
    for (const char* cls : {"NONE", "ATV", "SPORTS", "STANDARD", "CLASSIC"}) {
        l.push_back(std::string("[") + cls + "]");
        for (int b = 0; b < 11; ++b)
            l.push_back(std::to_string(b) + "=" + std::to_string(speeds[b]));
        l.push_back("brakeforce=100");
        l.push_back("gasforce=100");
        l.push_back("");
    }
    for (const auto& t : agent_types()) {
        // Racers take curves a little faster than the class speed, cops and traffic slower.
        const std::string ratios = is_racer(t) ? "1.05, 1.05, 1.05, 1.05, 1.05, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0"
                                               : "0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9";
        l.push_back("[" + t + "]");
        for (const char* cls : {"NONE", "ATV", "SPORTS", "STANDARD", "CLASSIC"})
            l.push_back(std::string(cls) + "=" + ratios);
        l.push_back("");
    }
    return l;
}

std::vector<std::string> short_term_ini()
{
    // The phantom in front of each agent's car (game units) and the avoidance's strength.
    std::vector<std::string> l = {"; Short-term avoidance: the phantom box ahead of each agent's car.", "[General]",
                                  "MaxOffsetSpeed=50.0", "SteerFactor=5.0", ""};
    for (const auto& t : agent_types())
        l.insert(l.end(), {"[" + t + "]", "PhantomBackWidth=25.0", "PhantomFrontWidth=100.0", "PhantomHeight=15.0",
                           "PhantomLength=250.0", ""});
    return l;
}

std::string lines(const std::vector<std::string>& l)
{
    std::string out;
    for (const auto& line : l)
        out += line + "\r\n";
    return out;
}

} // namespace

RUZI_GEN_STEP(game_ai_ini)
{
    ctx.write_text("Game/Ini/BEHAVIOR.INI", lines(behavior_ini()));
    ctx.write_text("Game/Ini/statetable.ini", lines(statetable_ini()));
    ctx.write_text("Game/Ini/aigoals.ini", lines(aigoals_ini()));
    ctx.write_text("Game/Ini/persons.ini", lines(persons_ini()));
    ctx.write_text("Game/Ini/curvedata.ini", lines(curvedata_ini()));
    ctx.write_text("Game/Ini/AIShortTerm.ini", lines(short_term_ini()));
}
