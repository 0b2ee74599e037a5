/*
 * Reads the settings of one race from the INI files into the global race, graphics, player, AI and
 * racer records. load_etappe_info runs the loaders in a fixed order, because later ones use
 * earlier results: racers need the player's car, wait pictures need the stage list, and the AI
 * values need the difficulty part. The read_ini_* calls work on the file last chosen with
 * select_config_file, while a CQuorSettings object is given its own file. Lines split by
 * get_ini_arguments_online land in one shared argument table, which must be emptied into the
 * records before the next split.
 */
#include "game/race/race_setup.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "game/race/config_files.hpp"
#include "game/race/game_display.hpp"
#include "game/race/player_info.hpp"
#include "game/race/racer_info.hpp"
#include "game/race/vehicle_data.hpp"
#include "plat/crt.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/gfx.hpp"
#include "vezaroz/ini.hpp"

RaceInfo g_RaceInfo;
GfxOptions g_GfxOptions;
float g_FovFactor = 0.375f;
AIDifficulty g_AIDifficulty;
PlayerSetup g_PlayerSetup;

namespace {

using namespace gameini;

// The opponent switch and count are read from the file once and then kept. Later changes in the
// file are not seen until reset_race_setup_for_tests clears both read flags.
bool g_OpponentsRead = false;
bool g_OpponentsEnabled = true;
bool g_NrOpponentsRead = false;
int g_NrOpponents = 0;

std::string game_file()
{
    return config_files().GetFileName(kGameSettings);
}

std::string string_of(int i)
{
    return std::to_string(i);
}

// Reads a line of up to 199 characters into the argument table.
std::string read_line(const char* section, const char* key, std::size_t size = 200)
{
    char text[200] = {};
    // The smaller of the two sizes is passed, so a caller can ask for a shorter line but cannot
    // make the read run past the 200-byte buffer.
    read_ini_string_setting(section, key, text, static_cast<int>(std::min<std::size_t>(size, sizeof text)));
    return text;
}

// The argument at the index, cut to `size` characters (the 2D layer's copy always ends the
// text inside the buffer it is given, so the buffer holds one more).
std::string argument_string(int index, std::size_t size)
{
    std::string buf(size + 1, '\0');
    get_ini_argument_string(index, buf.data(), static_cast<int>(size + 1));
    // Built from the C string, so the unused zero bytes at the end of the buffer do not count
    // towards the length.
    return std::string(buf.c_str());
}

// Splits at "," and ";" as the racer lines need (text tokens, empty pieces kept).
std::vector<std::string> split_racer_line(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        // strchr also matches the terminating zero of the separator list, so a zero character in
        // the text would split it as well.
        if (std::strchr(kRacerSeparators, c) != nullptr) {
            tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece has no separator after it and is added here. "3,,7" gives "3", "" and "7",
    // and an empty text gives one empty token, so the result has at least one element.
    tokens.push_back(current);
    return tokens;
}

// A racer's line of per-region numbers ([RACERS] DAM%d or VAL%d): asserts that it is
// there and holds one number per damage region, and gives exactly that many tokens.
std::vector<std::string> read_racer_regions(const std::string& key, const char* what, int racer,
                                            const std::string& file)
{
    CQuorSettings line(key, kRacers, "", file);
    const std::string text = line.GetString();
    QUOR_ASSERT_MSG((text.length() > 0),
                    FormatString("(load_racer_info) %s(%d) : No valid ini %s settings for racer %d", __FILE__, __LINE__,
                                 what, racer));
    std::vector<std::string> tokens = split_racer_line(text);
    QUOR_ASSERT_MSG((tokens.size() == ::kDamageRegions),
                    FormatString("(load_racer_info) %s(%d) : Invalid number of %s arguments for racer %d", __FILE__,
                                 __LINE__, what, racer));
    // Where the asserts let the program go on, this pads a short line with empty tokens and cuts a
    // long one. The loops in load_racer_info can then index every damage region.
    tokens.resize(::kDamageRegions);
    return tokens;
}

bool read_opponents_enabled()
{
    if (!g_OpponentsRead) {
        CQuorSettings setting(kOpponents, kOptionsAlt, kOpponentsDefault, game_file());
        g_OpponentsEnabled = setting.GetInt() != 0;
        g_OpponentsRead = true;
    }
    return g_OpponentsEnabled;
}

} // namespace

// Puts the globals back to their start values and marks the opponent settings as unread, so the
// next query goes to the file again. A test that changes the opponent settings between loads needs
// this call.
void reset_race_setup_for_tests()
{
    g_RaceInfo = RaceInfo();
    g_GfxOptions = GfxOptions();
    g_FovFactor = 0.375f;
    g_AIDifficulty = AIDifficulty();
    g_PlayerSetup = PlayerSetup();
    reset_player_info_for_tests();
    g_RacerInfo.clear();
    g_OpponentsRead = false;
    g_OpponentsEnabled = true;
    g_NrOpponentsRead = false;
    g_NrOpponents = 0;
}

// A valid value returns before the assert, so the assert can only fail when it is reached. Where
// the program continues after it, the value becomes GT_ADVENTURE.
int check_game_type(int value)
{
    if (value >= GT_QUICKRACE && value <= GT_ADVENTURE)
        return value;
    QUOR_ASSERT_MSG(value >= GT_QUICKRACE && value <= GT_ADVENTURE, FormatString("Invalid game type %d", value));
    return GT_ADVENTURE;
}

// Works like check_game_type, but falls back to QR_TRACK, the low end of its range.
int check_race_mode(int value)
{
    if (value >= QR_TRACK && value <= QR_CHASE)
        return value;
    QUOR_ASSERT_MSG(value >= QR_TRACK && value <= QR_CHASE, FormatString("Invalid race modee %d", value));
    return QR_TRACK;
}

bool opponents_enabled()
{
    return read_opponents_enabled();
}

// Reads the count on the first call and returns the kept value afterwards. With opponents switched
// off the count is 0, whatever the count setting says.
int get_nr_opponents()
{
    if (g_NrOpponentsRead)
        return g_NrOpponents;
    if (read_opponents_enabled()) {
        CQuorSettings setting(kNrOpponents, kOptionsAlt, kNrOpponentsDefault, game_file());
        g_NrOpponents = setting.GetInt();
        // Tested before the count is marked as read, so a count above the maximum is never cached
        // as a good one by this function.
        if (g_NrOpponents > kMaxOpponents)
            fatal_error("(%s):%d Too many opponents for the game. Maximum of %d\n", __FILE__, __LINE__, kMaxOpponents);
    } else {
        write_debug_log("Opponents are disabled!\n");
        g_NrOpponents = 0;
    }
    // A negative count would let every per-opponent loop run zero times but index the
    // racer list with it elsewhere; it counts as no opponents.
    g_NrOpponents = std::max(g_NrOpponents, 0);
    g_NrOpponentsRead = true;
    return g_NrOpponents;
}

bool is_valid_car_type(int car)
{
    // Read before CARS.INI is registered, so by its own name.
    CQuorSettings setting("COUNT", "cars", 0, "CARS.INI");
    // Valid numbers run from 0 to COUNT - 1: with COUNT at 8, car 7 passes and car 8 does not. A
    // COUNT of 0 rejects every car.
    return car >= 0 && car < setting.GetInt();
}

// Reads the name with "Easy" and "Hard" added as two keys and blends them by
// g_RaceInfo.difficulty_part, so load_difficulty must have run first. With 2 for easy, 4 for hard
// and a part of 0.5 the result is 3.
float read_difficulty_value(const char* section, const char* name, float easy, float hard)
{
    const std::string file = "INTEL.INI";
    CQuorSettings easy_setting(std::string(name) + "Easy", section, easy, file);
    CQuorSettings hard_setting(std::string(name) + "Hard", section, hard, file);
    return Lerp(g_RaceInfo.difficulty_part, easy_setting.GetFloat(), hard_setting.GetFloat());
}

void load_gfx_options()
{
    select_config_file(kGameSettings);
    // The lambda carries only the section name. The file it reads is the one selected just above,
    // so no other file may be selected before the last of these reads.
    auto r = [](const char* key) { return read_ini_value_setting(kGfxOptions, key); };
    g_GfxOptions.clouds = r(kClouds);
    g_GfxOptions.finish_flag = r(kFinishFlag);
    g_GfxOptions.skidmarks = r(kSkidmarks);
    g_GfxOptions.fade_skmarks = r(kFadeSkidmarks);
    g_GfxOptions.particles = r(kParticles);
    g_GfxOptions.part_rain = r(kPartRain);
    g_GfxOptions.disable_overlay = r(kDisableOverlay);
    g_GfxOptions.overlay_detail = r(kOverlayDetail);
    g_GfxOptions.object_lights = r(kObjectLights);
    g_GfxOptions.gamma = r(kGamma);
    g_GfxOptions.alpha_blending = r(kAlphaBlending);
    g_GfxOptions.mipmapping = r(kMipmapping) != 0;
    g_GfxOptions.radar = r(kRadar);
    g_GfxOptions.custom_texture_memory = r(kCustomTextureMemory);
    g_GfxOptions.drawwp = r(kDrawWaypoints) != 0;
    // The view factor does not come from the file; each load puts it back to its start value.
    g_FovFactor = 0.375f;
}

void load_input_general()
{
    CQuorSettings setting(kForceFeedback, kInputGeneral, kForceFeedbackDefault, game_file());
    g_RaceInfo.force_feedback = setting.GetInt();
}

void load_track_info()
{
    write_debug_log("load_track_info\n");
    const char* ext = g_HiColourMode ? "TGA" : "PCX";
    select_config_file(kSystemSettings);
    const int count = read_ini_value_setting("MAPS", "COUNT");
    if (count < 1 || count > kMaxStages)
        fatal_error("(load_track_info) %s(%d) : Invalid nmb of tracks %d", __FILE__, __LINE__, count);
    // Emptied first, so loading again replaces the stages instead of adding to them. The position
    // in the list is the stage number that ri.etappe refers to later.
    g_RaceInfo.stages.clear();
    for (int i = 0; i < count; ++i) {
        const std::string line = read_line("MAPS", string_of(i).c_str());
        if (line.empty())
            fatal_error("(load_track_info) %s(%d) : No valid ini settings for track %d", __FILE__, __LINE__, i);
        // Besides counting, this call fills the argument table that the reads below take their
        // fields from. The exact count guarantees that arguments 0 to 15 belong to this line if
        // kStageTokens covers them.
        if (get_ini_arguments_online(line.c_str(), nullptr) != kStageTokens)
            fatal_error("(load_track_info) %s(%d) : Invalid number of arguments for track %d", __FILE__, __LINE__, i);
        StageRecord s;
        s.circuit = get_ini_argument_value(0);
        s.name = argument_string(1, 12);
        // Arguments 2 to 5 are the four texture names and 6 and 7 the two skies. The extension is
        // added after the cut to 12 characters, so the stored name can be longer than 12. Textures
        // follow the colour mode, while skies use ".pcx" in both modes.
        for (int t = 0; t < 4; ++t)
            s.textures[static_cast<std::size_t>(t)] = argument_string(2 + t, 12) + "." + ext;
        for (int t = 0; t < 2; ++t)
            s.skies[static_cast<std::size_t>(t)] = argument_string(6 + t, 12) + ".pcx";
        s.text = argument_string(8, 29);
        // Keeps the low eight bits only, so 300 in the file becomes 44.
        s.byte_value = get_ini_argument_value(9) & 0xFF;
        s.seconds = get_ini_argument_value(10);
        s.ambient_r = static_cast<short>(get_ini_argument_value(11));
        s.ambient_g = static_cast<short>(get_ini_argument_value(12));
        s.ambient_b = static_cast<short>(get_ini_argument_value(13));
        // Argument 14 is passed over: it counts towards kStageTokens but is not stored.
        s.driving_flag = get_ini_argument_value(15);
        g_RaceInfo.stages.push_back(std::move(s));
    }
}

void load_player_info()
{
    write_debug_log("Entry load_player_info\n");
    select_config_file(kGameSettings);
    set_player_money(read_ini_value_setting(kPlayer, kMoney));
    set_player_radarbonus(0);
    set_player_checkpoint_money(0);
    set_player_turbo(read_ini_value_setting(kPlayer, kTurboAmount));

    write_debug_log("set_game_playercar\n");
    const int car = read_ini_value_setting(kPlayer, kCar);
    // Checked before the number is stored, since load_racer_info later compares the opponents'
    // cars with player_info.car_type.
    if (!is_valid_car_type(car))
        fatal_error("(set_player_info) %s(%d) : Invalid car %d", __FILE__, __LINE__, car);
    player_info.car_type = car;

    // Selected again because the car check has worked with CARS.INI in between; the reads below
    // expect the game settings.
    select_config_file(kGameSettings);
    g_PlayerSetup.copland = read_ini_value_setting(kPlayer, kCopLand);
    const int opponents = get_nr_opponents();
    // The start position equals the number of opponents: 5 opponents give 5, and none gives 0.
    // std::clamp requires its lower bound not to exceed the upper one, which holds because
    // get_nr_opponents never returns a negative count.
    g_PlayerSetup.start_position = opponents_enabled() ? std::clamp(opponents, 0, opponents) : 0;
    player_info.race_position = g_PlayerSetup.start_position;
    select_config_file(kGameSettings);
    g_PlayerSetup.reset_wait_time = read_ini_value_setting(kPlayer, kResetWaitTime);

    std::string line = read_line(kPlayer, kDamageMesh);
    write_debug_log("Buffer read: %s.\n", line.c_str());
    if (line.empty())
        fatal_error("(load_player_info) %s(%d) : No valid ini settings for damage", __FILE__, __LINE__);
    // Here the line is split at commas only, while the racer lines also accept ";". There must be
    // exactly one number per damage region.
    if (get_ini_arguments_online(line.c_str(), ",") != ::kDamageRegions)
        fatal_error("(load_player_info) %s(%d) : Invalid number of arguments for player damage", __FILE__, __LINE__);
    for (int r = 0; r < ::kDamageRegions; ++r) {
        g_PlayerSetup.damage_mesh[static_cast<std::size_t>(r)] = get_ini_argument_value(r);
        write_debug_log("Region %d: value %d.\n", r, g_PlayerSetup.damage_mesh[static_cast<std::size_t>(r)]);
    }

    // The split of this second line replaces the argument table, so the mesh numbers above have to
    // be copied out before this point.
    line = read_line(kPlayer, kDamageValue);
    write_debug_log("Buffer read: %s.\n", line.c_str());
    if (line.empty())
        fatal_error("(load_player_info) %s(%d) : No valid ini settings for damage", __FILE__, __LINE__);
    if (get_ini_arguments_online(line.c_str(), ",") != ::kDamageRegions)
        fatal_error("(load_player_info) %s(%d) : Invalid number of arguments for player damage", __FILE__, __LINE__);
    for (int r = 0; r < ::kDamageRegions; ++r) {
        // Taken as text and converted, because get_ini_argument_value is used for whole numbers
        // and these values may have a fraction. The limit of 199 is the longest line read_line can
        // return, so no number is cut.
        g_PlayerSetup.damage_value[static_cast<std::size_t>(r)] = StringToFloat(argument_string(r, 199));
        write_debug_log("Region %d: value %f.\n", r,
                        static_cast<double>(g_PlayerSetup.damage_value[static_cast<std::size_t>(r)]));
    }
}

void load_music_info()
{
    write_debug_log("load_music_info\n");
    select_config_file(kSystemSettings);
    const int count = read_ini_value_setting("MUSIC", "COUNT");
    if (count < 1 || count > kMaxMusics)
        fatal_error("(load_music_info) %s(%d) : Invalid nmb of musics %d", __FILE__, __LINE__, count);
    g_RaceInfo.musics.clear();
    for (int i = 0; i < count; ++i) {
        // The size of 50 limits this read below the usual 200, and the name is then cut to its
        // first 13 characters when it is stored.
        const std::string name = read_line("MUSIC", string_of(i).c_str(), 50);
        if (name.empty())
            fatal_error("(load_music_info) %s(%d) : No valid ini settings for music %d", __FILE__, __LINE__, i);
        g_RaceInfo.musics.push_back(name.substr(0, 13));
    }
    // Moves on to the next piece of music at each load. With a count of 5, a LAST of 2 gives 3,
    // and a LAST of 4 gives 5, which is out of range and wraps to 0. A negative result also
    // becomes 0.
    int music = read_ini_value_setting("MUSIC", "LAST") + 1;
    if (music < 0 || music >= count)
        music = 0;
    g_RaceInfo.music_index = music;
    // Stored so that the next load continues from here. The system settings must still be the
    // selected file at this point, as the write names no file.
    write_ini_value_setting("MUSIC", "LAST", music);
}

// Fills the opponent list from the numbered racer lines, leaving out those with the player's own
// car. load_player_info must therefore have set player_info.car_type before this runs.
void load_racer_info()
{
    const std::string file = game_file();
    const int wanted = get_nr_opponents();
    build_racer_info(wanted);
    CQuorSettings count_setting(kRacerCount, kRacers, kRacerCountDefault, file);
    const int key_count = count_setting.GetInt();
    int racer_index = 0;
    for (int i = 0; i < key_count && racer_index < wanted; ++i) {
        CQuorSettings racer(string_of(i), kRacers, kRacerDefault, file);
        const std::string data = racer.GetString();
        QUOR_ASSERT_MSG(
            (data.length() > 0),
            FormatString("(load_racer_info) %s(%d) : No valid ini settings for racer %d", __FILE__, __LINE__, i));
        if (data.empty())
            continue;
        const std::vector<std::string> tokens = split_racer_line(data);
        const int car = StringToInt(tokens[0]);
        // A negative car number takes a line out of use. This comes before the argument count is
        // checked, so a skipped line may be incomplete without raising the assert.
        if (car < 0 || car == player_info.car_type)
            continue;
        QUOR_ASSERT_MSG(
            (tokens.size() == kRacerArgs),
            FormatString("(load_racer_info) %s(%d) : Invalid number of arguments for racer %d", __FILE__, __LINE__, i));
        // Repeats the asserted condition, so that a line with the wrong count is passed over where
        // the assert lets the program go on. The reads of tokens[2] below rely on it.
        if (tokens.size() != kRacerArgs)
            continue;
        racer_info& r = g_RacerInfo[static_cast<std::size_t>(racer_index)];
        r.car = car;
        r.time = StringToInt(tokens[2]);
        r.position = i + 1;
        r.racer_key = i;

        // The damage lines are looked up by the file's line number i, since the slot number can be
        // lower after a skip.
        const std::vector<std::string> dam_tokens =
            read_racer_regions(FormatString(kRacerDamageFormat, i), "damage", i, file);
        for (int k = 0; k < ::kDamageRegions; ++k)
            r.damage_mesh[static_cast<std::size_t>(k)] = StringToInt(dam_tokens[static_cast<std::size_t>(k)]);
        const std::vector<std::string> val_tokens =
            read_racer_regions(FormatString(kRacerValueFormat, i), "value", i, file);
        for (int k = 0; k < ::kDamageRegions; ++k)
            r.damage_value[static_cast<std::size_t>(k)] = StringToFloat(val_tokens[static_cast<std::size_t>(k)]);

        // Advanced only when a racer is complete, so the next accepted line takes the following
        // slot and skipped lines leave no hole.
        ++racer_index;
    }
    QUOR_ASSERT_MSG((racer_index == wanted), "Too few racers have a valid car type specified.");
}

// Reads one picture name per loaded stage, with the stage number as key, so the stage list has to
// be there first. With no stages the list ends up empty.
void load_wait_pictures()
{
    if (g_ScreenSize < 0 || g_ScreenSize > 5)
        fatal_error("%s (%d) Unknown resolution! \n Resolution was %d", __FILE__, __LINE__, g_ScreenSize);
    select_config_file(kSystemSettings);
    // The low-resolution pictures are used when xvga_low_res() is not 0, except at screen size 1,
    // which takes the "wait_hi" section in either case.
    const char* section = (xvga_low_res() != 0 && g_ScreenSize != 1) ? "wait_lo" : "wait_hi";
    g_RaceInfo.wait_pictures.clear();
    for (std::size_t i = 0; i < g_RaceInfo.stages.size(); ++i) {
        const std::string name = read_line(section, std::to_string(i).c_str());
        if (name.empty())
            fatal_error("%s (%d) No fname found for PCX! \n Etappe:%d Resolution: %d", __FILE__, __LINE__,
                        static_cast<int>(i), g_ScreenSize);
        // Names of up to 12 characters pass, enough for eight characters, a dot and a three-letter
        // extension. A longer name is reported instead of being cut.
        if (name.size() >= 13)
            fatal_error("%s (%d) Filename too long in ini-file! Length: %d", __FILE__, __LINE__,
                        static_cast<int>(name.size()));
        g_RaceInfo.wait_pictures.push_back(name);
    }
}

// Multiplies the part belonging to the chosen difficulty by a factor from the stage's own INI
// file. It needs the stages, ri.etappe and ri.game_type to be set already.
void load_difficulty()
{
    {
        CQuorSettings difficulty(kDifficulty, kOptions, game_file());
        g_RaceInfo.difficulty = difficulty.GetInt();
    }
    CQuorSettings part(string_of(g_RaceInfo.difficulty), "Difficulty Parts", std::string("INTEL.INI"));
    float value = part.GetFloat();
    // etappe is used as an index without a check here; load_etappe_info tests it against the stage
    // list before calling. Without stages the file name stays empty.
    const std::string stage_file = g_RaceInfo.stages.empty()
                                       ? std::string()
                                       : g_RaceInfo.stages[static_cast<std::size_t>(g_RaceInfo.etappe)].name + ".ini";
    // The game type number is the key. The default of 1.0 leaves the part as it is when there is
    // no entry, while a part of 0.5 and a factor of 1.2 give 0.6.
    CQuorSettings factor(string_of(g_RaceInfo.game_type), "Difficulty", 1.0f, stage_file);
    value *= factor.GetFloat();
    g_RaceInfo.difficulty_part = value;
    // The part is a blend weight between the easy and hard values, hence the range 0 to 1. A part
    // of 0.9 with a factor of 1.2 gives 1.08 and fails.
    QUOR_ASSERT_MSG(g_RaceInfo.difficulty_part >= 0.0f && g_RaceInfo.difficulty_part <= 1.0f,
                    FormatString("difficulty part %f out of range", static_cast<double>(g_RaceInfo.difficulty_part)));
}

void load_ai_settings()
{
    AIDifficulty& ai = g_AIDifficulty;
    // The cast drops the fraction of the blended value: between 2 and 4, a part of 0.25 gives 2.5
    // and so 2 cops. Negative values move towards zero, so a distance of -7.5 becomes -7.
    ai.cops_per_player = static_cast<int>(read_difficulty_value("GENERAL", "CopsPerPlayer", 2.0f, 4.0f));
    ai.cops_per_racer = static_cast<int>(read_difficulty_value("GENERAL", "CopsPerRacer", 1.0f, 1.0f));
    ai.min_chunk_distance = static_cast<int>(read_difficulty_value("SLOWDOWN", "minChunkDistance", -10.0f, 0.0f));
    ai.max_chunk_distance = static_cast<int>(read_difficulty_value("SLOWDOWN", "maxChunkDistance", 30.0f, 70.0f));
    ai.min_speed_factor = read_difficulty_value("SLOWDOWN", "minSpeedFactor", 0.0f, 1.0f);
    ai.max_speed_factor = read_difficulty_value("SLOWDOWN", "maxSpeedFactor", 1.0f, 1.0f);
    ai.catchup_speed_factor = read_difficulty_value("SLOWDOWN", "catchupSpeedFactor", 1.0f, 1.5f);

    config_files().Register("INTEL.INI", kAISettings);
    select_config_file(kAISettings);
    // The limits are whole numbers in the file and are scaled by 0.2777778, the same as dividing
    // by 3.6: an entry of 72 becomes 20. The conversion to float comes first, so no fraction is
    // lost.
    ai.max_speed60 = static_cast<float>(read_ini_value_setting("VIOLATIONS", "MaxSpeed60")) * 0.2777778f;
    ai.max_speed80 = static_cast<float>(read_ini_value_setting("VIOLATIONS", "MaxSpeed80")) * 0.2777778f;
    ai.max_speed120 = static_cast<float>(read_ini_value_setting("VIOLATIONS", "MaxSpeed120")) * 0.2777778f;
    ai.no_max_speed = static_cast<float>(read_ini_value_setting("VIOLATIONS", "NoMaxSpeed")) * 0.2777778f;
    ai.steer_factor = static_cast<float>(read_ini_value_setting("STEERING BEHAVIOR", "SteerFactor"));
    // The AI steers by the angle to its point over this factor: 0 (also a missing key)
    // would put every agent at full lock.
    if (!(ai.steer_factor > 0.0f))
        fatal_error("INTEL.INI [STEERING BEHAVIOR] SteerFactor must be above 0 (is %d)",
                    static_cast<int>(ai.steer_factor));
}

// Loads everything for the coming race. Most loaders leave another file selected, so the game
// settings are selected again before each group of direct reads; keep that when moving a call.
void load_etappe_info()
{
    RaceInfo& ri = g_RaceInfo;
    select_config_file(kGameSettings);
    ri.game_type = check_game_type(read_ini_value_setting(kOptions, kGameType));
    ri.race_mode = check_race_mode(read_ini_value_setting(kOptions, kRaceMode));
    // The result is not used here. The call reads and checks the count early, and the later
    // loaders get the kept value.
    get_nr_opponents();
    load_option_flags();
    ri.best_times_level = kBestTimesLevel;
    load_track_info();
    load_player_info();

    write_debug_log("set_game_etappe\n");
    select_config_file(kGameSettings);
    ri.etappe = read_ini_value_setting(kEtappe, kEtappeNumber);
    // The one range check of the stage number. The later uses of ri.etappe as an index, here and
    // in load_difficulty, depend on it.
    if (ri.etappe < 0 || ri.etappe >= static_cast<int>(ri.stages.size()))
        fatal_error("(load_etappe_info) %s(%d) : Invalid etappe %d", __FILE__, __LINE__, ri.etappe);
    ri.driving_flag = ri.stages[static_cast<std::size_t>(ri.etappe)].driving_flag;
    ri.direction = read_ini_value_setting(kEtappe, kDirection);

    load_music_info();

    select_config_file(kGameSettings);
    write_debug_log("set_game_background_onoff\n");
    ri.background = read_ini_value_setting(kOptions, kBackground);
    write_debug_log("set_resize_texture_onoff\n");
    ri.resize_texture = read_ini_value_setting(kOptions, kResizeTexture);
    write_debug_log("set_starting_chunk\n");
    ri.start_chunk = read_ini_value_setting(kOptions, kStartChunk);
    write_debug_log("set_visible_chunks\n");
    // Smaller values, including 0, are raised to kMinVisibleChunks rather than rejected.
    ri.visible_chunks = std::max(read_ini_value_setting(kOptions, kVisibleChunks), kMinVisibleChunks);
    write_debug_log("set_3dsound_onoff\n");
    ri.sound_3d = read_ini_value_setting(kOptions, kSound3D);
    write_debug_log("set_benzine_prijs\n");
    ri.petrol_price = read_ini_value_setting(kOptions, kPetrolPrice);

    load_racer_info();

    select_config_file(kGameSettings);
    ri.texture_copy = read_ini_value_setting(kOptions, kTextureCopy);
    ri.collision_off = read_ini_value_setting(kOptions, kCollisionOff);
    ri.fog = read_ini_value_setting(kOptions, kFog);
    ri.wait_vbl = read_ini_value_setting(kGfxOptions, kWaitVbl);
    ri.filter = read_ini_value_setting(kGfxOptions, kFilter);

    // Records are kept per stage and level, and both numbers go into the key, so etappe and
    // best_times_level must be set by now.
    ri.best_lap =
        read_ini_value_setting(kBestTimes, FormatString(kLapRecordFormat, ri.etappe, ri.best_times_level).c_str());
    ri.best_race =
        read_ini_value_setting(kBestTimes, FormatString(kRaceRecordFormat, ri.etappe, ri.best_times_level).c_str());
    // A stored 0 means there is no time yet. Left as it is, it would count as a record that no lap
    // could be below.
    if (ri.best_lap == 0)
        ri.best_lap = kNoRecordTime;
    if (ri.best_race == 0)
        ri.best_race = kNoRecordTime;

    ri.nr_laps = read_ini_value_setting(kOptions, kNrLaps);
    if (ri.nr_laps < kMinLaps || ri.nr_laps > kMaxLaps)
        fatal_error("%s (%d) Incorrect value for nr of laps!\nValue %d", __FILE__, __LINE__, ri.nr_laps);
    // Done after the range check, so a wrong lap number in the file is reported even for a stage
    // that is not a circuit and has its laps set to 1.
    if (ri.stages[static_cast<std::size_t>(ri.etappe)].circuit == 0)
        ri.nr_laps = 1;

    load_wait_pictures();
    // Sets the difficulty part that load_ai_settings blends with, so it has to stay ahead of that
    // call.
    load_difficulty();

    select_config_file(kGameSettings);
    ri.demo = read_ini_value_setting(kOptions, kDemo);
    select_config_file(kSystemSettings);
    ri.tweak_mode = read_ini_value_setting("helpdesk", "tweak_mode");

    load_ai_settings();

    select_config_file(kGameSettings);
    ri.ghost_car = read_ini_value_setting(kOptions, kGhostCar) != 0;
    load_input_general();

    // Comes after load_player_info, whose car check opens CARS.INI by its own name and expects it
    // not to be registered yet.
    config_files().Register("CARS.INI", kCarConfigurations);
    g_VehicleDataList.Load(kCarConfigurations);
}
