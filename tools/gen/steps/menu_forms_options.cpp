// FormsC.ini, the form definitions of the options pop-up, its sound and display dialogs
// and the two binding dialogs (the file
// after FormsB.ini in the chain), and their pictures in the menu's picture folder: the
// backgrounds, the control-type and resolution pictures and the sliders' tracks, each a
// flat colour of its own.
#include <string>
#include <utility>
#include <vector>

#include "gen/gen.hpp"
#include "gen/menupictures.hpp"
#include "menu/picfiles.hpp"

namespace {

using OptLines = std::vector<std::string>;

void opt_add(OptLines& out, const std::string& control,
             std::initializer_list<std::pair<const char*, std::string>> values)
{
    for (const auto& [key, value] : values)
        out.push_back(control + "." + key + "=" + value);
}

void opt_pos(OptLines& out, const std::string& control, int left, int top)
{
    opt_add(out, control, {{"Left", std::to_string(left)}, {"Top", std::to_string(top)}});
}

void opt_label(OptLines& out, const std::string& control, int left, int top, int width, int height = 24, int font = 16)
{
    opt_add(out, control,
            {{"Left", std::to_string(left)},
             {"Top", std::to_string(top)},
             {"Width", std::to_string(width)},
             {"Height", std::to_string(height)},
             {"FontHeight", std::to_string(font)}});
}

OptLines opt_popup(const char* section)
{
    OptLines s = {std::string("[") + section + "]"};
    opt_label(s, "TxtTitle", 20, 12, 400, 28, 22);
    opt_pos(s, "BgndImage", 0, 0);
    opt_pos(s, "BlackImage", 0, 0);
    return s;
}

} // namespace

RUZI_GEN_STEP(menu_forms_options)
{
    OptLines all;
    {
        OptLines s = opt_popup("TFrmOptions");
        opt_pos(s, "btnControls", 20, 56);
        for (const char* panel : {"pnlControls", "pnlResolution", "pnlSound", "pnlGameSpeed"})
            opt_add(s, panel, {{"Left", "20"}, {"Top", "100"}, {"Width", "600"}, {"Height", "320"}});
        const char* types[] = {"btnKeyboard", "btnGamePad", "btnJoystick", "btnSteeringWheel"};
        for (int i = 0; i < 4; ++i)
            opt_pos(s, types[i], 20, 10 + 40 * i);
        opt_pos(s, "imgControlType", 330, 10);
        opt_pos(s, "chkShowControlsAtStartRace", 20, 190);
        opt_label(s, "lblShowControlsAtStartRace", 52, 192, 300);
        opt_pos(s, "btnControlSettings", 20, 240);
        const char* resolutions[] = {"btnLowRes", "btnMedRes", "btnHighRes"};
        for (int i = 0; i < 3; ++i)
            opt_pos(s, resolutions[i], 20, 10 + 40 * i);
        opt_pos(s, "imgResolution", 330, 10);
        opt_pos(s, "btnDisplaySettings", 20, 240);
        const char* sliders[] = {"MusicVolume", "SoundEffects", "Voices"};
        for (int i = 0; i < 3; ++i) {
            const int y = 10 + 70 * i;
            const std::string n = sliders[i];
            opt_label(s, "lbl" + n, 20, y, 300);
            opt_label(s, "lbl" + n + "Min", 20, y + 30, 16);
            opt_pos(s, "sli" + n, 40, y + 28);
            opt_label(s, "lbl" + n + "Max", 250, y + 30, 16);
        }
        opt_pos(s, "btnSoundSettings", 20, 240);
        opt_pos(s, "chkHidePedestrians", 20, 10);
        opt_label(s, "lblHidePedestrians", 52, 12, 400);
        opt_pos(s, "chkHideParticles", 20, 50);
        opt_label(s, "lblHideParticles", 52, 52, 400);
        opt_label(s, "lblGameSpeedInfo", 20, 100, 560, 120);
        for (const std::string& l : s)
            all.push_back(l);
    }
    {
        OptLines s = opt_popup("TfrmOptionsSound");
        opt_label(s, "lblSoundHardware", 20, 56, 250);
        opt_add(s, "lblSoundHardware", {{"Caption", "Speakers"}});
        const char* hardware[][2] = {
            {"btnTwoSpeakers", "Two speakers"}, {"btnFourSpeakers", "Four speakers"}, {"btnHeadphones", "Headphones"}};
        for (int i = 0; i < 3; ++i) {
            opt_pos(s, hardware[i][0], 20, 90 + 40 * i);
            opt_add(s, hardware[i][0], {{"Caption", hardware[i][1]}});
        }
        opt_label(s, "lblSoundSystem", 330, 56, 250);
        opt_add(s, "lblSoundSystem", {{"Caption", "Sound system"}});
        const char* systems[][2] = {
            {"btnNormal", "Standard"}, {"btnEAX", "Environmental effects"}, {"btnA3D", "Positional 3D"}};
        for (int i = 0; i < 3; ++i) {
            opt_pos(s, systems[i][0], 330, 90 + 40 * i);
            opt_add(s, systems[i][0], {{"Caption", systems[i][1]}});
        }
        opt_label(s, "lblSoundQuality", 20, 230, 250);
        const char* quality[] = {"btnLow", "btnMed", "btnHigh"};
        for (int i = 0; i < 3; ++i)
            opt_pos(s, quality[i], 20, 264 + 40 * i);
        opt_pos(s, "chkSoundEnabled", 330, 264);
        opt_label(s, "lblSoundEnabled", 362, 266, 250);
        for (const std::string& l : s)
            all.push_back(l);
    }
    // The binding dialogs: the actions in two columns, the keyboard's from accelerate on,
    // the steering dialog's from the hand brake on with the force feedback and the
    // sensitivity at its left.
    const char* actions[14] = {"Accelerate", "Brake",  "Left",     "Right",  "HandBrake", "Turbo",   "Claxon",
                               "Reset",      "Escape", "CamClose", "CamFar", "CamDriver", "CamRear", "Overlay"};
    for (const bool steer : {false, true}) {
        OptLines s = opt_popup(steer ? "TFrmOptionsSteer" : "TFrmOptionsKeyboard");
        for (int i = steer ? 4 : 0; i < 14; ++i) {
            const int column = i < 9 ? 0 : 1, row = i < 9 ? i : i - 9;
            opt_label(s, std::string("lbl") + actions[i], 20 + 390 * column, 80 + 40 * row, 200);
            opt_pos(s, std::string("btn") + actions[i], 230 + 390 * column, 76 + 40 * row);
        }
        opt_label(s, "lblCarControls", 20, steer ? 212 : 50, 300, 24, 18);
        opt_label(s, "lblCameras", 410, 50, 300, 24, 18);
        opt_label(s, "lblDefaultControls", 410, 300, 300, 24, 18);
        opt_pos(s, "btnDefaultValues", 410, 330);
        if (steer) {
            opt_label(s, "lblForceFeedback", 20, 50, 300, 24, 18);
            const char* force[] = {"btnForceOff", "btnForceMin", "btnForceMed", "btnForceMax"};
            for (int i = 0; i < 4; ++i)
                opt_pos(s, force[i], 20, 80 + 32 * i);
            opt_label(s, "lblSteeringSensitivity", 20, 440, 300, 24, 18);
            opt_pos(s, "sliSteerSensitivity", 20, 470);
        }
        for (const std::string& l : s)
            all.push_back(l);
    }
    {
        OptLines s = opt_popup("TFrmOptionsDisplay");
        opt_pos(s, "btnGeneral", 20, 56);
        for (const char* panel : {"pnlGeneral", "pnlProblems"})
            opt_add(s, panel, {{"Left", "20"}, {"Top", "100"}, {"Width", "600"}, {"Height", "320"}});
        opt_label(s, "lblBrightness", 10, 0, 250, 24, 18);
        const char* radios[][3] = {{"btnLight", "Light", "30"},
                                   {"btnDark", "Dark", "62"},
                                   {"btnMinimal", "Minimal", "30"},
                                   {"btnNormal", "Normal", "62"},
                                   {"btnMaximal", "Maximal", "94"}};
        for (int i = 0; i < 5; ++i) {
            opt_pos(s, radios[i][0], i < 2 ? 10 : 300, std::stoi(radios[i][2]));
            opt_add(s, radios[i][0], {{"Caption", radios[i][1]}});
        }
        opt_label(s, "lblTextureDetail", 300, 0, 250, 24, 18);
        opt_pos(s, "chkMIPMapping", 10, 140);
        opt_label(s, "lblMIPMapping", 42, 142, 250);
        opt_label(s, "lblVideoCard", 10, 190, 250, 24, 18);
        opt_add(s, "cboVideoCard", {{"Left", "10"}, {"Top", "220"}, {"Width", "300"}, {"Height", "21"}});
        opt_label(s, "lblVideoCardInfo", 10, 250, 580, 60);
        const char* checks[] = {"BilinearFiltering", "Transparancy", "Synchronize"};
        for (int i = 0; i < 3; ++i) {
            const int y = 10 + 100 * i;
            opt_pos(s, std::string("chk") + checks[i], 10, y);
            opt_label(s, std::string("lbl") + checks[i], 42, y + 2, 500);
            opt_label(s, std::string("lbl") + checks[i] + "Info", 42, y + 30, 540, 60);
        }
        for (const std::string& l : s)
            all.push_back(l);
    }
    std::string text;
    for (const auto& line : all)
        text += line + "\r\n";
    ctx.write_text(std::string(gen::kMenuDir) + "/FormsC.ini", text);

    struct Entry {
        const char* name;
        int w, h;
    };
    const Entry pictures[] = {{"Popop", 640, 480}, {"opct0", 240, 160}, {"opct1", 240, 160},  {"opct2", 240, 160},
                              {"opct3", 240, 160}, {"OpRe0", 240, 160}, {"OpRe1", 240, 160},  {"OpRe2", 240, 160},
                              {"sld", 200, 20},    {"sldFF", 200, 20},  {"BgXSet", 800, 600}, {"BGGTab", 640, 480}};
    const std::string dir = std::string(gen::kMenuDir) + "/Bitmaps/";
    int n = 0;
    for (const Entry& e : pictures) {
        const gen::menupictures::Pixel flat{static_cast<std::uint8_t>(40 + n * 17), static_cast<std::uint8_t>(90),
                                            static_cast<std::uint8_t>(200 - n * 11), 255};
        ++n;
        const auto pixels =
            gen::menupictures::picture(e.w, e.h, 24, [&](int, int) -> gen::menupictures::Pixel { return flat; });
        ctx.write_bytes(dir + e.name + ".tga", menu::picfiles::targa_file(e.w, e.h, 24, pixels, true, false));
    }
}
