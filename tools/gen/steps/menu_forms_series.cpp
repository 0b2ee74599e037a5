// FormsD.ini, the form definitions of the championship's and the adventure's screens (the
// file after FormsC.ini in the chain): every named control placed on 800x600 and the club
// buttons' captions.
#include <string>
#include <utility>
#include <vector>

#include "gen/gen.hpp"

namespace {

using SrfLines = std::vector<std::string>;

void srf_add(SrfLines& out, const std::string& control,
             std::initializer_list<std::pair<const char*, std::string>> values)
{
    for (const auto& [key, value] : values)
        out.push_back(control + "." + key + "=" + value);
}

void srf_pos(SrfLines& out, const std::string& control, int left, int top)
{
    srf_add(out, control, {{"Left", std::to_string(left)}, {"Top", std::to_string(top)}});
}

void srf_label(SrfLines& out, const std::string& control, int left, int top, int width, int height, int font)
{
    srf_add(out, control,
            {{"Left", std::to_string(left)},
             {"Top", std::to_string(top)},
             {"Width", std::to_string(width)},
             {"Height", std::to_string(height)},
             {"FontHeight", std::to_string(font)}});
}

// What every series screen holds.
SrfLines srf_wizard_base(const std::string& section)
{
    SrfLines s = {"[" + section + "]"};
    srf_add(s, "TxtTitle",
            {{"Top", "24"}, {"Width", "300"}, {"Height", "36"}, {"FontHeight", "30"}, {"FontStyles", "fsBold"}});
    srf_pos(s, "BgndImage", 0, 0);
    srf_pos(s, "LogoImage", 8, 8);
    srf_label(s, "TxtContent", 60, 90, 680, 50, 20);
    srf_add(s, "BtnHelp", {{"Top", "0"}});
    srf_add(s, "BtnQuit", {{"Top", "0"}});
    srf_add(s, "BtnNext", {{"Top", "568"}});
    srf_add(s, "BtnPrevious", {{"Top", "568"}});
    srf_pos(s, "BlackImage", 0, 0);
    return s;
}

void srf_radios(SrfLines& s, int count, int left, int top, int step)
{
    for (int i = 1; i <= count; ++i)
        srf_pos(s, "BtnRadio" + std::to_string(i), left, top + step * (i - 1));
}

void srf_carousel(SrfLines& s, int top)
{
    srf_pos(s, "ImgCarPrev", 350, top + 10);
    srf_pos(s, "ImgCarCur", 440, top);
    srf_pos(s, "ImgCarNext", 530, top + 10);
    srf_pos(s, "BtnCarPrev", 700, top + 26);
    srf_pos(s, "BtnCarNext", 298, top + 26);
}

void srf_panel(SrfLines& s, int left, int top, int width, int height)
{
    srf_add(s, "PnlRanking",
            {{"Left", std::to_string(left)},
             {"Top", std::to_string(top)},
             {"Width", std::to_string(width)},
             {"Height", std::to_string(height)}});
}

} // namespace

RUZI_GEN_STEP(menu_forms_series)
{
    SrfLines all = {"; The championship's and the adventure's screens."};
    auto section = [&](SrfLines s) {
        all.insert(all.end(), s.begin(), s.end());
        all.push_back("");
    };
    const char* const clubs[] = {"USA", "JAPAN", "RUSSIA", "GERMANY", "ENGLAND", "FRANCE", "ITALY", "HOLLAND"};
    {
        SrfLines s = srf_wizard_base("TFrmCHSelectType");
        srf_radios(s, 3, 60, 160, 60);
        srf_label(s, "TxtInfo", 60, 420, 680, 80, 18);
        section(s);
    }
    for (const char* series : {"CH", "AD"}) {
        const std::string p = std::string("TFrm") + series;
        {
            SrfLines s = srf_wizard_base(p + "SelectClub");
            srf_radios(s, 8, 30, 150, 48);
            for (int c = 0; c < 8; ++c)
                srf_add(s, "BtnRadio" + std::to_string(c + 1), {{"Caption", std::string("LT_CB_") + clubs[c]}});
            srf_pos(s, "ImgClub", 380, 150);
            srf_pos(s, "ImgDriver", 600, 150);
            srf_label(s, "TxtInfo", 380, 300, 380, 200, 16);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "SelectDifficulty");
            srf_radios(s, 3, 60, 160, 60);
            srf_pos(s, "ImgDifficulty", 450, 160);
            srf_label(s, "TxtInfo", 60, 420, 680, 80, 18);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "ShowTrack");
            srf_label(s, "TxtContent", 60, 90, 680, 120, 18);
            srf_pos(s, "LandMarkImg", 250, 240);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "ShowStatus");
            srf_pos(s, "ImgClub", 40, 160);
            srf_pos(s, "BtnRestart", 40, 500);
            srf_label(s, "TxtInfo", 40, 300, 260, 180, 16);
            srf_panel(s, 320, 160, 440, 320);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "Garage");
            srf_carousel(s, 150);
            srf_label(s, "lblUpgradeCost", 440, 260, 160, 24, 18);
            srf_label(s, "TxtInfo", 350, 300, 420, 120, 16);
            srf_pos(s, "BtnBuy", 440, 440);
            srf_pos(s, "ImgClub", 30, 150);
            srf_pos(s, "ImgProperties", 30, 300);
            srf_pos(s, "MpbCarProperties", 30, 300);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "ResultQualified");
            srf_pos(s, "WinnerImage", 250, 180);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "ResultDisqualified");
            srf_pos(s, "WinnerImage", 250, 180);
            srf_pos(s, "btnTryAgain", 20, 556);
            section(s);
        }
        for (const char* table : {"ResultRanking", "Results"}) {
            SrfLines s = srf_wizard_base(p + table);
            srf_pos(s, "WinnerImage", 40, 180);
            srf_panel(s, 320, 160, 460, 320);
            section(s);
        }
        section(srf_wizard_base(p + "ResultWin"));
    }
    {
        SrfLines s = srf_wizard_base("TFrmADSelectCar");
        srf_carousel(s, 150);
        srf_pos(s, "ImgProperties", 360, 300);
        srf_pos(s, "MpbCarProperties", 360, 300);
        srf_label(s, "TxtInfo", 30, 300, 300, 200, 16);
        section(s);
    }
    std::string text;
    for (const auto& line : all)
        text += line + "\r\n";
    ctx.write_text(std::string(gen::kMenuDir) + "/FormsD.ini", text);
}
