// FormsB.ini, the form definitions of the quick race's screens and of the controls
// overview (the file after FormsA.ini in the chain): every named control placed on
// 800x600, the opponent buttons' captions and the overview's check-box label.
#include <string>
#include <utility>
#include <vector>

#include "gen/gen.hpp"
#include "gen/menuforms.hpp"

namespace {

using QrfLines = gen::FormLines;
using gen::form_add;
using gen::form_label;
using gen::form_pos;

// What every wizard screen of the quick race holds.
QrfLines qrf_wizard_base(const char* section)
{
    // The header goes first, so that everything the screen adds later falls under this section.
    // Help and Quit get a top of 0 and Next and Previous one of 568, and none of the four gets a
    // left here.
    QrfLines s = {std::string("[") + section + "]"};
    form_add(s, "TxtTitle",
             {{"Top", "24"}, {"Width", "300"}, {"Height", "36"}, {"FontHeight", "30"}, {"FontStyles", "fsBold"}});
    form_pos(s, "BgndImage", 0, 0);
    form_pos(s, "LogoImage", 8, 8);
    form_label(s, "TxtContent", 60, 90, 680, 30, 20);
    form_add(s, "BtnHelp", {{"Top", "0"}});
    form_add(s, "BtnQuit", {{"Top", "0"}});
    form_add(s, "BtnNext", {{"Top", "568"}});
    form_add(s, "BtnPrevious", {{"Top", "568"}});
    form_pos(s, "BlackImage", 0, 0);
    return s;
}

} // namespace

// Each block below takes the shared base, adds what its own screen needs and hands the list to the
// section helper. The order of the blocks is the order of the sections in the file.
RUZI_GEN_STEP(menu_forms_quickrace)
{
    QrfLines all = {"; The quick race's screens and the controls overview."};
    // Appends a finished section and a blank line after it. It takes its list by value, so the
    // caller's copy stays as it was; a line added to that copy after the call would not reach the
    // file.
    auto section = [&](QrfLines s) {
        all.insert(all.end(), s.begin(), s.end());
        all.push_back("");
    };
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectType");
        gen::form_radios(s, 4, 60, 150, 60);
        form_label(s, "TxtInfo", 60, 420, 680, 80, 18);
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectCar");
        // Four buttons from 140 in steps of 60 put the last one at 320, and the extra label at 362
        // belongs under it. Moving the buttons means moving that label as well.
        gen::form_radios(s, 4, 30, 140, 60);
        form_label(s, "TxtRadio4Sub", 67, 362, 246, 20, 14);
        gen::form_carousel(s, "Car", 130);
        // The picture and the bars share one corner on purpose of the layout: both have to move
        // together to stay aligned.
        form_pos(s, "ImgProperties", 360, 290);
        form_pos(s, "MpbCarProperties", 360, 290);
        form_label(s, "TxtInfo", 30, 440, 320, 100, 16);
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectDifficulty");
        gen::form_radios(s, 3, 60, 150, 60);
        form_pos(s, "ImgDifficulty", 450, 150);
        form_label(s, "TxtInfo", 60, 420, 680, 80, 18);
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectOpponent");
        gen::form_radios(s, 2, 30, 150, 60);
        form_add(s, "BtnRadio1", {{"Caption", "LT_ED_RACERS"}});
        form_add(s, "BtnRadio2", {{"Caption", "LT_ED_CHIEFPOLICE"}});
        gen::form_carousel(s, "Racer", 150);
        form_label(s, "TxtInfo", 60, 320, 680, 200, 16);
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectTrack");
        // The step is 80 here instead of 60, which leaves room under a button for the names of its
        // region's tracks. The fourth button comes at 370 and its extra label at 400.
        gen::form_radios(s, 4, 30, 130, 80);
        form_label(s, "TxtRadio4Sub", 67, 400, 246, 20, 14);
        gen::form_carousel(s, "Track", 130);
        form_label(s, "lblTrackName", 486, 240, 300, 24, 18);
        form_label(s, "TxtInfo", 404, 280, 380, 160, 16);
        // These three labels get a font here and no position.
        for (const char* l : {"lblTracksWest", "lblTracksMiddle", "lblTracksSouth"})
            form_add(s, l, {{"FontName", "Arial"}});
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRResultWin");
        form_pos(s, "WinnerImage", 250, 180);
        form_pos(s, "btnTryAgain", 20, 556);
        section(s);
    }
    {
        // A race left before the finish: the screen says so.
        QrfLines s = qrf_wizard_base("TFrmQRResultLoose");
        // The base has already placed TxtContent, so just the caption is added.
        form_add(s, "TxtContent", {{"Caption", "LT_MSG_RACESTATUS"}});
        section(s);
    }
    {
        // This screen does not start from the wizard base: it has an OK button in place of Next
        // and Previous, no logo and a smaller title. Its header and common pictures are therefore
        // written out here.
        QrfLines s = {"[TFrmShowControls]"};
        form_add(s, "TxtTitle",
                 {{"Left", "20"}, {"Top", "12"}, {"Width", "400"}, {"Height", "28"}, {"FontHeight", "22"}});
        form_pos(s, "BgndImage", 0, 0);
        // The keys' heading over the first column of keys (the overview has no default
        // button under it).
        form_label(s, "lblCarControls", 20, 50, 200, 24, 18);
        form_label(s, "lblDefaultControls", 230, 50, 170, 24, 18);
        form_label(s, "lblCameras", 410, 50, 300, 24, 18);
        const char* rows[14][2] = {{"Accelerate", "0"}, {"Brake", "1"},    {"Left", "2"},    {"Right", "3"},
                                   {"HandBrake", "4"},  {"Turbo", "5"},    {"Claxon", "6"},  {"Reset", "7"},
                                   {"Escape", "8"},     {"CamClose", "9"}, {"CamFar", "10"}, {"CamDriver", "11"},
                                   {"CamRear", "12"},   {"Overlay", "13"}};
        for (int i = 0; i < 14; ++i) {
            // The first nine actions go left, the other five right. Claxon, index 6, is row 6 on
            // the left, with its label at 20, 320 and its button at 230, 316; CamFar, index 10, is
            // row 1 on the right, at 410, 120 and 620, 116.
            const int column = i < 9 ? 0 : 1, row = i < 9 ? i : i - 9;
            form_label(s, std::string("lbl") + rows[i][0], 20 + 390 * column, 80 + 40 * row, 200, 24, 16);
            form_pos(s, std::string("btn") + rows[i][0], 230 + 390 * column, 76 + 40 * row);
        }
        form_pos(s, "chkShowControlsAtStartup", 20, 540);
        form_label(s, "lblShowControlsAtStartup", 52, 542, 300, 24, 16);
        form_add(s, "lblShowControlsAtStartup", {{"Caption", "LT_OPT_SHOWCONTROLS"}});
        form_add(s, "BtnOk", {{"Top", "568"}});
        form_add(s, "BtnHelp", {{"Top", "0"}});
        form_add(s, "BtnQuit", {{"Top", "0"}});
        form_pos(s, "BlackImage", 0, 0);
        section(s);
    }
    // Every line gets a carriage return and line feed, the last one included, and the joined text
    // passes through with_quit_and_help once, when all sections are in it.
    std::string text;
    for (const auto& line : all)
        text += line + "\r\n";
    ctx.write_text(std::string(gen::kMenuDir) + "/FormsB.ini", gen::with_quit_and_help(text));
}
