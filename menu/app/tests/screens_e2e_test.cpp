// Every screen a new user meets, read as a person reads it: the real menu in a copy of
// the generated product folder walks every flow (the first start with its dialogs, a quick
// race finished and one abandoned, a championship and the adventure each lost once and
// then won) and captures each form it meets with the run script's `texts` and `shot`.
// Between the starts the test writes the race's result where the game would. On every
// captured form each showing caption fits the room its control gives it, no caption is a
// text id or shows a format placeholder its screen should have filled, and each enabled
// caption's colour reaches a contrast of 4.5:1 against the pixels around its letters,
// which its letters' strokes reach as well; every push button without a caption shows a
// mark of its own; a dialog's OK stands inside its bottom band, the options' tabs share
// one font, a record table heads its time column; the club's welcome and the screen after
// an abandoned race say something.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "menu/languagetext.hpp"
#include "menu_copy.hpp"
#include "plat/canvas.hpp"
#include "plat/profile.hpp"
#include "targa_pixel.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// One control of a texts file.
struct Caption {
    std::string name, text, kind; // kind: the control's class
    plat::PixRect rect;
    bool hasLook = false;
    std::uint32_t colour = 0; // 0x00RRGGBB
    plat::PixRect room;
    int width = 0, height = 0;
    bool disabled = false;
};

std::vector<std::string> split(const std::string& s, char by)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by))
        out.push_back(part);
    return out;
}

plat::PixRect rect_of(const std::string& s)
{
    plat::PixRect r;
    std::sscanf(s.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

std::vector<Caption> read_texts(const fs::path& file)
{
    std::vector<Caption> out;
    for (const std::string& line : split(testsupport::read_text(file), '\n')) {
        const std::vector<std::string> f = split(line, '\t');
        if (f.size() < 3)
            continue;
        Caption c;
        c.name = f[0];
        c.text = f[1];
        c.rect = rect_of(f[2]);
        if (f.size() >= 4)
            c.kind = f[3];
        if (f.size() >= 7) {
            c.hasLook = true;
            c.colour = static_cast<std::uint32_t>(std::stoul(f[4].substr(1), nullptr, 16));
            c.room = rect_of(f[5]);
            std::sscanf(f[6].c_str(), "%dx%d", &c.width, &c.height);
            c.disabled = f.size() >= 8 && f[7] == "disabled";
        }
        out.push_back(c);
    }
    return out;
}

// The relative luminance of an sRGB colour (0x00RRGGBB) and the contrast of two.
double luminance(std::uint32_t rgb)
{
    static const std::vector<double> lin = [] {
        std::vector<double> v(256);
        for (int c8 = 0; c8 < 256; ++c8) {
            const double c = c8 / 255.0;
            v[static_cast<std::size_t>(c8)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return v;
    }();
    return 0.2126 * lin[rgb >> 16 & 0xFF] + 0.7152 * lin[rgb >> 8 & 0xFF] + 0.0722 * lin[rgb & 0xFF];
}

double contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t pixel(const plat::PixelView& v, int x, int y)
{
    const std::uint32_t c = v.ColorAt(x, y); // 0x00BBGGRR
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The contrast a caption reads at, the lower of two measures; -1 when no letter shows.
// Its colour against what lies behind its letters: the letters are the pixels of the
// caption's room close to its colour (contrast below 1.5: smoothed letters keep their
// colour in their strokes); around them is their box, widened by 3. The box's pixels
// sorted by their contrast with the colour, the letters and their blended edges come first
// (together well under half of the box): the pixel at 65% is the background. And what the
// letters show against that background: the box's pixels that stand out from it (1.5 or
// more) are the strokes and their smoothed edges, and the value at three quarters of them,
// sorted by their contrast with the background, is what the strokes reach; letters too
// small or thin to reach their colour read lower than their colour would.
double letter_contrast(const plat::PixelView& shot, const Caption& c)
{
    const plat::PixRect room = plat::Intersect(c.room, {0, 0, shot.width, shot.height});
    plat::PixRect box{room.right, room.bottom, room.left, room.top};
    for (int y = room.top; y < room.bottom; ++y)
        for (int x = room.left; x < room.right; ++x)
            if (contrast(pixel(shot, x, y), c.colour) < 1.5)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
    if (box.Empty())
        return -1;
    box = plat::Intersect({box.left - 3, box.top - 3, box.right + 3, box.bottom + 3}, room);
    std::vector<std::pair<double, std::uint32_t>> all;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            all.emplace_back(contrast(c.colour, pixel(shot, x, y)), pixel(shot, x, y));
    std::sort(all.begin(), all.end());
    const auto [ofColour, background] = all[all.size() * 65 / 100];
    std::vector<double> strokes;
    for (const auto& [k, colour] : all)
        if (const double stand = contrast(colour, background); stand >= 1.5)
            strokes.push_back(stand);
    if (strokes.empty())
        return ofColour;
    std::sort(strokes.begin(), strokes.end());
    return std::min(ofColour, strokes[strokes.size() * 3 / 4]);
}

// The pixels of `r` (inset by `edge`) that contrast at `least` or more with the colour
// most of them have, and their box; the count is 0 when none do.
struct Ink {
    int count = 0;
    plat::PixRect box;
};

Ink ink_in(const plat::PixelView& shot, const plat::PixRect& r, int edge, double least)
{
    const plat::PixRect inside = plat::Intersect({r.left + edge, r.top + edge, r.right - edge, r.bottom - edge},
                                                 {0, 0, shot.width, shot.height});
    std::map<std::uint32_t, int> counts;
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x)
            ++counts[pixel(shot, x, y)];
    Ink ink;
    if (counts.empty())
        return ink;
    const std::uint32_t ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                     return a.second < b.second;
                                 })->first;
    ink.box = {inside.right, inside.bottom, inside.left, inside.top};
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x)
            if (contrast(pixel(shot, x, y), ground) >= least) {
                ++ink.count;
                ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x + 1),
                           std::max(ink.box.bottom, y + 1)};
            }
    return ink;
}

// Whether a button's plate shows a mark: inside its edge (4 pixels, where the rounding,
// the focus ring and what lies around show), a few pixels contrast at 4.5:1 or more with
// the plate's own colour, the colour most of the inside has.
bool shows_mark(const plat::PixelView& shot, const plat::PixRect& rect)
{
    return ink_in(shot, rect, 4, 4.5).count >= 8;
}

// The rows where a dialog's picture draws a line across the column x between `from` and
// `to`: a pixel that stands out (1.5:1) from the pixels two rows above and below it.
std::vector<int> lines_across(const plat::PixelView& shot, int x, int from, int to)
{
    std::vector<int> rows;
    for (int y = std::max(from, 2); y < std::min(to, shot.height - 2); ++y) {
        const std::uint32_t p = pixel(shot, x, y);
        if (contrast(p, pixel(shot, x, y - 2)) >= 1.5 && contrast(p, pixel(shot, x, y + 2)) >= 1.5)
            rows.push_back(y);
    }
    return rows;
}

// A score table's time, "00:00:00".
bool is_time(const std::string& text)
{
    return text.size() == 8 && text[2] == ':' && text[5] == ':' && std::all_of(text.begin(), text.end(), [](char ch) {
               return ch == ':' || std::isdigit(static_cast<unsigned char>(ch));
           });
}

// A caption that is a text id: the id's name, or the words an id's name makes when it
// has a digit or more than one word ("Inf qrtrack00", "Ed usa"; "Quit" is a word).
std::string id_in(const std::string& caption)
{
    static const std::map<std::string, std::string> ids = [] {
        std::map<std::string, std::string> m;
        for (int i = 0; i < menu::kLanguageTextCount; ++i) {
            const std::string name(menu::LanguageTextName(static_cast<menu::TLanguageText>(i)));
            std::string words = name.substr(3);
            for (char& ch : words)
                ch = ch == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            std::string lower = name;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            m[lower] = name;
            if (words.find(' ') != std::string::npos || words.find_first_of("0123456789") != std::string::npos)
                m[words] = name;
        }
        return m;
    }();
    // Each line and each listed part of the caption on its own.
    std::string lines = caption;
    for (std::size_t at; (at = lines.find("\\n")) != std::string::npos;)
        lines.replace(at, 2, "\n");
    for (std::string line : split(lines, '\n'))
        for (std::string part : split(line, ',')) {
            part.erase(0, part.find_first_not_of(' '));
            part.erase(part.find_last_not_of(' ') + 1);
            std::string lower = part;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (const auto it = ids.find(lower); it != ids.end())
                return it->second;
        }
    return {};
}

// A format placeholder left in a caption ("%s", "%d", "%.2d", "%1"), or "" when none: a
// text the screen should have filled shows raw.
std::string placeholder_in(const std::string& caption)
{
    for (std::size_t at = caption.find('%'); at != std::string::npos; at = caption.find('%', at + 1)) {
        std::size_t end = caption.find_first_not_of("-0.", at + 1);
        end = caption.find_first_not_of("0123456789", end == std::string::npos ? caption.size() : end);
        if (end != std::string::npos && std::string("sdiuxXfgc").find(caption[end]) != std::string::npos)
            return caption.substr(at, end - at + 1);
        const std::size_t digits = end == std::string::npos ? caption.size() : end;
        if (digits > at + 1 && std::isdigit(static_cast<unsigned char>(caption[at + 1])))
            return caption.substr(at, digits - at);
    }
    return {};
}

// Writes a race result into the race interface file as the game does: the player at
// `position` (finished or not), every racer of the set-up at the other places.
void write_result(const std::string& ini, bool finished, int position)
{
    const auto put = [&](const char* section, const std::string& key, const std::string& value) {
        ASSERT_TRUE(plat::write_private_profile_string(section, key.c_str(), value.c_str(), ini.c_str()));
    };
    put("PLAYER", "finished", finished ? "1" : "0");
    put("PLAYER", "position", std::to_string(finished ? position : -1));
    put("PLAYER", "tracktime", finished ? "181000" : "0");
    put("PLAYER", "lapcount", "1");
    put("PLAYER", "lap_1_time", "60000");
    put("PLAYER", "money", finished && position == 0 ? "5000" : "0");
    const int racers = plat::get_private_profile_int("OPTIONS", "NrOpponents", 0, ini.c_str());
    for (int i = 0, place = 0; i < racers && i < 8; ++i, ++place) {
        if (finished && place == position)
            ++place;
        const std::string setup =
            plat::get_private_profile_string("RACERS", std::to_string(i).c_str(), "0", ini.c_str());
        put("RACERS", std::to_string(i),
            setup.substr(0, setup.find(',')) + "," + std::to_string(place) + "," + std::to_string(182000 + 1000 * i));
    }
}

// The run script of the walk, one block per start, and what each start's race gives.
class Walk {
public:
    // Captures the form taking input under a name of its own.
    Walk& see(const std::string& form)
    {
        const std::string name = form + "_" + std::to_string(++m_count);
        m_seen.push_back(name);
        return line("form " + form).line("texts " + name + ".txt").line("shot " + name + ".png");
    }
    Walk& pass(const std::string& form) { return line("form " + form); }
    Walk& click(const std::string& control) { return line("click " + control); }
    Walk& line(const std::string& l)
    {
        m_script += l + "\n";
        return *this;
    }
    // The end of a start: its race leaves this result.
    Walk& race(bool finished, int position)
    {
        m_results.push_back({finished, position});
        return line("run");
    }
    const std::string& script() const { return m_script; }
    const std::vector<std::string>& seen() const { return m_seen; }
    struct Result {
        bool finished;
        int position;
    };
    const std::vector<Result>& results() const { return m_results; }

private:
    std::string m_script;
    std::vector<std::string> m_seen;
    std::vector<Result> m_results;
    int m_count = 0;
};

// From the main screen through a series' set-up to its race (the first stage: the club,
// its welcome and movie, the difficulty; later stages: the status). The screens both meet
// are captured the first time.
void series_setup(Walk& w, bool adventure, bool firstStage)
{
    const std::string p = adventure ? "TFrmAD" : "TFrmCH";
    const auto meet = [&](const std::string& form) -> Walk& { return firstStage ? w.see(form) : w.pass(form); };
    w.pass("TFrmMainWindow").click(adventure ? "BtnRadio3" : "BtnRadio2").click("BtnNext");
    if (!adventure)
        meet("TFrmCHSelectType").click("BtnRadio3").click("BtnNext");
    if (firstStage) {
        w.see(p + "SelectClub").click("BtnNext");
        w.see("TFrmRequester").click("BtnOk"); // the club's welcome
        w.pass("TfrmIntro2").line("key SPACE");
        w.see(p + "SelectDifficulty").click("BtnNext");
    } else {
        w.see(p + "ShowStatus").click("BtnNext");
    }
    meet(p + "ShowTrack").click("BtnNext");
    if (adventure)
        meet("TFrmADSelectCar").click("BtnNext");
    meet(p + "Garage").click("BtnNext");
}

TEST(MenuScreens, EveryScreenOfEveryFlowCanBeRead)
{
    testsupport::ScratchDir scratch;
    const fs::path root = menutest::copy_menu_product(scratch);
    const std::string gameIni = (root / "Game" / "Ini" / "GAME.INI").string();
    // One stage for each series, so a walk reaches their ends soon: the sport
    // championship on track 6, the adventure on track 1.
    const std::string catalogue = (root / "Menu" / "GameMenu.ini").string();
    std::string cat = testsupport::read_text(catalogue);
    const auto cut_section = [&](const std::string& name, const std::string& lines) {
        const std::size_t from = cat.find("[" + name + "]");
        ASSERT_NE(from, std::string::npos) << name;
        const std::size_t to = cat.find("\r\n[", from);
        cat = cat.substr(0, from) + "[" + name + "]\r\n" + lines + (to == std::string::npos ? "" : cat.substr(to));
    };
    cut_section("ADVENTURE", "0=1,3,0,QR_NORMAL,4,3,2,1,0,0\r\n");
    cut_section("CHAMPIONSHIP", "0=6,3,0,QR_NORMAL,4,3,2,1,0,0\r\n");
    testsupport::write_text(catalogue, cat);
    // Low default high scores, so one won race makes them and their message shows.
    const std::string menuIni = (root / "Menu" / "menu.ini").string();
    for (const char* table : {"SCORE_CC_SPORT", "SCORE_ADVENTURE"})
        ASSERT_TRUE(plat::write_private_profile_string(table, "4", "Femke,10,4", menuIni.c_str()));

    Walk w;
    // The first start: the intro, the first name, the main screen and its dialogs.
    w.pass("TfrmIntro2").line("key SPACE");
    w.see("TFrmNameEntryNew").line("text Tester").line("key RETURN");
    w.see("TFrmMainWindow").click("BtnInternet");
    w.see("TFrmInternet").click("BtnCancel");
    w.pass("TFrmMainWindow").click("BtnHighScore");
    w.see("TFrmHighscore").click("BtnTab5");
    w.see("TFrmHighscore").click("BtnTab6");
    w.see("TFrmHighscore").click("BtnOk");
    w.pass("TFrmMainWindow").click("BtnQuit");
    w.see("TFrmRequester").click("BtnCancel");
    w.pass("TFrmMainWindow").click("BtnPlayerList");
    w.see("TFrmPlayerListDlg").click("btnNewPlayer");
    w.see("TFrmNameEntryDlg").click("BtnCancel");
    w.pass("TFrmPlayerListDlg").click("btnDeletePlayer");
    w.see("TFrmRequester").click("BtnCancel");
    w.pass("TFrmPlayerListDlg").click("BtnCancel");
    w.pass("TFrmMainWindow").click("BtnOption");
    w.see("TFrmOptions").click("btnControlSettings");
    w.see("TFrmOptionsKeyboard").click("BtnCancel");
    w.pass("TFrmOptions").click("btnResolution");
    w.see("TFrmOptions").click("btnDisplaySettings");
    w.see("TFrmOptionsDisplay").click("BtnCancel");
    w.pass("TFrmOptions").click("btnSound");
    w.see("TFrmOptions").click("btnSoundSettings");
    w.see("TfrmOptionsSound").click("BtnCancel");
    w.pass("TFrmOptions").click("btnGameSpeed");
    w.see("TFrmOptions").click("BtnCancel");
    // A quick race: each set-up screen, the duel's opponent on the way; finished.
    w.pass("TFrmMainWindow").click("BtnRadio1").click("BtnNext");
    w.see("TFrmQRSelectType").click("BtnQuit");
    w.see("TFrmReqQuit").click("BtnCancel");
    w.pass("TFrmQRSelectType").click("BtnRadio2").click("BtnNext");
    w.see("TFrmQRSelectOpponent").click("BtnPrevious");
    w.pass("TFrmQRSelectType").click("BtnRadio1").click("BtnNext");
    w.see("TFrmQRSelectDifficulty").click("BtnNext");
    w.see("TFrmQRSelectTrack").click("BtnNext");
    w.see("TFrmQRSelectCar").click("BtnNext");
    w.see("TFrmShowControls").click("chkShowControlsAtStartup").click("BtnOk"); // not before every race
    w.race(true, 0);
    // The result; the next quick race abandoned.
    w.see("TFrmQRResultWin").click("BtnNext");
    w.pass("TFrmMainWindow").click("BtnNext");
    w.pass("TFrmQRSelectType").click("BtnNext").pass("TFrmQRSelectDifficulty").click("BtnNext");
    w.pass("TFrmQRSelectTrack").click("BtnNext").pass("TFrmQRSelectCar").click("BtnNext");
    w.race(false, 0);
    w.see("TFrmQRResultLoose").click("BtnNext");
    // The sport championship: lost, then won.
    series_setup(w, false, true);
    w.race(true, 4);
    w.see("TFrmCHResultDisqualified").click("BtnNext");
    w.see("TFrmCHResults").click("BtnNext");
    series_setup(w, false, false);
    w.race(true, 0);
    w.see("TFrmCHResultQualified").click("BtnNext");
    w.see("TFrmCHResults").click("BtnNext");
    w.see("TFrmCHResultRanking").click("BtnNext");
    w.see("TFrmRequester").click("BtnOk"); // the high-score message over the series' end
    // The adventure: lost, then won.
    series_setup(w, true, true);
    w.race(true, 4);
    w.see("TFrmADResultDisqualified").click("BtnNext");
    w.see("TFrmADResults").click("BtnNext");
    series_setup(w, true, false);
    w.race(true, 0);
    w.see("TFrmADResultQualified").click("BtnNext");
    w.see("TFrmADResults").click("BtnNext");
    w.see("TFrmADResultRanking").click("BtnNext");
    w.pass("TfrmIntro2").line("key SPACE"); // the won adventure's movie
    w.see("TFrmRequester").click("BtnOk");
    w.pass("TFrmMainWindow").line("quit");
    const fs::path script = scratch.path() / "walk.txt";
    testsupport::write_text(script, w.script());

    // The starts: the first, then one after each race with its result.
    for (std::size_t start = 0; start <= w.results().size(); ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        if (start > 0) {
            ASSERT_NO_FATAL_FAILURE(
                write_result(gameIni, w.results()[start - 1].finished, w.results()[start - 1].position));
        }
        const testsupport::ChildOptions o = menutest::headless_menu(root, script, scratch.path() / "stderr.txt",
                                                                    {start == 0 ? "/FirstTime" : "/Default"});
        const testsupport::ChildResult r = testsupport::run_child(o);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    }

    // Every captured form, read.
    for (const std::string& seen : w.seen()) {
        SCOPED_TRACE(seen);
        const std::vector<Caption> captions = read_texts(scratch.path() / (seen + ".txt"));
        plat::PixelBuffer shot;
        ASSERT_TRUE(plat::LoadPng((scratch.path() / (seen + ".png")).string(), shot));
        for (const Caption& c : captions) {
            const std::string what = (c.name.empty() ? "a cell" : c.name) + " \"" + c.text + "\"";
            EXPECT_EQ(id_in(c.text), "") << what << " is a text id";
            EXPECT_EQ(placeholder_in(c.text), "") << what << " shows a placeholder its screen should fill";
            if (!c.hasLook)
                continue;
            EXPECT_TRUE(c.width <= c.room.Width() && c.height <= c.room.Height())
                << what << " needs " << c.width << "x" << c.height << ", has " << c.room.Width() << "x"
                << c.room.Height();
            // Disabled controls look inactive on purpose (their text is embossed grey).
            if (c.disabled)
                continue;
            const double lowest = letter_contrast(shot.View(), c);
            EXPECT_GE(lowest, 4.5) << what << " (" << std::hex << c.colour << std::dec << ") "
                                   << (lowest < 0 ? "does not show" : "has too little contrast");
        }
        // A push button without a caption (a key of the controls, a turn of a carousel)
        // shows a mark of its own on its plate.
        for (const Caption& c : captions) {
            if (c.kind == "TGDIButton" && c.text.empty()) {
                EXPECT_TRUE(shows_mark(shot.View(), c.rect)) << c.name << " has neither a caption nor a mark";
            }
        }
        const auto named = [&](const std::string& name) {
            const auto it =
                std::find_if(captions.begin(), captions.end(), [&](const Caption& c) { return c.name == name; });
            return it == captions.end() ? nullptr : &*it;
        };
        // A dialog's OK stands inside its bottom band: no line of the picture crosses it,
        // and the band's line lies a little above it.
        if (const Caption* ok = named("BtnOk"); ok && ok->rect.left >= 6) {
            const int x = ok->rect.left - 6;
            for (int y : lines_across(shot.View(), x, ok->rect.top, ok->rect.bottom))
                ADD_FAILURE() << "a line of the dialog crosses OK at y " << y;
            EXPECT_FALSE(lines_across(shot.View(), x, ok->rect.top - 40, ok->rect.top).empty())
                << "no band's line above OK";
        }
        // The options' tabs share one font at one place: the letters of the three tabs
        // without descenders start and end at the same height on their plates.
        if (seen.rfind("TFrmOptions_", 0) == 0) {
            std::vector<std::pair<int, int>> spans;
            for (const char* tab : {"btnControls", "btnResolution", "btnSound"}) {
                const Caption* c = named(tab);
                ASSERT_NE(c, nullptr) << tab;
                const Ink ink = ink_in(shot.View(), c->rect, 4, 3);
                ASSERT_GT(ink.count, 0) << tab << " shows no letters";
                spans.emplace_back(ink.box.top - c->rect.top, ink.box.bottom - c->rect.top);
            }
            // (A pixel apart at most: the chosen tab's smoothing may reach a row further.)
            for (const auto& span : spans)
                EXPECT_TRUE(std::abs(span.first - spans.front().first) <= 1 &&
                            std::abs(span.second - spans.front().second) <= 1)
                    << "a tab's letters (rows " << span.first << " to " << span.second
                    << ") differ in size or place from the first tab's (" << spans.front().first << " to "
                    << spans.front().second << ")";
        }
        // A record table heads its time column: letters stand over its times, in the
        // headings' row (the table's topmost cells).
        const auto time = std::find_if(captions.begin(), captions.end(),
                                       [](const Caption& c) { return c.name.empty() && is_time(c.text); });
        if (seen.rfind("TFrmHighscore", 0) == 0 && time != captions.end()) {
            const Caption* heading = nullptr;
            for (const Caption& c : captions)
                if (c.name.empty() && (!heading || c.rect.top < heading->rect.top))
                    heading = &c;
            const plat::PixRect over{time->rect.left, heading->rect.top, time->rect.right, heading->rect.bottom};
            EXPECT_GT(ink_in(shot.View(), over, 0, 4.5).count, 10) << "no heading over the time column";
        }
        // The club's welcome and the screen after an abandoned race say something.
        if (seen.rfind("TFrmRequester", 0) == 0 || seen.rfind("TFrmQRResultLoose", 0) == 0) {
            const auto content =
                std::find_if(captions.begin(), captions.end(), [](const Caption& c) { return c.name == "TxtContent"; });
            ASSERT_NE(content, captions.end());
            EXPECT_FALSE(content->text.empty()) << "the screen says nothing";
        }
    }
}

// The new player's name field stands clear of the line under it: between the field's frame
// and the dialog's bottom band lie at least 12 rows of the dialog's page (9 on a desktop of
// 640x480, where the canvas shows at 0.8), as on the first start's name dialog; the field
// is read on the screen by the rows where a line crosses the column beside it.
TEST(MenuScreens, TheNewPlayersNameFieldStandsClearOfTheLineUnderIt)
{
    testsupport::ScratchDir scratch;
    const fs::path root = menutest::copy_menu_product(scratch);
    const fs::path script = scratch.path() / "new.txt";
    testsupport::write_text(script, "form TfrmIntro2\nkey SPACE\n"
                                    "form TFrmNameEntryNew\nwait 300\ntexts first.txt\nshot first.png\n"
                                    "text Tester\nkey RETURN\n"
                                    "form TFrmMainWindow\nclick BtnPlayerList\n"
                                    "form TFrmPlayerListDlg\nclick btnNewPlayer\n"
                                    "form TFrmNameEntryDlg\nwait 300\ntexts new.txt\nshot new.png\nclick BtnCancel\n"
                                    "form TFrmPlayerListDlg\nclick BtnCancel\n"
                                    "form TFrmMainWindow\nquit\n");
    const testsupport::ChildResult r =
        testsupport::run_child(menutest::headless_menu(root, script, scratch.path() / "stderr.txt", {"/FirstTime"}));
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    for (const char* dialog : {"first", "new"}) {
        SCOPED_TRACE(dialog);
        const std::vector<Caption> captions = read_texts(scratch.path() / (std::string(dialog) + ".txt"));
        const auto field =
            std::find_if(captions.begin(), captions.end(), [](const Caption& c) { return c.name == "EditBox"; });
        ASSERT_NE(field, captions.end());
        plat::PixelBuffer shot;
        ASSERT_TRUE(plat::LoadPng((scratch.path() / (std::string(dialog) + ".png")).string(), shot));
        // The first line under the field, beside it (the field's own frame is not crossed there).
        const std::vector<int> lines =
            lines_across(shot.View(), field->rect.right + 20, field->rect.bottom, field->rect.bottom + 120);
        ASSERT_FALSE(lines.empty()) << "no line under the field";
        EXPECT_GE(lines.front() - field->rect.bottom, 12)
            << "the field ends at row " << field->rect.bottom << ", the line under it lies at row " << lines.front();
    }
}

// Behind a dialog or a question everything of the screen below is dimmed alike: on the
// main screen behind the quit question and behind Players, and on Players (whose empty
// "Playing since" cells are drawn in a layer of their own) behind the question whether to
// delete a player. Each pixel around the dialog shows between a quarter and six tenths of
// its brightness without the dialog.
TEST(MenuScreens, BehindADialogEverythingIsDimmedAlike)
{
    testsupport::ScratchDir scratch;
    const fs::path root = menutest::copy_menu_product(scratch);
    const fs::path script = scratch.path() / "dim.txt";
    testsupport::write_text(script, "form TfrmIntro2\nkey SPACE\n"
                                    "form TFrmNameEntryNew\ntext Tester\nkey RETURN\n"
                                    "form TFrmMainWindow\nwait 300\nshot main.png\nclick BtnQuit\n"
                                    "form TFrmRequester\nwait 300\nshot quit.png\nclick BtnCancel\n"
                                    "form TFrmMainWindow\nclick BtnPlayerList\n"
                                    "form TFrmPlayerListDlg\nwait 300\nshot players.png\nclick btnDeletePlayer\n"
                                    "form TFrmRequester\nwait 300\nshot delete.png\nclick BtnCancel\n"
                                    "form TFrmPlayerListDlg\nclick BtnCancel\n"
                                    "form TFrmMainWindow\nquit\n");
    const testsupport::ChildResult r =
        testsupport::run_child(menutest::headless_menu(root, script, scratch.path() / "stderr.txt", {"/FirstTime"}));
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;

    // A dialog lies centred on the canvas at the size of its background picture.
    const auto centred = [&](const char* picture) {
        const auto [w, h] = menutest::picture_size(root / "Menu" / "Bitmaps" / (std::string(picture) + ".tga"));
        return plat::PixRect{(800 - w) / 2, (600 - h) / 2, (800 - w) / 2 + w, (600 - h) / 2 + h};
    };
    const plat::PixRect screen{0, 0, 800, 600}, players = centred("PopPM"), question = centred("WMe");
    const struct {
        const char* what;
        const char *without, *with;
        plat::PixRect behind, dialog;
    } cases[] = {{"the main screen behind the quit question", "main.png", "quit.png", screen, question},
                 {"the main screen behind Players", "main.png", "players.png", screen, players},
                 {"Players behind the question to delete a player", "players.png", "delete.png", players, question}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::PixelBuffer without, with;
        ASSERT_TRUE(plat::LoadPng((scratch.path() / c.without).string(), without));
        ASSERT_TRUE(plat::LoadPng((scratch.path() / c.with).string(), with));
        int undimmed = 0;
        plat::PixRect where{800, 600, 0, 0};
        for (int y = c.behind.top; y < c.behind.bottom; ++y)
            for (int x = c.behind.left; x < c.behind.right; ++x) {
                if (x >= c.dialog.left && x < c.dialog.right && y >= c.dialog.top && y < c.dialog.bottom)
                    continue;
                const std::uint32_t before = without.ColorAt(x, y), after = with.ColorAt(x, y);
                bool dimmed = true;
                for (int shift : {0, 8, 16}) {
                    const int b = static_cast<int>(before >> shift & 0xFF), a = static_cast<int>(after >> shift & 0xFF);
                    if (b >= 64 && (a * 10 > b * 6 || a * 4 < b))
                        dimmed = false;
                }
                if (!dimmed) {
                    ++undimmed;
                    where = {std::min(where.left, x), std::min(where.top, y), std::max(where.right, x + 1),
                             std::max(where.bottom, y + 1)};
                }
            }
        EXPECT_EQ(undimmed, 0) << "pixels not dimmed alike between " << where.left << "," << where.top << " and "
                               << where.right << "," << where.bottom;
    }
}

} // namespace
