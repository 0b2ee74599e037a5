// FormsB.ini, the form definitions of the quick race's screens and of the controls
// overview (the file after FormsA.ini in the chain): every named control placed on
// 800x600, the opponent buttons' captions and the overview's check-box label.
#include <string>
#include <utility>
#include <vector>

#include "gen/gen.hpp"

namespace {

using QrfLines = std::vector<std::string>;

void qrf_add(QrfLines& out, const std::string& control,
             std::initializer_list<std::pair<const char*, std::string>> values)
{
    for (const auto& [key, value] : values)
        out.push_back(control + "." + key + "=" + value);
}

void qrf_pos(QrfLines& out, const std::string& control, int left, int top)
{
    qrf_add(out, control, {{"Left", std::to_string(left)}, {"Top", std::to_string(top)}});
}

void qrf_label(QrfLines& out, const std::string& control, int left, int top, int width, int height, int font)
{
    qrf_add(out, control,
            {{"Left", std::to_string(left)},
             {"Top", std::to_string(top)},
             {"Width", std::to_string(width)},
             {"Height", std::to_string(height)},
             {"FontHeight", std::to_string(font)}});
}

// What every wizard screen of the quick race holds.
QrfLines qrf_wizard_base(const char* section)
{
    QrfLines s = {std::string("[") + section + "]"};
    qrf_add(s, "TxtTitle",
            {{"Top", "24"}, {"Width", "300"}, {"Height", "36"}, {"FontHeight", "30"}, {"FontStyles", "fsBold"}});
    qrf_pos(s, "BgndImage", 0, 0);
    qrf_pos(s, "LogoImage", 8, 8);
    qrf_label(s, "TxtContent", 60, 90, 680, 30, 20);
    qrf_add(s, "BtnHelp", {{"Top", "0"}});
    qrf_add(s, "BtnQuit", {{"Top", "0"}});
    qrf_add(s, "BtnNext", {{"Top", "568"}});
    qrf_add(s, "BtnPrevious", {{"Top", "568"}});
    qrf_pos(s, "BlackImage", 0, 0);
    return s;
}

void qrf_radios(QrfLines& s, int count, int left, int top, int step)
{
    for (int i = 1; i <= count; ++i)
        qrf_pos(s, "BtnRadio" + std::to_string(i), left, top + step * (i - 1));
}

// Three pictures (the centre one raised) and the two arrows: the one named "Prev" turns
// forward and sits on the right.
void qrf_carousel(QrfLines& s, const std::string& kind, int top)
{
    qrf_pos(s, "Img" + kind + "Prev", 350, top + 10);
    qrf_pos(s, "Img" + kind + "Cur", 440, top);
    qrf_pos(s, "Img" + kind + "Next", 530, top + 10);
    qrf_pos(s, "Btn" + kind + "Prev", 700, top + 26);
    qrf_pos(s, "Btn" + kind + "Next", 298, top + 26);
}

} // namespace

RUZI_GEN_STEP(menu_forms_quickrace)
{
    QrfLines all = {"; The quick race's screens and the controls overview."};
    auto section = [&](QrfLines s) {
        all.insert(all.end(), s.begin(), s.end());
        all.push_back("");
    };
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectType");
        qrf_radios(s, 4, 60, 150, 60);
        qrf_label(s, "TxtInfo", 60, 420, 680, 80, 18);
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectCar");
        qrf_radios(s, 4, 30, 140, 60);
        qrf_label(s, "TxtRadio4Sub", 67, 362, 246, 20, 14);
        qrf_carousel(s, "Car", 130);
        qrf_pos(s, "ImgProperties", 360, 290);
        qrf_pos(s, "MpbCarProperties", 360, 290);
        qrf_label(s, "TxtInfo", 30, 440, 320, 100, 16);
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectDifficulty");
        qrf_radios(s, 3, 60, 150, 60);
        qrf_pos(s, "ImgDifficulty", 450, 150);
        qrf_label(s, "TxtInfo", 60, 420, 680, 80, 18);
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectOpponent");
        qrf_radios(s, 2, 30, 150, 60);
        qrf_add(s, "BtnRadio1", {{"Caption", "LT_ED_RACERS"}});
        qrf_add(s, "BtnRadio2", {{"Caption", "LT_ED_CHIEFPOLICE"}});
        qrf_carousel(s, "Racer", 150);
        qrf_label(s, "TxtInfo", 60, 320, 680, 200, 16);
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRSelectTrack");
        qrf_radios(s, 4, 30, 130, 80);
        qrf_label(s, "TxtRadio4Sub", 67, 400, 246, 20, 14);
        qrf_carousel(s, "Track", 130);
        qrf_label(s, "lblTrackName", 440, 240, 300, 24, 18);
        qrf_label(s, "TxtInfo", 350, 280, 420, 160, 16);
        for (const char* l : {"lblTracksWest", "lblTracksMiddle", "lblTracksSouth"})
            qrf_add(s, l, {{"FontName", "Arial"}});
        section(s);
    }
    {
        QrfLines s = qrf_wizard_base("TFrmQRResultWin");
        qrf_pos(s, "WinnerImage", 250, 180);
        qrf_pos(s, "btnTryAgain", 20, 556);
        section(s);
    }
    section(qrf_wizard_base("TFrmQRResultLoose"));
    {
        QrfLines s = {"[TFrmShowControls]"};
        qrf_add(s, "TxtTitle",
                {{"Left", "20"}, {"Top", "12"}, {"Width", "400"}, {"Height", "28"}, {"FontHeight", "22"}});
        qrf_pos(s, "BgndImage", 0, 0);
        qrf_label(s, "lblCarControls", 20, 50, 300, 24, 18);
        qrf_label(s, "lblCameras", 410, 50, 300, 24, 18);
        qrf_label(s, "lblDefaultControls", 410, 300, 300, 24, 18);
        const char* rows[14][2] = {{"Accelerate", "0"}, {"Brake", "1"},    {"Left", "2"},    {"Right", "3"},
                                   {"HandBrake", "4"},  {"Turbo", "5"},    {"Claxon", "6"},  {"Reset", "7"},
                                   {"Escape", "8"},     {"CamClose", "9"}, {"CamFar", "10"}, {"CamDriver", "11"},
                                   {"CamRear", "12"},   {"Overlay", "13"}};
        for (int i = 0; i < 14; ++i) {
            const int column = i < 9 ? 0 : 1, row = i < 9 ? i : i - 9;
            qrf_label(s, std::string("lbl") + rows[i][0], 20 + 390 * column, 80 + 40 * row, 200, 24, 16);
            qrf_pos(s, std::string("btn") + rows[i][0], 230 + 390 * column, 76 + 40 * row);
        }
        qrf_pos(s, "chkShowControlsAtStartup", 20, 540);
        qrf_label(s, "lblShowControlsAtStartup", 52, 542, 300, 24, 16);
        qrf_add(s, "lblShowControlsAtStartup", {{"Caption", "LT_OPT_SHOWCONTROLS"}});
        qrf_add(s, "BtnOk", {{"Top", "568"}});
        qrf_add(s, "BtnHelp", {{"Top", "0"}});
        qrf_add(s, "BtnQuit", {{"Top", "0"}});
        qrf_pos(s, "BlackImage", 0, 0);
        section(s);
    }
    std::string text;
    for (const auto& line : all)
        text += line + "\r\n";
    ctx.write_text(std::string(gen::kMenuDir) + "/FormsB.ini", text);
}
