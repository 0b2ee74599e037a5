// FormsC.ini, the form definitions of the options pop-up, its sound and display dialogs
// and the two binding dialogs (the file
// after FormsB.ini in the chain), and their pictures in the menu's picture folder: the
// backgrounds, the control-type and resolution pictures and the sliders' tracks, each a
// flat colour of its own.
#include <string>
#include <utility>
#include <vector>

#include "gen/gen.hpp"
#include "gen/menuforms.hpp"
#include "gen/menupictures.hpp"
#include "menu/picfiles.hpp"

namespace {

using OptLines = gen::FormLines;
using gen::form_add;
using gen::form_label;
using gen::form_pos;

// Starts a pop-up's section. The bracketed header has to be the first line, because an ini file
// counts every key under the last header above it. The caller adds its own controls to the
// returned list, so the title and the two full-page pictures come first in each section.
OptLines opt_popup(const char* section)
{
    OptLines s = {std::string("[") + section + "]"};
    form_label(s, "TxtTitle", 20, 12, 400, 28, 22);
    form_pos(s, "BgndImage", 0, 0);
    form_pos(s, "BlackImage", 0, 0);
    return s;
}

} // namespace

// The step gathers five sections in one list, the options first, then sound, the two binding
// dialogs and display. It writes them as one file and draws the pictures afterwards. Each section
// is built in a list of its own and copied over when complete, so no section's keys can land under
// another's header.
RUZI_GEN_STEP(menu_forms_options)
{
    OptLines all;
    {
        OptLines s = opt_popup("TFrmOptions");
        form_add(s, "TxtTitle", {{"Caption", "LT_TIT_OPTIONS"}});
        form_pos(s, "btnControls", 20, 56);
        // All four panels get the same rectangle, x 20 to 620 and y 100 to 420, and so lie on top
        // of one another. The positions of the controls below start again from small numbers for
        // each page: btnKeyboard, btnLowRes, lblMusicVolume and chkHidePedestrians all stand at
        // 20, 10.
        for (const char* panel : {"pnlControls", "pnlResolution", "pnlSound", "pnlGameSpeed"})
            form_add(s, panel, {{"Left", "20"}, {"Top", "100"}, {"Width", "600"}, {"Height", "320"}});
        const char* types[] = {"btnKeyboard", "btnGamePad", "btnJoystick", "btnSteeringWheel"};
        // The four buttons come at 10, 50, 90 and 130, which leaves the check box at 190 clear
        // below them.
        for (int i = 0; i < 4; ++i)
            form_pos(s, types[i], 20, 10 + 40 * i);
        form_pos(s, "imgControlType", 330, 10);
        form_pos(s, "chkShowControlsAtStartRace", 20, 190);
        form_label(s, "lblShowControlsAtStartRace", 52, 192, 300);
        form_pos(s, "btnControlSettings", 20, 240);
        const char* resolutions[] = {"btnLowRes", "btnMedRes", "btnHighRes"};
        for (int i = 0; i < 3; ++i)
            form_pos(s, resolutions[i], 20, 10 + 40 * i);
        form_pos(s, "imgResolution", 330, 10);
        form_pos(s, "btnDisplaySettings", 20, 240);
        const char* sliders[] = {"MusicVolume", "SoundEffects", "Voices"};
        for (int i = 0; i < 3; ++i) {
            // Each volume takes a band of 70, so y is 10, 80 and 150. For the second one the name
            // stands at 80, the slider at 108 and the two end labels at 110. A track 200 wide that
            // starts at 40 ends at 240, just short of the right label at 250.
            const int y = 10 + 70 * i;
            // The name is made a std::string because the prefixes below are plain literals, and
            // two character pointers cannot be joined with a plus.
            const std::string n = sliders[i];
            form_label(s, "lbl" + n, 20, y, 300);
            form_label(s, "lbl" + n + "Min", 20, y + 30, 16);
            form_pos(s, "sli" + n, 40, y + 28);
            form_label(s, "lbl" + n + "Max", 250, y + 30, 16);
        }
        form_pos(s, "btnSoundSettings", 20, 240);
        form_pos(s, "chkHidePedestrians", 20, 10);
        form_label(s, "lblHidePedestrians", 52, 12, 400);
        form_pos(s, "chkHideParticles", 20, 50);
        form_label(s, "lblHideParticles", 52, 52, 400);
        form_label(s, "lblGameSpeedInfo", 20, 100, 560, 120);
        for (const std::string& l : s)
            all.push_back(l);
    }
    {
        OptLines s = opt_popup("TfrmOptionsSound");
        form_label(s, "lblSoundHardware", 20, 56, 250);
        form_add(s, "lblSoundHardware", {{"Caption", "LT_HARDWARE"}});
        // Each pair holds a control's name and the key of its caption, so that a button and its
        // text cannot get out of step. The buttons come at 90, 130 and 170, above the quality
        // heading at 230.
        const char* hardware[][2] = {{"btnTwoSpeakers", "LT_TWOSPEAKERS"},
                                     {"btnFourSpeakers", "LT_FOURSPEAKERS"},
                                     {"btnHeadphones", "LT_HEADPHONES"}};
        for (int i = 0; i < 3; ++i) {
            form_pos(s, hardware[i][0], 20, 90 + 40 * i);
            form_add(s, hardware[i][0], {{"Caption", hardware[i][1]}});
        }
        form_label(s, "lblSoundSystem", 330, 56, 250);
        form_add(s, "lblSoundSystem", {{"Caption", "LT_SYSTEM"}});
        const char* systems[][2] = {{"btnNormal", "LT_NORMAL"}, {"btnEAX", "LT_EAX"}, {"btnA3D", "LT_A3D"}};
        for (int i = 0; i < 3; ++i) {
            form_pos(s, systems[i][0], 330, 90 + 40 * i);
            form_add(s, systems[i][0], {{"Caption", systems[i][1]}});
        }
        form_label(s, "lblSoundQuality", 20, 230, 250);
        const char* quality[] = {"btnLow", "btnMed", "btnHigh"};
        for (int i = 0; i < 3; ++i)
            form_pos(s, quality[i], 20, 264 + 40 * i);
        form_pos(s, "chkSoundEnabled", 330, 264);
        form_label(s, "lblSoundEnabled", 362, 266, 250);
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
        // The steering dialog skips the first four actions, accelerate to right, and begins with
        // HandBrake at index 4. Its row is still worked out from the full index, which leaves the
        // top of the left column free for the force feedback.
        for (int i = steer ? 4 : 0; i < 14; ++i) {
            // Indexes 0 to 8 fill the left column and 9 to 13 the right one. Escape, 8, is the
            // last row on the left, and CamClose, 9, starts again at row 0 on the right.
            const int column = i < 9 ? 0 : 1, row = i < 9 ? i : i - 9;
            // The steering dialog's car actions start lower, under the force feedback.
            const int down = steer && column == 0 ? 16 : 0;
            // HandBrake, row 4, gets its label at 20, 240 for the keyboard and at 20, 256 for
            // steering. The button stands 210 further right and 4 higher, at 236 or 252.
            form_label(s, std::string("lbl") + actions[i], 20 + 390 * column, 80 + 40 * row + down, 200);
            form_pos(s, std::string("btn") + actions[i], 230 + 390 * column, 76 + 40 * row + down);
        }
        // The heading follows its first row: 50 above the keyboard's row at 80, and 228 above the
        // steering dialog's at 256.
        form_label(s, "lblCarControls", 20, steer ? 228 : 50, 300, 24, 18);
        form_label(s, "lblCameras", 410, 50, 300, 24, 18);
        form_label(s, "lblDefaultControls", 410, 300, 300, 24, 18);
        form_pos(s, "btnDefaultValues", 410, 330);
        if (steer) {
            form_label(s, "lblForceFeedback", 20, 50, 300, 24, 18);
            const char* force[] = {"btnForceOff", "btnForceMin", "btnForceMed", "btnForceMax"};
            // A step of 36 puts the buttons at 80, 116, 152 and 188, so the last one keeps 40
            // clear above the car controls' heading at 228.
            for (int i = 0; i < 4; ++i)
                form_pos(s, force[i], 20, 80 + 36 * i);
            form_label(s, "lblSteeringSensitivity", 20, 460, 300, 24, 18);
            form_pos(s, "sliSteerSensitivity", 20, 490);
        }
        for (const std::string& l : s)
            all.push_back(l);
    }
    {
        OptLines s = opt_popup("TFrmOptionsDisplay");
        form_pos(s, "btnGeneral", 20, 56);
        for (const char* panel : {"pnlGeneral", "pnlProblems"})
            form_add(s, panel, {{"Left", "20"}, {"Top", "100"}, {"Width", "600"}, {"Height", "320"}});
        form_label(s, "lblBrightness", 10, 0, 250, 24, 18);
        // Each row holds name, caption key and top, the top as text since the array has one type.
        // The order counts too: the first two rows go to the brightness column at x 10, the other
        // three to the texture column at x 300.
        const char* radios[][3] = {{"btnLight", "LT_LIGHT", "30"},
                                   {"btnDark", "LT_DARK", "68"},
                                   {"btnMinimal", "LT_MINIMAL", "30"},
                                   {"btnNormal", "LT_NORMAL", "68"},
                                   {"btnMaximal", "LT_MAXIMAL", "106"}};
        for (int i = 0; i < 5; ++i) {
            form_pos(s, radios[i][0], i < 2 ? 10 : 300, std::stoi(radios[i][2]));
            form_add(s, radios[i][0], {{"Caption", radios[i][1]}});
        }
        form_label(s, "lblTextureDetail", 300, 0, 250, 24, 18);
        form_pos(s, "chkMIPMapping", 10, 140);
        form_label(s, "lblMIPMapping", 42, 142, 250);
        form_label(s, "lblVideoCard", 10, 190, 250, 24, 18);
        form_add(s, "cboVideoCard", {{"Left", "10"}, {"Top", "220"}, {"Width", "300"}, {"Height", "21"}});
        form_label(s, "lblVideoCardInfo", 10, 250, 580, 60);
        const char* checks[] = {"BilinearFiltering", "Transparancy", "Synchronize"};
        for (int i = 0; i < 3; ++i) {
            // The three blocks start at 10, 110 and 210. The last explanation then runs from 240
            // to 300, inside the panel's height of 320.
            const int y = 10 + 100 * i;
            form_pos(s, std::string("chk") + checks[i], 10, y);
            form_label(s, std::string("lbl") + checks[i], 42, y + 2, 500);
            form_label(s, std::string("lbl") + checks[i] + "Info", 42, y + 30, 540, 60);
        }
        for (const std::string& l : s)
            all.push_back(l);
    }
    std::string text;
    for (const auto& line : all)
        text += line + "\r\n";
    ctx.write_text(std::string(gen::kMenuDir) + "/FormsC.ini", gen::with_quit_and_help(text));

    struct Entry {
        const char* name;
        int w, h;
    };
    // The place in this list picks the colour, from 600 for Popop to 611 for BGGTab. A new entry
    // in the middle changes the colour of every picture after it, so add new ones at the end.
    const Entry pictures[] = {{"Popop", 640, 480}, {"opct0", 240, 160}, {"opct1", 240, 160},  {"opct2", 240, 160},
                              {"opct3", 240, 160}, {"OpRe0", 240, 160}, {"OpRe1", 240, 160},  {"OpRe2", 240, 160},
                              {"sld", 200, 20},    {"sldFF", 200, 20},  {"BgXSet", 800, 600}, {"BGGTab", 640, 480}};
    const std::string dir = std::string(gen::kMenuDir) + "/Bitmaps/";
    int n = 0;
    for (const Entry& e : pictures) {
        const gen::menupictures::Pixel flat = gen::menupictures::light_colour(600 + n);
        ++n;
        // The dialogs' backgrounds get their bands (the corners' buttons sit on them).
        const bool page =
            std::string(e.name) == "Popop" || std::string(e.name) == "BgXSet" || std::string(e.name) == "BGGTab";
        // Both branches give a picture of the entry's own size; the lambda ignores its coordinates
        // and returns the one colour for every pixel.
        const auto pixels =
            page ? gen::menupictures::background_picture(e.w, e.h, flat)
                 : gen::menupictures::picture(e.w, e.h, 24, [&](int, int) -> gen::menupictures::Pixel { return flat; });
        ctx.write_bytes(dir + e.name + ".tga", menu::picfiles::targa_file(e.w, e.h, 24, pixels, true, false));
    }
}
