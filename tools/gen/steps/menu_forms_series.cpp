// FormsD.ini, the form definitions of the championship's and the adventure's screens (the
// file after FormsC.ini in the chain): every named control placed on 800x600 and the club
// buttons' captions.
#include <string>
#include <utility>
#include <vector>

#include "gen/gen.hpp"
#include "gen/menuforms.hpp"

namespace {

using SrfLines = gen::FormLines;
using gen::form_add;
using gen::form_label;
using gen::form_pos;

// What every series screen holds.
SrfLines srf_wizard_base(const std::string& section)
{
    // The header is built from a std::string because most callers put the section name together
    // from a series prefix and a screen name.
    SrfLines s = {"[" + section + "]"};
    form_add(s, "TxtTitle",
             {{"Top", "24"}, {"Width", "300"}, {"Height", "36"}, {"FontHeight", "30"}, {"FontStyles", "fsBold"}});
    form_pos(s, "BgndImage", 0, 0);
    form_pos(s, "LogoImage", 8, 8);
    form_label(s, "TxtContent", 60, 90, 680, 50, 20);
    form_add(s, "BtnHelp", {{"Top", "0"}});
    form_add(s, "BtnQuit", {{"Top", "0"}});
    form_add(s, "BtnNext", {{"Top", "568"}});
    form_add(s, "BtnPrevious", {{"Top", "568"}});
    form_pos(s, "BlackImage", 0, 0);
    return s;
}

// Places the ranking panel of a standings or result screen. The numbers are turned into text
// because form_add takes its values as strings.
void srf_panel(SrfLines& s, int left, int top, int width, int height)
{
    form_add(s, "PnlRanking",
             {{"Left", std::to_string(left)},
              {"Top", std::to_string(top)},
              {"Width", std::to_string(width)},
              {"Height", std::to_string(height)}});
}

} // namespace

// The championship's class choice and the adventure's car choice are written once, outside the
// loop; the screens both series share are written in the loop, first for CH and then for AD.
RUZI_GEN_STEP(menu_forms_series)
{
    SrfLines all = {"; The championship's and the adventure's screens."};
    // Adds a copy of the finished section and a blank line, so a screen must be complete before it
    // is passed in.
    auto section = [&](SrfLines s) {
        all.insert(all.end(), s.begin(), s.end());
        all.push_back("");
    };
    // The order decides which button a club gets, and it matches the order of the clubs in the
    // menu's catalogue. Change both lists together.
    const char* const clubs[] = {"USA", "JAPAN", "RUSSIA", "GERMANY", "ENGLAND", "FRANCE", "ITALY", "HOLLAND"};
    {
        SrfLines s = srf_wizard_base("TFrmCHSelectType");
        gen::form_radios(s, 3, 60, 160, 60);
        form_label(s, "TxtInfo", 60, 420, 680, 80, 18);
        section(s);
    }
    for (const char* series : {"CH", "AD"}) {
        // The prefix makes one layout serve two forms: with AD, the garage becomes TFrmADGarage. A
        // change inside this loop alters both series.
        const std::string p = std::string("TFrm") + series;
        {
            SrfLines s = srf_wizard_base(p + "SelectClub");
            // Eight buttons need the smaller step of 48: they run from 150 to 486, where a step of
            // 60 would reach 570 and run into the bottom row at 568.
            gen::form_radios(s, 8, 30, 150, 48);
            // The buttons' names count from 1 and the array from 0, so USA at 0 goes to BtnRadio1
            // and HOLLAND at 7 to BtnRadio8.
            for (int c = 0; c < 8; ++c)
                form_add(s, "BtnRadio" + std::to_string(c + 1), {{"Caption", std::string("LT_CB_") + clubs[c]}});
            form_pos(s, "ImgClub", 380, 150);
            form_pos(s, "ImgDriver", 600, 150);
            form_label(s, "TxtInfo", 380, 300, 380, 200, 16);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "SelectDifficulty");
            gen::form_radios(s, 3, 60, 160, 60);
            form_pos(s, "ImgDifficulty", 450, 160);
            form_label(s, "TxtInfo", 60, 420, 680, 80, 18);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "ShowTrack");
            // The track's description needs a taller box than the base gives, 120 instead of 50,
            // with a font of 18 instead of 20. It ends at 210, above the landmark picture at 240.
            form_label(s, "TxtContent", 60, 90, 680, 120, 18);
            form_pos(s, "LandMarkImg", 250, 240);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "ShowStatus");
            form_pos(s, "ImgClub", 40, 160);
            form_pos(s, "BtnRestart", 40, 500);
            form_label(s, "TxtInfo", 40, 300, 260, 180, 16);
            srf_panel(s, 320, 160, 440, 320);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "Garage");
            gen::form_carousel(s, "Car", 150);
            form_label(s, "lblUpgradeCost", 486, 260, 160, 24, 18);
            form_label(s, "TxtInfo", 430, 300, 340, 120, 16);
            form_pos(s, "BtnBuy", 440, 440);
            form_pos(s, "ImgClub", 30, 150);
            // Picture and bars share their corner, so move them together.
            form_pos(s, "ImgProperties", 30, 300);
            form_pos(s, "MpbCarProperties", 30, 300);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "ResultQualified");
            form_pos(s, "WinnerImage", 250, 180);
            section(s);
        }
        {
            SrfLines s = srf_wizard_base(p + "ResultDisqualified");
            form_pos(s, "WinnerImage", 250, 180);
            form_pos(s, "btnTryAgain", 20, 556);
            section(s);
        }
        // Both tables use one layout: the picture at the left and the ranking panel from x 320 to
        // 780.
        for (const char* table : {"ResultRanking", "Results"}) {
            SrfLines s = srf_wizard_base(p + table);
            form_pos(s, "WinnerImage", 40, 180);
            srf_panel(s, 320, 160, 460, 320);
            section(s);
        }
        // The final screen needs nothing beyond the base.
        section(srf_wizard_base(p + "ResultWin"));
    }
    {
        SrfLines s = srf_wizard_base("TFrmADSelectCar");
        gen::form_carousel(s, "Car", 150);
        form_pos(s, "ImgProperties", 360, 300);
        form_pos(s, "MpbCarProperties", 360, 300);
        form_label(s, "TxtInfo", 30, 300, 300, 200, 16);
        section(s);
    }
    // The sections are joined only now, in the order they were added, and written in one go.
    std::string text;
    for (const auto& line : all)
        text += line + "\r\n";
    ctx.write_text(std::string(gen::kMenuDir) + "/FormsD.ini", gen::with_quit_and_help(text));
}
