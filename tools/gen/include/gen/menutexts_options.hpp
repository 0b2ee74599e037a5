/*
 * Supplies a fixed lookup from text id to English wording through one accessor. The table is built
 * on the first call and shared by later ones, so callers read the same object. Iteration runs in
 * id order, not in the order written here: LT_ACCELERATE comes out first although LT_CONTROLS is
 * listed first.
 */
#pragma once
// The English texts of the options dialogs in the sample Language.ini.
#include <map>
#include <string>

namespace gen {

// Being inline, the function can be included from several sources and still has a single table
// among them. It takes no arguments and reads no file, so its result is the same on each call.
inline const std::map<std::string, std::string>& options_texts()
{
    // Ids are compared character by character, so a lookup must spell LT_HIDE_PEDESTRAINS exactly
    // as it stands here. An id entered twice compiles without an error, but the map keeps one
    // entry. The doubled backslash in LT_MSG_CONTROLERROR yields a backslash and the letter n, not
    // a line break, so the text stays on one line when written out.
    static const std::map<std::string, std::string> t = {
        {"LT_CONTROLS", "Controls"},
        {"LT_RESOLUTION", "Resolution"},
        {"LT_SOUND", "Sound"},
        {"LT_GAMESPEED", "Game speed"},
        {"LT_SOUND_MUSIC", "Music"},
        {"LT_SOUND_FX", "Sound effects"},
        {"LT_SOUND_VOICES", "Voices"},
        {"LT_HIDE_PEDESTRAINS", "Hide pedestrians"},
        {"LT_HIDE_PARTICLES", "Hide smoke and sparks"},
        {"LT_GAMESPEED_INFO", "On a slow computer the game runs faster without pedestrians, smoke and sparks."},
        {"LT_OPT_KEYBOARD", "Keyboard"},
        {"LT_OPT_GAMEPAD", "Gamepad"},
        {"LT_OPT_JOYSTICK", "Joystick"},
        {"LT_OPT_STEERINGWHEEL", "Steering wheel"},
        {"LT_OPT_SHOWCONTROLS", "Show the controls before each race"},
        {"LT_OPT_LOWRES", "640 x 480"},
        {"LT_OPT_MEDRES", "800 x 600"},
        {"LT_OPT_HIGHRES", "1024 x 768"},
        {"LT_SETTINGS", "Settings"},
        {"LT_ADVANCED", "Advanced"},
        {"LT_CARCONTROLS", "Car controls"},
        {"LT_CAMERAS", "Cameras"},
        {"LT_DEFAULTCONTROLS", "Default controls"},
        {"LT_DEFAULT_VALUES", "Default keys"},
        {"LT_ACCELERATE", "Accelerate"},
        {"LT_BRAKE", "Brake"},
        {"LT_LEFT", "Steer left"},
        {"LT_RIGHT", "Steer right"},
        {"LT_HANDBRAKE", "Hand brake"},
        {"LT_TURBO", "Turbo"},
        {"LT_CLAXON", "Horn"},
        {"LT_RESET", "Back on the road"},
        {"LT_END_MENU", "Pause menu"},
        {"LT_CAMCLOSE", "Camera close"},
        {"LT_CAMFAR", "Camera far"},
        {"LT_CAMDRIVER", "Driver's view"},
        {"LT_CAMREAR", "Rear view"},
        {"LT_OVERLAY", "Dashboard"},
        {"LT_FORCEFEEDBACK", "Force feedback"},
        {"LT_FF_OFF", "Off"},
        {"LT_FF_MIN", "Light"},
        {"LT_FF_MED", "Medium"},
        {"LT_FF_MAX", "Strong"},
        {"LT_STEERINGSENSITIVITY", "Steering sensitivity"},
        {"LT_MSG_CONTROLERROR", "That key is already in use.\\nChoose another one."},
        {"LT_LOW_QUALITY", "Low"},
        {"LT_MED_QUALITY", "Medium"},
        {"LT_HIGH_QUALITY", "High"},
        {"LT_SOUND_QUALITY", "Playback quality"},
        {"LT_SOUND_ENABLED", "Sound on"},
        {"LT_GENERAL", "General"},
        {"LT_PROBLEMS", "Problems"},
        {"LT_BRIGHTNESS", "Brightness"},
        {"LT_MIPMAPPING", "MIP mapping"},
        {"LT_TEXTURE_DETAIL", "Texture quality"},
        {"LT_VIDEOCARD", "Video card"},
        {"LT_VIDEOCARDINFO", "The display device the game draws with."},
        {"LT_BILINEARFILTERING", "Smooth textures"},
        {"LT_BILINEARFILTERINFO", "Switch this off when textures look wrong."},
        {"LT_TRANSPARANTEFFECTS", "See-through effects"},
        {"LT_TRANSPARANTINFO", "Switch this off when smoke or glass look wrong."},
        {"LT_SYNCHRONIZE", "Wait for the screen"},
        {"LT_SYNCHRONIZEINFO", "Switch this off when the picture tears or the game stutters."},
    };
    // The reference stays valid until the program's static objects are destroyed. Being const it
    // rules out operator[], so look ids up with find or at.
    return t;
}

} // namespace gen
