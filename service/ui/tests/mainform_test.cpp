// The main window on a copy of the generated product: what it lists and shows, its window
// state in HKEY_CURRENT_USER, the command line, the refresh, its menus and pop-up menus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "desktop/formclasses.hpp"
#include "desktop/menus.hpp"
#include "desktop/richedit.hpp"
#include "plat/registry.hpp"
#include "runfolder.hpp"
#include "service/apphelp.hpp"
#include "service/browser.hpp"
#include "service/discovery.hpp"
#include "service/mainform.hpp"
#include "service/problemsolverform.hpp"
#include "service/report.hpp"
#include "service/techinfo.hpp"
#include "support.hpp"

namespace {

// Most tests open a real main window, work it through keys, clicks and menus, and compare its
// controls, the registry and the folders on disk. The window's place and view live in the registry
// between windows, so tests that depend on a fresh start clear that state first.
class MainForm : public servicestest::ServicesTest {
protected:
    // The product tables are registered before any window is made, as the window fills its list
    // from them. The loop over the models counts down, so that a model leaving the list does not
    // shift the indices still to come.
    void SetUp() override
    {
        ServicesTest::SetUp();
        svc::RegisterMakerProductTables();
        // The window makes the tool's model itself.
        for (int i = dsk::GLOBAL_APP().GetModelCount() - 1; i >= 0; --i)
            if (dsk::GLOBAL_APP().GetModelByNum(i)->Name() == "Quor-Service")
                dsk::TObject::Free(dsk::GLOBAL_APP().GetModelByNum(i));
    }
    // The parameters are the words of the command line as already split, so a product name with a
    // space arrives as two: "-rVelorne", "Racer".
    svc::TfrmMain* Open(std::vector<std::string> parameters = {})
    {
        auto* f = new svc::TfrmMain(&dsk::Application(), std::move(parameters));
        f->Show();
        dsk::Application().ProcessMessages();
        return f;
    }
    // Hides before freeing, as when a user closes the window; tests read the stored window state
    // only after this.
    void Close(svc::TfrmMain* f)
    {
        f->Hide();
        dsk::TObject::Free(f);
    }
    // The index of the first service whose caption starts so, or -1.
    static int Find(svc::TfrmMain* f, const std::string& start)
    {
        // rfind with position 0 can match only at the start, so this compares the beginning of the
        // caption without searching the rest. A stored report's caption goes on after
        // "Servicerapport", hence no full comparison.
        for (int i = 0; i < f->lstServices->ItemCount(); ++i)
            if (f->lstServices->ItemCaption(i).rfind(start, 0) == 0)
                return i;
        return -1;
    }
    // A right click on the service's item, or on empty space of the list for -1.
    static void RightClick(svc::TfrmMain* f, int item)
    {
        // The point lies 6 pixels in from the lower right corner, which is empty space as long as
        // the items do not fill the list.
        if (item < 0) {
            dsk::SendContextMenu(f->lstServices, f->lstServices->Width() - 6, f->lstServices->Height() - 6);
            return;
        }
        // The middle of the item's rectangle, so the click lands on it in each view style.
        const dsk::TRect r = f->lstServices->ItemRect(item);
        dsk::SendContextMenu(f->lstServices, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // The lines of the combo box in their shown order, the general entry included.
    std::vector<std::string> Entries(svc::TfrmMain* f)
    {
        std::vector<std::string> out;
        for (int i = 0; i < f->cboServiceItems->ItemCount(); ++i)
            out.push_back(f->cboServiceItems->Item(i));
        return out;
    }
    // Deletes the window's key as a whole. The parent is opened without creating it, so nothing
    // happens where no state was ever stored.
    void ClearState()
    {
        plat::reg::Registry reg(plat::reg::Root::CurrentUser);
        if (reg.OpenKey("Software\\Quorvani\\Shared\\Service", false))
            reg.DeleteKey("MainForm");
    }
    void WriteState(const std::vector<std::pair<std::string, double>>& floats,
                    const std::vector<std::pair<std::string, int>>& ints)
    {
        // The old key goes first, so a value left out of both lists is really absent; the row
        // without Maximized depends on that.
        ClearState();
        plat::reg::Registry reg(plat::reg::Root::CurrentUser);
        ASSERT_TRUE(reg.OpenKey(svc::kMainFormKey, true));
        for (const auto& [name, v] : ints)
            reg.WriteInteger(name, v);
        for (const auto& [name, v] : floats)
            reg.WriteFloat(name, v);
    }
};

TEST_F(MainForm, ShowsTheProductsTheGeneralEntryAndItsServices)
{
    ClearState();
    // With -r and no name the general entry is chosen, although a product comes first in the box.
    svc::TfrmMain* f = Open({"-r"});
    EXPECT_EQ(f->Caption(), "Quorvani Service");
    const std::vector<std::string> entries = Entries(f);
    ASSERT_GE(entries.size(), 2u);
    // Products come first and the general entry closes the list.
    EXPECT_EQ(entries.front(), "Velorne Racer (1.0.0)");
    EXPECT_EQ(entries.back(), "(Algemeen)");
    EXPECT_EQ(f->cboServiceItems->Text(), "(Algemeen)");
    EXPECT_EQ(f->lstServices->ServiceItem(), svc::GeneralServiceItem());
    ASSERT_GT(f->lstServices->ItemCount(), 0);
    EXPECT_EQ(f->lstServices->ItemCaption(0), service_names(svc::GeneralServiceItem()).front());
    EXPECT_EQ(f->StatusText(), "Selecteer een pictogram om de beschrijving te zien.");
    EXPECT_EQ(f->lstServices->Column(0).Caption, "Naam");
    EXPECT_EQ(f->lstServices->Column(1).Width, 365);
    EXPECT_EQ(svc::GeneralServiceItem()->HelpdeskURL->FToString().empty(), false);

    // Selecting a service shows its description; no selection the hint again.
    f->lstServices->SetSelected(0);
    EXPECT_EQ(f->StatusText(), f->lstServices->GetSelectedService()->GetDescription());
    f->lstServices->SetSelected(-1);
    EXPECT_EQ(f->StatusText(), svc::kSelectHint);

    // Moved and sized to something other than the design values, so that what is stored can only
    // come from these bounds.
    f->SetBounds(100, 50, 400, 300);
    // Read back from the window, so the comparison holds for the bounds it really took. They must
    // be taken before Close frees it.
    const int left = f->Left(), top = f->Top(), width = f->Width(), height = f->Height();
    Close(f);
    plat::reg::Registry reg(plat::reg::Root::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(svc::kMainFormKey, false));
    EXPECT_EQ(reg.ReadInteger("Maximized"), 0);
    // Place and size are stored as parts of the screen, not as pixels: on a screen 1024 wide, a
    // Left of 100 becomes 100 / 1024 = 0.09765625.
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Left"), double(left) / dsk::Screen().Width());
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Top"), double(top) / dsk::Screen().Height());
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Width"), double(width) / dsk::Screen().Width());
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Height"), double(height) / dsk::Screen().Height());
    EXPECT_EQ(reg.ReadInteger("StatusBar"), 1);
    // 0 is the view with large icons, which the window had from the start.
    EXPECT_EQ(reg.ReadInteger("ListView"), 0);
}

TEST_F(MainForm, TheWindowStateComesBackFromTheRegistry)
{
    // The wanted pixels divided by the screen's size, the form in which the window stores them;
    // restoring must give 100, 50, 400 and 300 again on any screen.
    const double sw = dsk::Screen().Width(), sh = dsk::Screen().Height();
    const std::vector<std::pair<std::string, double>> place = {
        {"Left", 100 / sw}, {"Top", 50 / sh}, {"Width", 400 / sw}, {"Height", 300 / sh}};
    // ListView 3 brings back the details view and 2 the list, while 1 leaves the large icons.
    // Maximized decides about all the rest: without it the window ignores the stored place, status
    // bar and view even though they are there.
    struct {
        const char* what;
        bool key;
        std::vector<std::pair<std::string, int>> ints;
        bool placed;
        bool status;
        dsk::TViewStyle style;
    } cases[] = {
        {"all back", true, {{"Maximized", 0}, {"StatusBar", 0}, {"ListView", 3}}, true, false, dsk::vsReport},
        {"list", true, {{"Maximized", 0}, {"StatusBar", 1}, {"ListView", 2}}, true, true, dsk::vsList},
        {"ListView 1 is not restored",
         true,
         {{"Maximized", 0}, {"StatusBar", 0}, {"ListView", 1}},
         true,
         false,
         dsk::vsIcon},
        {"no Maximized: nothing", true, {{"StatusBar", 0}, {"ListView", 3}}, false, true, dsk::vsIcon},
    };
    for (const auto& c : cases) {
        WriteState(place, c.ints);
        // The window is never shown here: the checks below show that the state is restored while
        // it is constructed.
        auto* f = new svc::TfrmMain(&dsk::Application(), {});
        if (c.placed) {
            EXPECT_EQ(f->Left(), 100) << c.what;
            EXPECT_EQ(f->Top(), 50) << c.what;
            EXPECT_EQ(f->Width(), 400) << c.what;
            EXPECT_EQ(f->Height(), 300) << c.what;
        } else {
            // The key exists but is not used, so the window keeps its design position; only a
            // missing key centres it, as the end of this test shows.
            EXPECT_EQ(f->Left(), 200) << "the design position " << c.what;
            EXPECT_EQ(f->Top(), 120) << c.what;
        }
        EXPECT_EQ(f->barStatus->Visible(), c.status) << c.what;
        EXPECT_EQ(f->lstServices->ViewStyle(), c.style) << c.what;
        // The button has to follow the restored view, not just later clicks.
        EXPECT_EQ(f->btnDetails->Down(), c.style == dsk::vsReport) << c.what;
        dsk::TObject::Free(f);
    }
    ClearState();
    auto* f = new svc::TfrmMain(&dsk::Application(), {});
    // Integer halves: with a screen of 1024 and a window of 401, Left would be 623 / 2 = 311.
    EXPECT_EQ(f->Left(), (dsk::Screen().Width() - f->Width()) / 2) << "no key: centred";
    EXPECT_EQ(f->Top(), (dsk::Screen().Height() - f->Height()) / 2);
    dsk::TObject::Free(f);
}

TEST_F(MainForm, AWindowLeftOnALargerDesktopStillShowsItsWholeProductBox)
{
    // The part of the screen a 325 pixels wide window takes here (as 520 of 1024 pixels
    // at 640): the product box (to its right edge at 347) stays inside; the height keeps
    // its part.
    const double sw = dsk::Screen().Width(), sh = dsk::Screen().Height();
    // 325 pixels is less than the 347 where the product box ends by design, so restoring the width
    // as stored would cut the box off.
    WriteState({{"Left", 10 / sw}, {"Top", 10 / sh}, {"Width", 325 / sw}, {"Height", 225 / sh}},
               {{"Maximized", 0}, {"StatusBar", 1}, {"ListView", 0}});
    auto* f = new svc::TfrmMain(&dsk::Application(), {});
    // States the result only: it holds whether the window is made wider or the box narrower.
    EXPECT_LE(f->cboServiceItems->Left() + f->cboServiceItems->Width(), f->Width());
    EXPECT_EQ(f->Height(), 225);
    EXPECT_EQ(f->Left(), 10);
    dsk::TObject::Free(f);
    ClearState();
}

TEST_F(MainForm, TheCommandLineChoosesTheProductAndMayRunTheFirstService)
{
    std::vector<std::string> started;
    // Takes the place of starting programs: it notes the name and reports success, so a service
    // run by mistake would show up in the list without anything being started.
    svc::SetProgramStarter([&](const std::string& program, const std::vector<std::string>&, const std::string&) {
        started.push_back(program);
        return true;
    });
    // The words after -r are joined with a space and matched with the product's name without its
    // version: "-rVelorne", "Racer" finds "Velorne Racer (1.0.0)". An unknown name falls back to
    // the general entry, and -s counts only as the first parameter.
    struct {
        const char* what;
        std::vector<std::string> parameters;
        const char* current;
    } cases[] = {
        {"-r alone", {"-r"}, "(Algemeen)"},
        {"-r with the game", {"-rVelorne", "Racer"}, "Velorne Racer (1.0.0)"},
        {"-r with an unknown name", {"-rOnbekend"}, "(Algemeen)"},
        {"-s second is ignored", {"-rVelorne", "Racer", "-s"}, "Velorne Racer (1.0.0)"},
    };
    for (const auto& c : cases) {
        svc::TfrmMain* f = Open(c.parameters);
        EXPECT_EQ(f->cboServiceItems->Text(), c.current) << c.what;
        Close(f);
        // As a new run: the general item and the registers start afresh.
        dsk::TFinalizationList::Finalize();
        // SetUp does not run between the rows, so what the next window needs is registered again
        // here.
        svc::RegisterTechInfoSections();
        dsk::StartDesktopFramework();
        svc::RegisterMakerProductTables();
        svc::LoadHelpContextFile("ServiceHelp.ghc", program().string());
    }
    // Neither list may have grown over the four rows, which covers the -s in second place.
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(started.empty());
}

TEST_F(MainForm, RefreshKeepsTheProductByNameAndFreesTheEarlierFill)
{
    svc::TfrmMain* f = Open({"-rVelorne", "Racer"});
    const auto listed = Entries(f);
    // Sent as a key to test the shortcut as well as the refresh behind it.
    dsk::SendKey(116); // F5
    EXPECT_EQ(f->cboServiceItems->Text(), "Velorne Racer (1.0.0)");
    EXPECT_EQ(Entries(f), listed);
    // Repeated so that products of earlier fills that stayed alive would add up and show in the
    // count. The general entry does not list itself, so its products plus one must equal the lines
    // of the combo box.
    for (int i = 0; i < 50; ++i)
        f->Refresh();
    // The general item lists every product that exists: exactly those of the combo box.
    EXPECT_EQ(svc::GeneralServiceItem()->Products->GetCount() + 1, static_cast<int>(listed.size()));
    Close(f);
}

// The main window refills its products on every activation, also while a window it
// opened is up. What uses a product keeps it meanwhile: a stored report still saves for its
// product, and a deletion whose question let the list be refilled deletes the report asked
// about and shows the list without it.
TEST_F(MainForm, WhatUsesAProductKeepsItThroughARefresh)
{
    svc::TfrmMain* f = Open({"-rVelorne", "Racer"});
    // Held as a plain pointer and later only compared, never used. The report made from it is what
    // keeps the product.
    svc::TServiceItem* shown = f->cboServiceItems->GetCurrentServiceItem();
    svc::THelpdeskReport* report = svc::THelpdeskReport::Create("Reports\\Velorne Racer\\Report01", shown);
    f->Refresh();
    // A freed product's address could be given out again, so this difference also relies on the
    // old product still being in use by the report.
    EXPECT_NE(f->cboServiceItems->GetCurrentServiceItem(), shown) << "the refill made new products";
    auto* user = dsk::TAppObj::New<svc::TUser>();
    // Done after the refresh on purpose: writing the version line needs the product the report was
    // made for, which is no longer the one in the list.
    report->SaveCaseIni(*user);
    dsk::TObject::Free(user);
    dsk::TObject::Free(report);
    const std::string ini = servicestest::read_file(program() / "Reports/Velorne Racer/Report01/CASE.INI");
    EXPECT_NE(ini.find("Produktversie=Velorne Racer (1.0.0)"), std::string::npos) << ini;

    const int report01 = Find(f, "Servicerapport");
    ASSERT_GE(report01, 0);
    f->lstServices->SetFocus();
    f->lstServices->SetSelected(report01);
    // Stands in for the question box. It refreshes before answering, so the list is replaced while
    // the deletion that asked is still under way, and then returns 6 for yes.
    dsk::SetQuorMessageShower([&](const std::string&, const std::string&, unsigned) {
        f->Refresh(); // the question's window became active
        return 6;     // Ja
    });
    dsk::SendKey(dsk::VK_DELETE);
    // Both sides are checked: the folder on disk is gone and the refilled list no longer shows it.
    EXPECT_FALSE(std::filesystem::exists(program() / "Reports/Velorne Racer/Report01"));
    EXPECT_EQ(Find(f, "Servicerapport"), -1);
    Close(f);
}

TEST_F(MainForm, KeysRunPrintAndDeleteTheStoredReport)
{
    svc::TfrmMain* f = Open({"-rVelorne", "Racer"});
    int report = -1;
    for (int i = 0; i < f->lstServices->ItemCount(); ++i)
        if (f->lstServices->ItemCaption(i).rfind("Servicerapport", 0) == 0)
            report = i;
    ASSERT_GE(report, 0) << "the generated product holds a stored report";
    // Kept now, since the question must quote this caption and the item will be gone by then.
    const std::string name = f->lstServices->ItemCaption(report);
    const int count = f->lstServices->ItemCount();
    f->lstServices->SetFocus();
    f->lstServices->SetSelected(report);

    const std::filesystem::path printed = root() / "printed";
    std::filesystem::create_directories(printed);
    // Print jobs are written into this folder instead of going to a printer. The variable is set
    // for this one print only and removed straight after it.
    setenv("RUZI_PRINT_DIR", printed.string().c_str(), 1);
    // Has to be set before the key is sent, because the print dialog is answered while the key is
    // handled. 1 asks for one copy, which makes one PDF.
    dsk::SetNextPrintAnswer(1);
    dsk::SendKey('P', dsk::ssCtrl);
    unsetenv("RUZI_PRINT_DIR");
    int jobs = 0;
    for (const auto& e : std::filesystem::directory_iterator(printed))
        jobs += e.path().extension() == ".pdf";
    EXPECT_EQ(jobs, 1);

    messages.clear();
    // Records the question and answers yes, so that the deletion goes ahead and its wording can be
    // checked afterwards.
    dsk::SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
        messages.push_back(text);
        return 6; // Ja
    });
    dsk::SendKey(dsk::VK_DELETE);
    EXPECT_EQ(messages, std::vector<std::string>{"Wilt u service '" + name + "' verwijderen?"});
    // One item fewer means the list was brought up to date by the deletion itself, without a
    // refresh from the test.
    EXPECT_EQ(f->lstServices->ItemCount(), count - 1);
    EXPECT_FALSE(std::filesystem::exists(program() / "Reports/Velorne Racer/Report01"));
    Close(f);
}

TEST_F(MainForm, EnterRunsTheSelectedServiceAndAFailureIsShown)
{
    // Every start fails, which leads the uninstaller's run into the error message without an
    // uninstaller being started.
    svc::SetProgramStarter([](const std::string&, const std::vector<std::string>&, const std::string&) {
        return false; // no program starts
    });
    svc::TfrmMain* f = Open({"-rVelorne", "Racer"});
    auto find = [&](const std::string& start) {
        for (int i = 0; i < f->lstServices->ItemCount(); ++i)
            if (f->lstServices->ItemCaption(i).rfind(start, 0) == 0)
                return i;
        return -1;
    };
    f->lstServices->SetFocus();
    const int uninstall = find("Velorne Racer de-installeren");
    ASSERT_GE(uninstall, 0);
    f->lstServices->SetSelected(uninstall);
    // The list's help context follows the selection, so F1 explains the chosen service; without a
    // selection it returns to the general topic checked below.
    EXPECT_EQ(f->lstServices->HelpContext, f->lstServices->GetSelectedService()->GetHelpContext());
    messages.clear();
    dsk::SendKey(dsk::VK_RETURN);
    EXPECT_EQ(messages, std::vector<std::string>{"De service 'Velorne Racer de-installeren' kon niet gestart worden."});
    f->lstServices->SetSelected(-1);
    EXPECT_EQ(f->lstServices->HelpContext, svc::HelpContextOf("hw_SpecIcons"));
    messages.clear();
    dsk::SendKey(dsk::VK_RETURN); // nothing selected: nothing runs
    EXPECT_TRUE(messages.empty());
    Close(f);
}

TEST_F(MainForm, TheViewStylesByMenuPopupAndButtonsStayInStep)
{
    // A stored view from an earlier window would otherwise decide what is marked at the start.
    ClearState();
    svc::TfrmMain* f = Open();
    EXPECT_TRUE(f->btnGrotepictogrammen->Down());
    EXPECT_TRUE(f->mnuBeeldGrotepictogrammen->Checked());
    EXPECT_TRUE(f->mnuContextGrotepictogrammen->Checked());
    enum Route { menu, popup, button };
    // Each row asks for a view other than the one before it, starting from large icons, so no row
    // can pass without its command having worked. Together the rows use the menu, the pop-up and
    // the buttons in mixed order.
    struct {
        const char* what;
        Route route;
        // Held as the common base class; route tells what it really is, and the casts below rely
        // on the two agreeing.
        dsk::TObject* by;
        dsk::TViewStyle style;
        const char* shot;
    } cases[] = {
        {"view menu: details", menu, f->mnuBeeldDetails, dsk::vsReport, "main_details.png"},
        {"pop-up: list", popup, f->mnuContextLijst, dsk::vsList, "main_list.png"},
        {"button: large icons", button, f->btnGrotepictogrammen, dsk::vsIcon, "main_icons.png"},
        {"pop-up: details", popup, f->mnuContextDetails, dsk::vsReport, nullptr},
        {"view menu: list", menu, f->mnuBeeldLijst, dsk::vsList, nullptr},
        {"button: details", button, f->btnDetails, dsk::vsReport, nullptr},
        {"pop-up: large icons", popup, f->mnuContextGrotepictogrammen, dsk::vsIcon, nullptr},
    };
    // The three controls that stand for one view. After each row the set of the chosen view must
    // be marked and the other two sets not.
    const struct {
        dsk::TMenuItem *view, *context;
        dsk::TQuorSpeedButton* button;
        dsk::TViewStyle style;
    } marks[] = {{f->mnuBeeldGrotepictogrammen, f->mnuContextGrotepictogrammen, f->btnGrotepictogrammen, dsk::vsIcon},
                 {f->mnuBeeldLijst, f->mnuContextLijst, f->btnLijst, dsk::vsList},
                 {f->mnuBeeldDetails, f->mnuContextDetails, f->btnDetails, dsk::vsReport}};
    for (const auto& c : cases) {
        // The view items are in the pop-up menu for empty space, which opens only when nothing is
        // selected.
        f->lstServices->SetSelected(-1);
        if (c.route == button) {
            dsk::SendClick(static_cast<dsk::TControl*>(c.by));
        } else {
            if (c.route == popup) {
                // The pop-up has to be open before one of its items can be chosen; the check makes
                // sure that it is the one without a selection.
                RightClick(f, -1);
                ASSERT_EQ(dsk::OpenPopupMenu(), f->mnuContextGeenselectie) << c.what;
            }
            std::string why;
            EXPECT_TRUE(dsk::ChooseMenuItem(static_cast<dsk::TMenuItem*>(c.by), &why)) << c.what << ": " << why;
        }
        EXPECT_EQ(f->lstServices->ViewStyle(), c.style) << c.what;
        for (const auto& m : marks) {
            EXPECT_EQ(m.view->Checked(), m.style == c.style) << c.what << " " << m.view->Name();
            EXPECT_EQ(m.context->Checked(), m.style == c.style) << c.what << " " << m.context->Name();
            EXPECT_EQ(m.button->Down(), m.style == c.style) << c.what << " " << m.button->Name();
        }
        // A picture is saved once per view; the later rows reach the same views by another route
        // and have no name for one.
        if (c.shot) {
            dsk::Application().ProcessMessages();
            EXPECT_TRUE(f->Grab().SavePng((servicestest::kRunFolder / c.shot).string()));
        }
    }
    Close(f);
}

TEST_F(MainForm, TheFileMenuAndThePopupMenuFollowTheSelectedService)
{
    svc::TfrmMain* f = Open({"-rVelorne", "Racer"});
    const int uninstall = Find(f, "Velorne Racer de-installeren");
    const int report = Find(f, "Servicerapport");
    ASSERT_GE(uninstall, 0);
    ASSERT_GE(report, 0);
    // The flags are the expected enabled states. The uninstaller can only be opened, while the
    // stored report can also be deleted and printed.
    struct {
        const char* what;
        int item;
        bool open, remove, print;
    } cases[] = {
        {"nothing selected", -1, false, false, false},
        {"the uninstaller", uninstall, true, false, false},
        {"the stored report", report, true, true, true},
    };
    for (const auto& c : cases) {
        f->lstServices->SetSelected(c.item);
        // Opening the File menu is what brings its items up to date, so it comes before their
        // states are read.
        ASSERT_TRUE(dsk::ChooseMenuItem(f->mnuBestand)) << c.what;
        EXPECT_EQ(f->mnuBestandOpenen->Enabled(), c.open) << c.what;
        EXPECT_EQ(f->mnuBestandVerwijderen->Enabled(), c.remove) << c.what;
        EXPECT_EQ(f->mnuBestandAfdrukken->Enabled(), c.print) << c.what;

        // For -1 the click goes to empty space, so each row meets the menu that fits its
        // selection.
        RightClick(f, c.item);
        EXPECT_EQ(f->lstServices->Selected(), c.item) << c.what << ": the right click keeps the selection";
        if (c.item < 0) {
            EXPECT_EQ(dsk::OpenPopupMenu(), f->mnuContextGeenselectie) << c.what;
        } else {
            ASSERT_EQ(dsk::OpenPopupMenu(), f->mnuContextSelectie) << c.what;
            EXPECT_EQ(f->mnuContextOpenen->Enabled(), c.open) << c.what;
            EXPECT_EQ(f->mnuContextVerwijderen->Enabled(), c.remove) << c.what;
            EXPECT_EQ(f->mnuContextAfdrukken->Enabled(), c.print) << c.what;
        }
        // Closed by hand, since no item is chosen here and the next row opens a menu of its own.
        dsk::OpenPopupMenu()->CloseMenu();
    }

    // The pop-up's items do what the file menu's do: print, then delete the report.
    const std::filesystem::path printed = root() / "printed";
    std::filesystem::create_directories(printed);
    setenv("RUZI_PRINT_DIR", printed.string().c_str(), 1);
    RightClick(f, report);
    // An answer of 2 asks for two copies, and each becomes a file of its own in the folder.
    dsk::SetNextPrintAnswer(2);
    EXPECT_TRUE(dsk::ChooseMenuItem(f->mnuContextAfdrukken));
    unsetenv("RUZI_PRINT_DIR");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(printed), std::filesystem::directory_iterator()), 2)
        << "two copies";
    const int count = f->lstServices->ItemCount();
    // 6 is the answer for yes; the deletion would not go on without it.
    dsk::SetQuorMessageShower([](const std::string&, const std::string&, unsigned) { return 6; }); // Ja
    RightClick(f, Find(f, "Servicerapport"));
    EXPECT_TRUE(dsk::ChooseMenuItem(f->mnuContextVerwijderen));
    EXPECT_EQ(f->lstServices->ItemCount(), count - 1);
    EXPECT_EQ(Find(f, "Servicerapport"), -1);
    // The deleted report was the selected item, so with it gone nothing is selected and the hint
    // is back.
    EXPECT_EQ(f->StatusText(), svc::kSelectHint);
    Close(f);
}

TEST_F(MainForm, TheStatusBarComesAndGoesByTheViewMenu)
{
    ClearState();
    svc::TfrmMain* f = Open();
    EXPECT_TRUE(f->mnuBeeldStatusbalk->Checked());
    // Kept to compare with after the bar has been hidden and shown again: the list must end at
    // exactly the same place, not just somewhere above the bar.
    const int listBottom = f->lstServices->Top() + f->lstServices->Height();
    EXPECT_LT(listBottom, f->ClientHeight()) << "the status bar lies below the list";
    ASSERT_TRUE(dsk::ChooseMenuItem(f->mnuBeeldStatusbalk));
    EXPECT_FALSE(f->barStatus->Visible());
    EXPECT_FALSE(f->mnuBeeldStatusbalk->Checked());
    EXPECT_EQ(f->lstServices->Top() + f->lstServices->Height(), f->ClientHeight()) << "the list takes its room";
    Close(f);
    plat::reg::Registry reg(plat::reg::Root::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(svc::kMainFormKey, false));
    // Closing the window stored the choice, and the second window below reads it from there.
    EXPECT_EQ(reg.ReadInteger("StatusBar"), 0);

    f = Open(); // it stays hidden, and the menu shows that
    EXPECT_FALSE(f->barStatus->Visible());
    EXPECT_FALSE(f->mnuBeeldStatusbalk->Checked());
    ASSERT_TRUE(dsk::ChooseMenuItem(f->mnuBeeldStatusbalk));
    EXPECT_TRUE(f->barStatus->Visible());
    EXPECT_TRUE(f->mnuBeeldStatusbalk->Checked());
    EXPECT_EQ(f->lstServices->Top() + f->lstServices->Height(), listBottom);
    Close(f);
}

TEST_F(MainForm, TheHelpMenuOpensTheHelpFileAndTheWebPagesThroughTheBrowser)
{
    std::vector<std::vector<std::string>> started;
    // Notes the program with its arguments as one list, the program in front, and reports success;
    // no browser is started.
    svc::SetProgramStarter([&](const std::string& program, const std::vector<std::string>& args, const std::string&) {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        started.push_back(call);
        return true;
    });
    std::vector<std::string> transcript;
    dsk::SetTranscript([&](const std::string& line) { transcript.push_back(line); });
    // The chain that leads to the browser: the extension names a class and the class names a
    // command. %1 is where the page's address goes, so it must turn up as the last argument.
    set_classes({{".htm", "htmlfile"}, {"htmlfile\\shell\\open\\command", "\"/usr/bin/true\" \"%1\""}});
    svc::TfrmMain* f = Open({"-rVelorne", "Racer"});

    EXPECT_TRUE(dsk::ChooseMenuItem(f->mnuHelpHelponderwerpen));
    ASSERT_EQ(opened().size(), 1u);
    // The path is searched for with the bar in front, so it has to be a field of its own in the
    // recorded line.
    EXPECT_NE(opened().back().find("|" + (program() / "service.HLP").string()), std::string::npos) << opened().back();

    // Made only to ask for its address, so the expected value is not written out here. The
    // reference holds it to the end of the test.
    auto* home = new svc::TQuorvaniOnlineService();
    svc::TServiceRef holdHome(home);
    const struct {
        dsk::TMenuItem* item;
        std::string url;
    } pages[] = {{f->mnuHelpQuorvaniOnlineHomepage, home->Url()},
                 {f->mnuHelpQuorvaniOnlineHelpdesk, svc::GeneralServiceItem()->HelpdeskURL->FToString()}};
    for (const auto& p : pages) {
        // Emptied for each page, so exactly one start belongs to each menu item.
        started.clear();
        std::string why;
        EXPECT_TRUE(dsk::ChooseMenuItem(p.item, &why)) << p.item->Name() << ": " << why;
        ASSERT_EQ(started.size(), 1u) << p.item->Name();
        EXPECT_EQ(started[0].front(), "/usr/bin/true");
        EXPECT_EQ(started[0].back(), p.url) << p.item->Name();
    }
    // Without this, an empty helpdesk address would match an empty argument and the loop above
    // would prove nothing.
    EXPECT_FALSE(pages[1].url.empty());

    // No browser association: the web menu is disabled as the help menu opens.
    set_classes({});
    started.clear();
    std::string why;
    EXPECT_FALSE(dsk::ChooseMenuItem(f->mnuHelpQuorvaniOnlineHomepage, &why));
    // The reason names the menu above the chosen item: the whole web submenu is switched off, not
    // its entries one by one.
    EXPECT_EQ(why, "menu item mnuHelpQuorvaniopinternet is disabled");
    EXPECT_FALSE(f->mnuHelpQuorvaniopinternet->Enabled());
    EXPECT_TRUE(started.empty());

    EXPECT_TRUE(dsk::ChooseMenuItem(f->mnuBestandPrinterinstellingen));
    // The dialog is seen through its line in the transcript, which must be the latest one.
    EXPECT_EQ(transcript.back(), "printer-setup");
    Close(f);
    // The function refers to a vector of this test, so it is taken out before the vector goes.
    dsk::SetTranscript(nullptr);
}

TEST_F(MainForm, WithSFirstTheGeneralEntrysFirstServiceRuns)
{
    // The first service of the general entry is the problem solver. The window registers
    // the real one as it is made; a stand-in that ends as it shows takes its place here.
    auto* f = new svc::TfrmMain(&dsk::Application(), {"-s"});
    // Registered after the window is constructed, because the constructor registers the real form
    // and would replace this one, and before Show, which runs the service.
    dsk::RegisterFormClass("TfrmProblemSolver", [](dsk::TComponent* owner) -> dsk::TCustomForm* {
        struct StandIn : dsk::TForm {
            using dsk::TForm::TForm;
            // The same class name as the real form, since the transcript is read by class name.
            const char* ClassName() const override { return "TfrmProblemSolver"; }
        };
        auto* form = new StandIn(owner);
        form->SetCaption("Probleemoplosser");
        // Ends the dialog as soon as it shows; a modal form without a user would otherwise keep
        // the test waiting.
        form->OnShow = [form](dsk::TObject*) { form->SetModalResult(dsk::mrCancel); };
        return form;
    });
    std::vector<std::string> shown;
    // Takes the class name out of lines that begin with "show ": in "show TfrmMain x" the next
    // blank is at 13, so 13 - 5 = 8 characters are taken. Other lines are passed over.
    dsk::SetTranscript([&](const std::string& line) {
        if (line.rfind("show ", 0) == 0)
            shown.push_back(line.substr(5, line.find(' ', 5) - 5));
    });
    f->Show();
    dsk::Application().ProcessMessages();
    dsk::SetTranscript(nullptr);
    EXPECT_EQ(service_names(svc::GeneralServiceItem()).front(), "Probleemoplosser");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmProblemSolver", "TfrmMain"}))
        << "the service runs before the window shows";
    EXPECT_EQ(f->cboServiceItems->Text(), "(Algemeen)");
    Close(f);
    // Puts the real form back, as the registration outlives this test and others in the same run
    // may need it.
    svc::RegisterProblemSolverForm();
}

} // namespace
