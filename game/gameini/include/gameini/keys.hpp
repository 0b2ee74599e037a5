#pragma once
// The race interface file GAME.INI: the one file through which the front end and the game
// hand a race over. The front end writes the race set-up, the game reads it, writes the
// result back at the orderly end of a race, and the front end reads the result.
//
// Every section and key name of that contract lives here, so both sides agree key by key.
// Names compare without regard to case in both programs, and where the front end and the
// game spell a name differently the spellings differ only in case (the comment beside a
// key gives the front end's), so one constant serves both.
//
// Writer: M the front end, G the game, S static content of the shipped file.
#include <array>
#include <string_view>

namespace gameini {

// The file itself: registered by the game under this description, in its Ini folder.
inline constexpr const char* kFileName = "GAME.INI";
inline constexpr const char* kDescription = "Game Settings";

// Sections.
inline constexpr const char* kOptions = "OPTIONS"; // the game also reads it as "Options"
inline constexpr const char* kOptionsAlt = "Options";
inline constexpr const char* kEtappe = "ETAPPE";
inline constexpr const char* kPlayer = "PLAYER";
inline constexpr const char* kRacers = "RACERS";
inline constexpr const char* kUpgrades = "UPGRADES";
inline constexpr const char* kBonus = "BONUS";
inline constexpr const char* kGfxOptions = "GFX OPTIONS";
inline constexpr const char* kSound = "SOUND"; // written by the front end as "Sound"
inline constexpr const char* kInputGeneral = "InputGeneral";
inline constexpr const char* kInputKeyBinds = "InputKeyBinds";
inline constexpr const char* kInputDevices = "InputDevices";
inline constexpr const char* kInputActions = "InputActions";
inline constexpr const char* kInputCommandStrings = "InputCommandStrings";
inline constexpr const char* kBestTimes = "BEST TIMES";
inline constexpr const char* kCams = "CAMS";
inline constexpr const char* kCameras = "CAMERAS";
inline constexpr const char* kDirectX = "DIRECTX";
inline constexpr const char* kGameSim = "GameSim";

// Code lists.
enum GameType { GT_QUICKRACE = 0, GT_CHAMPIONSHIP = 1, GT_ADVENTURE = 2 };
enum RaceMode { QR_TRACK = 0, QR_DUEL = 1, QR_TIMETRIAL = 2, QR_SUDDENDEATH = 3, QR_NORMAL = 4, QR_CHASE = 5 };
enum Club { CB_USA, CB_JAPAN, CB_RUSSIA, CB_GERMANY, CB_ENGLAND, CB_FRANCE, CB_ITALY, CB_HOLLAND };
enum UpgradeLevel { US_NONE = 0, US_STAGE1 = 1, US_STAGE2 = 2, US_STAGE3 = 3 };
inline constexpr const char* kDeviceKeyboard = "Keyboard";
inline constexpr const char* kDeviceDigital = "DigitalController";
inline constexpr const char* kDeviceAnalog = "AnalogController";

// Times in milliseconds. The front end marks an unset lap time with kLapTimeUnset; the
// game's value for a stage without a record is kNoRecordTime.
inline constexpr int kLapTimeUnset = 2147483647;
inline constexpr int kNoRecordTime = 268435455;

// Limits of the contract.
inline constexpr int kMaxOpponents = 8;     // the game accepts 0-8 opponents
inline constexpr int kMenuMaxOpponents = 4; // the front end writes 0-4 and shows at most 4
inline constexpr int kMinLaps = 1;
inline constexpr int kMaxLaps = 999;
inline constexpr int kMaxMoney = 999999;
inline constexpr int kDamageRegions = 8;      // car regions of DAMAGE_MESH / DAMAGE_VALUE
inline constexpr int kMaxDamagePoints = 1100; // total loss
inline constexpr int kTotalLossPoints = 1000; // total_loss = 1 from here
inline constexpr int kRacerArgs = 3;          // "car,slot-or-place,time"
inline constexpr int kPlayerNameChars = 31;
inline constexpr int kBestTimesLevel = 0; // the L number of the best-time keys

// [OPTIONS] (M: front end, S: static)
inline constexpr const char* kGameType = "GAMETYPE";       // M "GameType"; 0-2
inline constexpr const char* kRaceMode = "RACEMODE";       // M "RaceMode"; 0-5
inline constexpr const char* kDifficulty = "difficulty";   // M "Difficulty"; key into INTEL.INI
inline constexpr const char* kNrLaps = "NRLAPS";           // M "Nrlaps"; 1-999
inline constexpr const char* kNrOpponents = "NrOpponents"; // M; settings, default 0
inline constexpr int kNrOpponentsDefault = 0;
inline constexpr const char* kOpponents = "opponents"; // M "Opponents"; settings, default 1
inline constexpr int kOpponentsDefault = 1;
inline constexpr const char* kLocalCops = "LocalCops";           // M; 0-127
inline constexpr const char* kEuroCops = "EuroCops";             // M; 0-127
inline constexpr const char* kSuperCops = "SuperCops";           // M; 0-127
inline constexpr const char* kTraffic = "Traffic";               // M; 0/1
inline constexpr const char* kPedestrians = "Pedestrians";       // M; 0/1
inline constexpr const char* kGhostCar = "GHOSTCAR";             // M "ghostcar"
inline constexpr const char* kInvulnerable = "Invulnerable";     // S
inline constexpr const char* kBonusCountDown = "BonusCountDown"; // S
inline constexpr const char* kResolution = "RESOLUTION";         // M "Resolution"; the front end writes 3, 4 or 7
inline constexpr const char* kBackground = "BACKGROUND";         // S
inline constexpr const char* kResizeTexture = "RESIZETEXTURE";   // S
inline constexpr const char* kStartChunk = "STARTCHUNK";         // S
inline constexpr const char* kVisibleChunks = "VISIBLECHUNKS";   // S; below 10 counts as 10
inline constexpr int kMinVisibleChunks = 10;
inline constexpr const char* kSound3D = "3DSOUND";               // S
inline constexpr const char* kPetrolPrice = "BENZINEPRIJS";      // S
inline constexpr const char* kTextureCopy = "texturecopy";       // S
inline constexpr const char* kCollisionOff = "collisionoff";     // S
inline constexpr const char* kFog = "FOG";                       // S
inline constexpr const char* kDemo = "demo";                     // S
inline constexpr const char* kGlobalCarScale = "GlobalCarScale"; // S; settings, default 1.0
inline constexpr const char* kFadeSpeed = "FadeSpeed";           // S; settings, default 5.0
inline constexpr const char* kFadeTimeStart = "FadeTimeStart";   // S; settings, default 2000.0

// [ETAPPE]
inline constexpr const char* kEtappeNumber = "ETAPPE"; // M "Etappe"; index into RACER.INI [MAPS]
inline constexpr const char* kEtappeName = "Name";     // M; not read
inline constexpr const char* kDirection = "DIRECTION"; // S

// [PLAYER]
inline constexpr const char* kName = "NAME";                 // M "Name"
inline constexpr const char* kCar = "CAR";                   // M "car"; 0 .. CARS.INI [cars] COUNT - 1
inline constexpr const char* kCountry = "COUNTRY";           // M "country"; club 0-7
inline constexpr const char* kFinished = "finished";         // M "Finished" 0; G 0 at start-up, result at the end
inline constexpr const char* kMoney = "money";               // M "Money"; G result
inline constexpr const char* kTurboAmount = "turbo_amount";  // M "TURBO_AMOUNT"; G result; 0-100
inline constexpr const char* kDamage = "damage";             // M; G result: points / 11 truncated
inline constexpr const char* kLapCount = "lapcount";         // M; G result
inline constexpr const char* kLapTimeFormat = "lap_%d_time"; // 1 .. lapcount
inline constexpr const char* kTotalLoss = "total_loss";      // G
inline constexpr const char* kRadarBonus = "radarbonus";     // G
inline constexpr const char* kCheckpointMoney = "checkpoint_money"; // G
inline constexpr const char* kTrackTime = "tracktime";              // G "TrackTime" read by the front end
inline constexpr const char* kPosition = "position";           // G; 0-based place, the front end reads -1 when missing
inline constexpr const char* kDamageMesh = "DAMAGE_MESH";      // G result, S; eight ints, -1 = none
inline constexpr const char* kDamageValue = "DAMAGE_VALUE";    // G result, S; eight floats
inline constexpr const char* kCopLand = "copland";             // S
inline constexpr const char* kResetWaitTime = "RESETWAITTIME"; // S
inline constexpr const char* kCheckpointSpeedFormat = "%s_checkpoint_speed";               // S, per stage name
inline constexpr const char* kChaseTimeQuickraceFormat = "%s_ChaseTime_Quickrace%d";       // S
inline constexpr const char* kChaseTimeChampionshipFormat = "%s_ChaseTime_Championship%d"; // S
inline constexpr const char* kChaseTimeAdventureFormat = "%s_ChaseTime_Adventure%d";       // S

// [RACERS] (only with opponents)
inline constexpr const char* kRacerCount = "COUNT"; // S; settings, default 0
inline constexpr int kRacerCountDefault = 0;
inline constexpr const char* kRacerKeyFormat = "%d"; // M "car,slot,0"; G result "car,place,time"
inline constexpr const char* kRacerDefault = "-1";   // settings default of a racer key
inline constexpr const char* kRacerSeparators = ",;";
inline constexpr const char* kRacerCountryFormat = "COUNTRY%02d"; // M "country%.2d"
inline constexpr const char* kRacerDamageFormat = "DAM%d";        // G result, S; eight ints
inline constexpr const char* kRacerValueFormat = "VAL%d";         // G result, S; eight floats

// [UPGRADES]
inline constexpr const char* kUpgradePlayer = "PLAYER";       // M; settings, default 0
inline constexpr const char* kUpgradeRacerFormat = "Racer%d"; // M

// [BONUS] (M; settings, default 0)
inline constexpr const char* kRepairBonus = "RepairBonus";
inline constexpr const char* kMoneyBonus = "MoneyBonus";
inline constexpr const char* kTurboBonus = "TurboBonus";
inline constexpr const char* kInvulnerableBonus = "InvulnerableBonus";

// [GFX OPTIONS]
inline constexpr const char* kMipmapping = "mipmapping";                           // M
inline constexpr const char* kGamma = "gamma";                                     // M
inline constexpr const char* kParticles = "particles";                             // M
inline constexpr const char* kAlphaBlending = "alpha_blending";                    // M
inline constexpr const char* kFilter = "filter";                                   // M "FILTER" (0 or 2)
inline constexpr const char* kWaitVbl = "WAITVBL";                                 // M "WaitVBL"
inline constexpr const char* kClouds = "clouds";                                   // S
inline constexpr const char* kFinishFlag = "finish_flag";                          // S
inline constexpr const char* kSkidmarks = "skidmarks";                             // S
inline constexpr const char* kFadeSkidmarks = "fade_skmarks";                      // S
inline constexpr const char* kPartRain = "part_rain";                              // S
inline constexpr const char* kDisableOverlay = "disable_overlay";                  // S
inline constexpr const char* kOverlayDetail = "overlay_detail";                    // S
inline constexpr const char* kObjectLights = "object_lights";                      // S
inline constexpr const char* kRadar = "radar";                                     // S
inline constexpr const char* kCustomTextureMemory = "custom_texture_memory";       // S
inline constexpr const char* kDrawWaypoints = "drawwp";                            // S
inline constexpr const char* kHighPolyPath = "high_poly_path";                     // S; settings, default 0
inline constexpr const char* kAvailableTextureMemory = "available_texture_memory"; // G

// [SOUND]
inline constexpr const char* kMusicVolume = "MusicVolume";   // M "MUSICVOLUME"
inline constexpr const char* kSfxVolume = "SfxVolume";       // M "SFXVOLUME"
inline constexpr const char* kPoliceVolume = "PoliceVolume"; // M "POLICEVOLUME"
inline constexpr const char* kSoundQuality = "SoundQuality"; // M "SoundQUality"
inline constexpr const char* kSoundOn = "ON";                // M
inline constexpr const char* kSpeakerType = "SpeakerType";   // S
inline constexpr const char* kSoundSystem = "SoundSystem";   // S
inline constexpr const char* kSoundHardware = "hardware";    // M; not read
inline constexpr const char* kSoundSystemName = "system";    // M; not read

// [InputGeneral]
inline constexpr const char* kInputDevice = "InputDevice";     // M; settings, default "Keyboard"
inline constexpr const char* kSensitivity = "Sensitivity";     // M; settings, default 50
inline constexpr const char* kForceFeedback = "ForceFeedback"; // M; 1 = on; settings, default 0
inline constexpr int kForceFeedbackDefault = 0;
inline constexpr const char* kForceFeedbackLevel = "ForceFeedbackLevel";               // M; settings, default 2
inline constexpr const char* kForceFeedbackMinimumLevel = "ForceFeedbackMinimumLevel"; // S; 50
inline constexpr const char* kForceFeedbackAverageLevel = "ForceFeedbackAverageLevel"; // S; 75
inline constexpr const char* kForceFeedbackMaximumLevel = "ForceFeedbackMaximumLevel"; // S; 100

// [InputKeyBinds]: one key per action, written by the front end.
inline constexpr std::array<const char*, 14> kKeyBindActions = {
    "MoveForward", "MoveBack", "TurnLeft", "TurnRight", "HandBrake", "Turbo",   "Horn",
    "Reset",       "Escape",   "Camera1",  "Camera2",   "Camera3",   "Camera4", "Camera5"};

// [InputCommandStrings] (S): every key and joystick name of the front end's scan-code
// table (in its order) and the game's command it stands for.
struct CommandString {
    const char* token;
    const char* command;
};
inline constexpr std::array<CommandString, 112> kCommandStrings = {{
    {"JS_LEFT", "CM_JOY_LEFT"},
    {"JS_RIGHT", "CM_JOY_RIGHT"},
    {"JS_UP", "CM_JOY_UP"},
    {"JS_DOWN", "CM_JOY_DOWN"},
    {"JS_BUTTON1", "CM_JOY_BUTTON1"},
    {"JS_BUTTON2", "CM_JOY_BUTTON2"},
    {"JS_BUTTON3", "CM_JOY_BUTTON3"},
    {"JS_BUTTON4", "CM_JOY_BUTTON4"},
    {"JS_BUTTON5", "CM_JOY_BUTTON5"},
    {"JS_BUTTON6", "CM_JOY_BUTTON6"},
    {"JS_BUTTON7", "CM_JOY_BUTTON7"},
    {"JS_BUTTON8", "CM_JOY_BUTTON8"},
    {"KB_ESCAPE", "CM_KEYB_ESC"},
    {"KB_1", "CM_KEYB_1"},
    {"KB_2", "CM_KEYB_2"},
    {"KB_3", "CM_KEYB_3"},
    {"KB_4", "CM_KEYB_4"},
    {"KB_5", "CM_KEYB_5"},
    {"KB_6", "CM_KEYB_6"},
    {"KB_7", "CM_KEYB_7"},
    {"KB_8", "CM_KEYB_8"},
    {"KB_9", "CM_KEYB_9"},
    {"KB_0", "CM_KEYB_0"},
    {"KB_MINUS", "CM_KEYB_MINUS"},
    {"KB_EQUALS", "CM_KEYB_EQUALS"},
    {"KB_BACKSPACE", "CM_KEYB_BACK"},
    {"KB_TAB", "CM_KEYB_TAB"},
    {"KB_LEFTBRACKET", "CM_KEYB_LBRACKET"},
    {"KB_RIGHTBRACKET", "CM_KEYB_RBRACKET"},
    {"KB_ENTER", "CM_KEYB_RETURN"},
    {"KB_LEFTCONTROL", "CM_KEYB_LCONTROL"},
    {"KB_RIGHTCONTROL", "CM_KEYB_RCONTROL"},
    {"KB_SEMICOLON", "CM_KEYB_SEMICOLON"},
    {"KB_APOSTROPHE", "CM_KEYB_APOSTROPHE"},
    {"KB_TILDE", "CM_KEYB_TILDE"},
    {"KB_BACKSLASH", "CM_KEYB_BACKSLASH"},
    {"KB_LEFTSHIFT", "CM_KEYB_LSHIFT"},
    {"KB_RIGHTSHIFT", "CM_KEYB_RSHIFT"},
    {"KB_COMMA", "CM_KEYB_COMMA"},
    {"KB_PERIOD", "CM_KEYB_PERIOD"},
    {"KB_SLASH", "CM_KEYB_SLASH"},
    {"KB_LEFTALT", "CM_KEYB_LALT"},
    {"KB_RIGHTALT", "CM_KEYB_RALT"},
    {"KB_SPACE", "CM_KEYB_SPACE"},
    {"KB_CAPITAL", "CM_KEYB_CAPITAL"},
    {"KB_F1", "CM_KEYB_F1"},
    {"KB_F2", "CM_KEYB_F2"},
    {"KB_F3", "CM_KEYB_F3"},
    {"KB_F4", "CM_KEYB_F4"},
    {"KB_F5", "CM_KEYB_F5"},
    {"KB_F6", "CM_KEYB_F6"},
    {"KB_F7", "CM_KEYB_F7"},
    {"KB_F8", "CM_KEYB_F8"},
    {"KB_F9", "CM_KEYB_F9"},
    {"KB_F10", "CM_KEYB_F10"},
    {"KB_F11", "CM_KEYB_F11"},
    {"KB_F12", "CM_KEYB_F12"},
    {"KB_F13", "CM_KEYB_F13"},
    {"KB_F14", "CM_KEYB_F14"},
    {"KB_F15", "CM_KEYB_F15"},
    {"KB_NUMPAD1", "CM_KEYB_NUMPAD1"},
    {"KB_NUMPAD2", "CM_KEYB_NUMPAD2"},
    {"KB_NUMPAD3", "CM_KEYB_NUMPAD3"},
    {"KB_NUMPAD4", "CM_KEYB_NUMPAD4"},
    {"KB_NUMPAD5", "CM_KEYB_NUMPAD5"},
    {"KB_NUMPAD6", "CM_KEYB_NUMPAD6"},
    {"KB_NUMPAD7", "CM_KEYB_NUMPAD7"},
    {"KB_NUMPAD8", "CM_KEYB_NUMPAD8"},
    {"KB_NUMPAD9", "CM_KEYB_NUMPAD9"},
    {"KB_NUMPAD0", "CM_KEYB_NUMPAD0"},
    {"KB_NUMPADENTER", "CM_KEYB_NUMPADENTER"},
    {"KB_ADD", "CM_KEYB_ADD"},
    {"KB_SUBTRACT", "CM_KEYB_SUBTRACT"},
    {"KB_MULTIPLY", "CM_KEYB_MULTIPLY"},
    {"KB_DIVIDE", "CM_KEYB_DIVIDE"},
    {"KB_DECIMAL", "CM_KEYB_DECIMAL"},
    {"KB_LEFT", "CM_KEYB_LEFT"},
    {"KB_RIGHT", "CM_KEYB_RIGHT"},
    {"KB_UP", "CM_KEYB_UP"},
    {"KB_DOWN", "CM_KEYB_DOWN"},
    {"KB_INSERT", "CM_KEYB_INSERT"},
    {"KB_DELETE", "CM_KEYB_DELETE"},
    {"KB_HOME", "CM_KEYB_HOME"},
    {"KB_END", "CM_KEYB_END"},
    {"KB_PAGEUP", "CM_KEYB_PRIOR"},
    {"KB_PAGEDOWN", "CM_KEYB_NEXT"},
    {"KB_A", "CM_KEYB_A"},
    {"KB_B", "CM_KEYB_B"},
    {"KB_C", "CM_KEYB_C"},
    {"KB_D", "CM_KEYB_D"},
    {"KB_E", "CM_KEYB_E"},
    {"KB_F", "CM_KEYB_F"},
    {"KB_G", "CM_KEYB_G"},
    {"KB_H", "CM_KEYB_H"},
    {"KB_I", "CM_KEYB_I"},
    {"KB_J", "CM_KEYB_J"},
    {"KB_K", "CM_KEYB_K"},
    {"KB_L", "CM_KEYB_L"},
    {"KB_M", "CM_KEYB_M"},
    {"KB_N", "CM_KEYB_N"},
    {"KB_O", "CM_KEYB_O"},
    {"KB_P", "CM_KEYB_P"},
    {"KB_Q", "CM_KEYB_Q"},
    {"KB_R", "CM_KEYB_R"},
    {"KB_S", "CM_KEYB_S"},
    {"KB_T", "CM_KEYB_T"},
    {"KB_U", "CM_KEYB_U"},
    {"KB_V", "CM_KEYB_V"},
    {"KB_W", "CM_KEYB_W"},
    {"KB_X", "CM_KEYB_X"},
    {"KB_Y", "CM_KEYB_Y"},
    {"KB_Z", "CM_KEYB_Z"},
}};

// [InputKeyBinds] as the front end writes its keyboard defaults: every front-end name
// that shares the bound key's code (both control keys, both alt keys, both Enter keys).
struct KeyBind {
    const char* action;
    const char* tokens;
};
inline constexpr std::array<KeyBind, 14> kKeyboardKeyBinds = {{
    {"MoveForward", "KB_UP"},
    {"MoveBack", "KB_DOWN"},
    {"TurnLeft", "KB_LEFT"},
    {"TurnRight", "KB_RIGHT"},
    {"HandBrake", "KB_LEFTALT,KB_RIGHTALT"},
    {"Turbo", "KB_LEFTCONTROL,KB_RIGHTCONTROL"},
    {"Horn", "KB_SPACE"},
    {"Reset", "KB_ENTER,KB_NUMPADENTER"},
    {"Escape", "KB_ESCAPE"},
    {"Camera1", "KB_1"},
    {"Camera2", "KB_2"},
    {"Camera3", "KB_3"},
    {"Camera4", "KB_4"},
    {"Camera5", "KB_5"},
}};

// [InputDevices], [InputActions] (S)
inline constexpr const char* kNumberOfDevices = "NumberOfDevices"; // settings, default 3
inline constexpr const char* kDeviceFormat = "Device%d";           // from 1
inline constexpr const char* kNumberOfActions = "NumberOfActions"; // settings, default 7
inline constexpr const char* kActionFormat = "Action%d";           // from 1

// [BEST TIMES] (with the stage number and level 0); read by the game, written after a
// finished race.
inline constexpr const char* kLapRecordFormat = "LAP_RECORD_E%d_L%d";
inline constexpr const char* kRaceRecordFormat = "RACE_RECORD_E%d_L%d";

// [CAMERAS]
inline constexpr const char* kCamerasDefault = "0,0,28,-46.4,0,10,0,0.375";

// [DIRECTX] (M; not read by the game, which takes its device from RACER.INI)
inline constexpr const char* kDxIndex = "Index";
inline constexpr const char* kDxName = "Name";
inline constexpr const char* kDxGuid = "guid";

// [GameSim] (M; not read)
inline constexpr const char* kQualify = "Qualify";

// What the front end writes for each race mode ([OPTIONS] Traffic, Opponents,
// Pedestrians, ghostcar and the four [BONUS] switches); an option of the front end can
// still force Pedestrians to 0.
struct RaceModeOptions {
    int traffic, opponents, pedestrians, ghost_car;
    int repair_bonus, money_bonus, turbo_bonus, invulnerable_bonus;
};
inline constexpr std::array<RaceModeOptions, 6> kRaceModeOptions = {{
    {1, 1, 1, 0, 1, 0, 1, 1}, // QR_TRACK
    {0, 1, 1, 0, 1, 0, 1, 1}, // QR_DUEL
    {0, 0, 1, 1, 1, 0, 1, 0}, // QR_TIMETRIAL
    {0, 1, 1, 0, 1, 0, 1, 1}, // QR_SUDDENDEATH
    {1, 1, 1, 0, 1, 1, 1, 1}, // QR_NORMAL
    {1, 0, 1, 0, 1, 1, 1, 1}, // QR_CHASE
}};

// What the front end reads back after a race (the racer keys per racer on top).
struct KeyRef {
    const char* section;
    const char* key;
};
inline constexpr std::array<KeyRef, 9> kMenuReadBack = {{
    {kPlayer, kFinished},
    {kPlayer, "Position"},
    {kPlayer, "TrackTime"},
    {kPlayer, kLapCount},
    {kPlayer, kDamage},
    {kPlayer, "TURBO_AMOUNT"},
    {kPlayer, "Money"},
    {kUpgrades, kUpgradePlayer},
    {kOptions, kNrOpponents},
}};

} // namespace gameini
