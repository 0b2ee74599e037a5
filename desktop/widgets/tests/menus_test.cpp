// Menus offscreen: shortcuts after their menus open, radio items, the menu bar above the
// client area, pop-up menus on right clicks and choosing items as a person does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "desktop/comctrls.hpp"
#include "desktop/menus.hpp"
#include "desktop/quorstack.hpp"
#include "desktop/stdctrls.hpp"
#include "plat/clock.hpp"

namespace {

// These tests build menus on a small form and check which items run, which keys go on to the form,
// and what is drawn. Each test gets a fresh form with one edit on a panel and another directly on
// the form, so a pop-up menu given to the panel can be told apart by place. Items made through
// Item log their names in clicked, and the form's key handler fills passed; the tests compare both
// with what they expect. Menus are attached first, then the form is shown, and input is sent after
// that, except where a test measures the form before its bar exists.
class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the desktop base starts, because Qt reads this variable when its
        // application object is constructed.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A local static is initialised once per process, so the first test starts the base and
        // later ones reuse it.
        static const bool started = (dsk::StartDesktopBase(), true);
        (void)started;
        plat::set_clock(&clock);
        dsk::Application().SetTitle("Testprogramma");
        form = new dsk::TForm(&dsk::Application());
        form->SetBounds(100, 100, 300, 200);
        panel = new dsk::TPanel(form);
        panel->SetParent(form);
        panel->SetName("Panel1");
        panel->SetCaption("");
        // Without bevel and caption the panel is a plain coloured area, which the menu bar test
        // relies on when it looks for the panel's first row.
        panel->BevelOuter = dsk::bvNone;
        panel->SetBounds(0, 0, 300, 60);
        // Red: the low byte of a control's colour is red, while a grab has red in the high byte,
        // so this reads back as 0xFF0000.
        panel->SetColor(0x0000FF);
        edit = new dsk::TEdit(panel);
        edit->SetParent(panel);
        edit->SetName("Edit1");
        edit->SetBounds(10, 10, 100, 21);
        other = new dsk::TEdit(form);
        other->SetParent(form);
        other->SetName("Edit2");
        other->SetBounds(10, 100, 100, 21);
        // Lets the form's handler see keys typed while an edit has the focus; without it passed
        // would stay empty.
        form->KeyPreview = true;
        form->OnKeyDown = [this](dsk::TObject*, int& key, unsigned) { passed.push_back(key); };
    }
    void TearDown() override
    {
        dsk::FreeApplication();
        // The clock is a member of the fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        plat::set_clock(nullptr);
    }
    // Makes an item owned by the form and adds it to parent. The click handler keeps the name
    // pointer itself, so name must outlive the item; the tests pass literals. A test that assigns
    // its own OnClick replaces the logging and has to push the name itself.
    dsk::TMenuItem* Item(dsk::TMenuItem* parent, const char* name, dsk::TShortCut shortCut = {})
    {
        auto* item = new dsk::TMenuItem(form);
        item->SetName(name);
        item->SetCaption(std::string("&") + name);
        item->SetShortCut(shortCut);
        item->OnClick = [this, name](dsk::TObject*) { clicked.push_back(name); };
        parent->Add(item);
        return item;
    }
    void ShowForm()
    {
        form->Show();
        dsk::Application().ProcessMessages();
    }

    plat::ManualClock clock;
    dsk::TForm* form = nullptr;
    dsk::TPanel* panel = nullptr;
    dsk::TEdit *edit = nullptr, *other = nullptr;
    std::vector<std::string> clicked;
    std::vector<int> passed; // keys that went on to the form's own handling
};

TEST_F(Menus, ShortcutsRunEnabledItemsAfterTheirMenusOpen)
{
    auto* menu = new dsk::TMainMenu(form);
    dsk::TMenuItem* file = Item(menu->Items(), "File");
    // F5: the function keys are counted on from VK_F1, so adding 4 gives the fifth.
    dsk::TMenuItem* refresh = Item(file, "Refresh", {dsk::VK_F1 + 4, 0});
    dsk::TMenuItem* print = Item(file, "Print", {'P', dsk::ssCtrl});
    dsk::TMenuItem* hidden = Item(file, "Hidden", {'H', dsk::ssCtrl});
    hidden->SetVisible(false);
    dsk::TMenuItem* view = Item(menu->Items(), "View");
    view->SetEnabled(false);
    Item(view, "Details", {'D', dsk::ssCtrl});
    // Opening the file menu decides whether printing is possible now.
    bool printable = false;
    // Replaces the handler from Item, hence the push by hand. It reads printable at the moment the
    // menu opens, so each case can decide the state of Print just before its key is sent.
    file->OnClick = [&](dsk::TObject*) {
        clicked.push_back("File");
        print->SetEnabled(printable);
    };
    form->SetMenu(menu);
    auto* popup = new dsk::TPopupMenu(form);
    Item(popup->Items(), "Copy", {'C', dsk::ssCtrl});
    panel->PopupMenu = popup; // reaches the edit on the panel, not the other edit
    ShowForm();
    (void)refresh;

    struct {
        const char* what;
        dsk::TEdit* focus;
        int key;
        unsigned shift;
        bool printable;
        std::vector<std::string> clicked;
        // True when no item took the key and the form's own handler is expected to see it.
        bool goesOn;
    } cases[] = {
        {"an enabled item", edit, dsk::VK_F1 + 4, 0, false, {"File", "Refresh"}, false},
        {"disabled as its menu opens", edit, 'P', dsk::ssCtrl, false, {"File"}, true},
        {"enabled as its menu opens", edit, 'P', dsk::ssCtrl, true, {"File", "Print"}, false},
        {"a hidden item", edit, 'H', dsk::ssCtrl, true, {"File"}, true},
        {"in a disabled menu", edit, 'D', dsk::ssCtrl, true, {}, true},
        {"the pop-up menu of the control's parent", edit, 'C', dsk::ssCtrl, true, {"Copy"}, false},
        {"no pop-up menu over the other control", other, 'C', dsk::ssCtrl, true, {}, true},
        {"no item of that key", edit, 'Q', dsk::ssCtrl, true, {}, true},
    };
    // The cases share one set of menus. Ctrl+P with printable false runs File's handler, which
    // disables Print, so only "File" is logged and the key goes on. The next case sends the same
    // key with printable true: the handler enables Print again and both names are logged.
    for (const auto& c : cases) {
        c.focus->SetFocus();
        printable = c.printable;
        clicked.clear();
        passed.clear();
        dsk::SendKey(c.key, c.shift);
        EXPECT_EQ(clicked, c.clicked) << c.what;
        // Asks for exactly one entry, so a key that is expected to go on but arrives twice fails
        // too.
        EXPECT_EQ(passed.size() == 1, c.goesOn) << c.what;
    }
}

TEST_F(Menus, RadioItemsOfAGroupCheckOneAnotherOffAndShortcutsReadAsShown)
{
    auto* popup = new dsk::TPopupMenu(form);
    dsk::TMenuItem* a = Item(popup->Items(), "A");
    dsk::TMenuItem* b = Item(popup->Items(), "B");
    dsk::TMenuItem* c = Item(popup->Items(), "C");
    for (dsk::TMenuItem* r : {a, b})
        r->SetRadioItem(true), r->GroupIndex = 1;
    c->SetRadioItem(true);
    c->GroupIndex = 2;
    a->SetChecked(true);
    c->SetChecked(true);
    // Checking b clears a, since both are in group 1; c was checked in group 2 and stays checked.
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(c->Checked()) << "another group keeps its mark";

    const struct {
        dsk::TShortCut shortCut;
        const char* text;
    } texts[] = {{{dsk::VK_RETURN, 0}, "Enter"},           {{dsk::VK_DELETE, 0}, "Del"}, {{'P', dsk::ssCtrl}, "Ctrl+P"},
                 {{dsk::VK_F1 + 3, dsk::ssAlt}, "Alt+F4"}, {{dsk::VK_F1 + 4, 0}, "F5"},  {{}, ""}};
    for (const auto& t : texts)
        EXPECT_EQ(dsk::ShortCutText(t.shortCut), t.text);
}

TEST_F(Menus, TheMenuBarLiesAboveTheClientArea)
{
    ShowForm();
    // Taken before the menu is set, so that the loss of client height can be compared with the
    // measured bar.
    const int heightBefore = form->ClientHeight();
    auto* menu = new dsk::TMainMenu(form);
    Item(menu->Items(), "Bestand");
    Item(menu->Items(), "Help");
    form->SetMenu(menu); // the controls made before move below the bar
    dsk::Application().ProcessMessages();
    const dsk::TGrab shot = form->Grab();
    int bar = 0;
    // Walks down column 150 to the panel's first red row; the rows passed are the bar's height.
    // The edit on the panel ends before x 110, so it can't get in the way. If no red is found the
    // loop stops at the bottom, and the upper limit below fails.
    while (bar < shot.Height && shot.At(150, bar) != 0xFF0000u)
        ++bar;
    ASSERT_GT(bar, 10) << "the bar has the height of a line of text";
    ASSERT_LT(bar, 40);
    EXPECT_EQ(form->ClientHeight(), heightBefore - bar);
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(panel->Top(), 0) << "in the client area's coordinates";
    // The captions are drawn on the bar: it is not one colour.
    bool drawn = false;
    // The corner pixel stands for the bar's background; one differing pixel in the first 100
    // columns is enough.
    for (int x = 0; x < 100 && !drawn; ++x)
        for (int y = 0; y < bar && !drawn; ++y)
            drawn = shot.At(x, y) != shot.At(0, 0);
    EXPECT_TRUE(drawn);
    // A control made afterwards lies in the client area too.
    auto* late = new dsk::TPanel(form);
    late->SetParent(form);
    late->SetCaption("");
    late->SetBounds(0, 70, 40, 10);
    late->SetColor(0x00FF00); // green either way round
    dsk::Application().ProcessMessages();
    // The grab includes the bar, so client row 75, the middle of the panel's rows 70 to 79, is
    // found at bar + 75.
    EXPECT_EQ(form->Grab().At(5, bar + 75), 0x00FF00u);
}

TEST_F(Menus, PopupMenusOpenOnARightClickAndChoosingClosesThem)
{
    auto* popup = new dsk::TPopupMenu(form);
    dsk::TMenuItem* open = Item(popup->Items(), "Open");
    dsk::TMenuItem* remove = Item(popup->Items(), "Remove");
    int opened = 0;
    // Runs as the menu opens, so Remove is already disabled when the test tries to choose it.
    popup->OnPopup = [&](dsk::TObject*) {
        ++opened;
        remove->SetEnabled(false);
    };
    panel->PopupMenu = popup;
    ShowForm();

    std::string why;
    EXPECT_FALSE(dsk::ChooseMenuItem(open, &why)) << "not open";
    EXPECT_EQ(why, "the menu of Open is not open");
    dsk::SendContextMenu(other);
    EXPECT_EQ(dsk::OpenPopupMenu(), nullptr) << "nothing over the other edit";

    dsk::SendContextMenu(edit); // the edit has none: its panel's opens
    EXPECT_EQ(dsk::OpenPopupMenu(), popup);
    // The component is the control that holds the menu, not the edit that was clicked.
    EXPECT_EQ(popup->PopupComponent, panel);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(dsk::ChooseMenuItem(remove, &why));
    EXPECT_EQ(why, "menu item Remove is disabled");
    EXPECT_TRUE(dsk::OpenPopupMenu()) << "a refused choice leaves it open";
    EXPECT_TRUE(dsk::ChooseMenuItem(open));
    EXPECT_EQ(clicked, std::vector<std::string>{"Open"});
    EXPECT_EQ(dsk::OpenPopupMenu(), nullptr);

    panel->SetEnabled(false);
    dsk::SendContextMenu(panel);
    EXPECT_EQ(dsk::OpenPopupMenu(), nullptr) << "a disabled control opens none";
    // The panel still points at the menu here; deleting the menu has to clear that pointer, or the
    // panel would keep a dangling one.
    delete popup;
    EXPECT_EQ(panel->PopupMenu, nullptr) << "a freed pop-up menu is no control's any more";
}

TEST_F(Menus, ChoosingAMenuBarItemOpensTheMenusAboveIt)
{
    auto* menu = new dsk::TMainMenu(form);
    dsk::TMenuItem* help = Item(menu->Items(), "Help");
    dsk::TMenuItem* web = Item(help, "Web");
    dsk::TMenuItem* home = Item(web, "Home");
    bool online = false;
    help->OnClick = [&](dsk::TObject*) {
        clicked.push_back("Help");
        web->SetEnabled(online);
    };
    form->SetMenu(menu);
    ShowForm();

    std::string why;
    // Choosing Home opens Help first, whose handler disables Web as online is false. The walk
    // stops there, so neither Web nor Home logs a click.
    EXPECT_FALSE(dsk::ChooseMenuItem(home, &why));
    EXPECT_EQ(why, "menu item Web is disabled");
    EXPECT_EQ(clicked, std::vector<std::string>{"Help"});
    online = true;
    clicked.clear();
    EXPECT_TRUE(dsk::ChooseMenuItem(home));
    // The order shows the path from the bar inwards, each menu's click coming before that of the
    // item inside it.
    EXPECT_EQ(clicked, (std::vector<std::string>{"Help", "Web", "Home"}));
    home->SetVisible(false);
    EXPECT_FALSE(dsk::ChooseMenuItem(home, &why));
    EXPECT_EQ(why, "menu item Home is not shown");
}

// A separator draws a line across the menu and no text: every row of its place either
// stays the menu's background or is drawn (almost) across the whole width; a "-" would be a
// short stroke.
TEST_F(Menus, ASeparatorIsALineWithoutText)
{
    auto* menu = new dsk::TPopupMenu(form);
    panel->PopupMenu = menu;
    Item(menu->Items(), "Openen");
    dsk::TMenuItem* separator = Item(menu->Items(), "Streep");
    // The caption "-" is what makes the item a separator; its name stays Streep.
    separator->SetCaption("-");
    Item(menu->Items(), "Afdrukken");
    ShowForm();
    dsk::SendContextMenu(panel);
    ASSERT_EQ(dsk::OpenPopupMenu(), menu);
    const dsk::TGrab g = menu->Grab();
    const dsk::TRect r = menu->ItemRect(separator);
    ASSERT_GT(r.Height(), 0);
    // The menu's background: its commonest colour. Its frame (two columns a side) is left out.
    std::map<std::uint32_t, int> counts;
    for (std::uint32_t p : g.Pixels)
        ++counts[p];
    // Picks the entry with the highest count, which avoids fixing a colour that depends on the
    // style in use.
    const std::uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const int left = r.Left + 2, right = r.Right - 2;
    int lines = 0;
    for (int y = r.Top; y < r.Bottom; ++y) {
        int drawn = 0;
        for (int x = left; x < right; ++x)
            drawn += g.At(x, y) != background;
        if (drawn > 0) {
            // With 96 inner columns the limit is 96 * 8 / 10 = 76, so a drawn row needs at least
            // 77 differing pixels. Rows with none are background and are skipped.
            EXPECT_GT(drawn, (right - left) * 8 / 10) << "a short stroke in row " << y - r.Top;
            ++lines;
        }
    }
    EXPECT_GE(lines, 1) << "no line drawn";
    // The menu is still open after the grab, so it is closed before TearDown frees the
    // application.
    menu->CloseMenu();
}

} // namespace
