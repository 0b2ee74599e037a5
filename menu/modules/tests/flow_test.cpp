// The screen flows: the flow matrix on small menu INI files and on the generated one,
// with test screens registered by class name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "menu/flowmatrix.hpp"
#include "plat/crt.hpp"
#include "plat/gui.hpp"
#include "plat/profile.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace fs = std::filesystem;

using menutest::raised_error;

// Class names in the order the screens were shown. The list is global because the screens are
// created inside the application from registered factories, so each test has to start with it
// cleared.
std::vector<std::string> g_shown;

// A flow screen that records its class name when it is shown.
class TestScreen : public plat::gui::TForm, public TWizardScreen {
public:
    // The name comes from the registration and not from the INI text: an entry written as "tfrmb"
    // is still recorded as "TFrmB".
    TestScreen(plat::gui::TComponent* owner, std::string name) : TForm(owner), m_name(std::move(name)) {}
    void ShowWizard() override { g_shown.push_back(m_name); }

private:
    std::string m_name;
};

// Sets up the form registry for each test and gives it a matrix and a scratch folder of its own. A
// test writes an INI file, passes it to Init and moves through the flows; the screens that result
// leave their names in g_shown. TearDown frees the application before the members, the matrix
// among them, are destroyed.
class Flows : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_shown.clear();
        // The factory copies the pointer, which refers to a string literal, so it stays valid
        // after the loop and after SetUp.
        for (const char* name : {"TFrmA", "TFrmB", "TFrmC", "TFrmD"})
            plat::gui::Application().RegisterFormClass(
                name, [name](plat::gui::TComponent* owner) { return new TestScreen(owner, name); });
        // A form that does not implement TWizardScreen, for the case where a flow names a class
        // that can be created but not shown as a flow screen.
        plat::gui::Application().RegisterFormClass(
            "TFrmPlain", [](plat::gui::TComponent* owner) { return new plat::gui::TForm(owner); });
    }
    void TearDown() override { plat::gui::FreeApplication(); }

    // [FS_Definition] with `count` flows; flow k lists A, B, C, D (flow 1 only B, D;
    // flow 2 none).
    std::string write_ini(int count, const std::string& extra = {})
    {
        std::string s = "[FS_Definition]\r\n";
        for (int k = 0; k < count; ++k)
            s += std::to_string(k) + "=Flow" + std::to_string(k) + "\r\n";
        // Goes in before the first flow section, so bare key lines passed here land in
        // [FS_Definition].
        s += extra;
        for (int k = 0; k < count; ++k) {
            // Flow 2 gets this header and no keys, which makes it a flow that exists but has no
            // screens.
            s += "[Flow" + std::to_string(k) + "]\r\n";
            if (k == 1)
                s += "0=TFrmB\r\n1=TFrmD\r\n";
            else if (k != 2)
                s += "0=TFrmA\r\n1=tfrmb\r\n2=TFrmC\r\n3=TFrmD\r\n";
        }
        // The path is the same on each call, so a test can also build it from dir itself, as the
        // test of the first gap does.
        const std::string file = (dir.path() / "menu.ini").string();
        testsupport::write_text(file, s);
        return file;
    }

    testsupport::ScratchDir dir;
    TFlowMatrix m;
};

TEST_F(Flows, ExactlyNineteenFlowsUpToTheFirstGap)
{
    EXPECT_EQ(raised_error([&] { m.Init(write_ini(18)); }), "[TFlowMatrix.Init] Not all states found, only 18 of 19");
    // Too many flows fail with the same text as too few, so the message reads "only 20 of 19".
    EXPECT_EQ(raised_error([&] { m.Init(write_ini(20)); }), "[TFlowMatrix.Init] Not all states found, only 20 of 19");
    // Key 5 empty: five flows, whatever follows.
    write_ini(19);
    plat::write_private_profile_string("FS_Definition", "5", "", (dir.path() / "menu.ini").c_str());
    EXPECT_EQ(raised_error([&] { m.Init((dir.path() / "menu.ini").string()); }),
              "[TFlowMatrix.Init] Not all states found, only 5 of 19");

    // Moves away from the start first, so that the two checks after Init show that it resets the
    // position to FS_DEFAULT, index 0.
    m.SetFlowAndIndex(FS_ADWIN, 3);
    m.Init(write_ini(19));
    EXPECT_EQ(m.GetState(), FS_DEFAULT);
    EXPECT_EQ(m.GetIndex(), 0);
    // The number in [FS_Definition] is the numeric value of the state: FS_QRSTANDARD is 1 and gets
    // Flow1 with two screens, FS_QRDUEL is 2 and gets the empty Flow2.
    EXPECT_EQ(m.GetFlow(FS_QRSTANDARD).Name(), "Flow1");
    EXPECT_EQ(m.GetFlow(FS_QRSTANDARD).GetCount(), 2);
    EXPECT_EQ(m.GetFlow(FS_QRDUEL).GetCount(), 0);
    // The name comes back as spelled in the file, while the search below ignores case. An unknown
    // name gives -1 there and does not raise.
    EXPECT_EQ(m.GetFlow(FS_ADESC).GetNameWizard(1), "tfrmb");
    EXPECT_EQ(m.GetFlow(FS_ADESC).FindIndexWizard("TFRMB"), 1);
    EXPECT_EQ(m.GetFlow(FS_ADESC).FindIndexWizard("TFrmRace"), -1);
    // The flow has four screens, so positions 0 to 3 are valid and 4 is the first one past the
    // end.
    EXPECT_EQ(raised_error([&] { m.GetFlow(FS_ADESC).GetNameWizard(4); }),
              "[TFlow.GetNameWizard] Illegal position 4 given!");
    EXPECT_EQ(raised_error([&] { m.GetFlow(FS_ADESC).GetNameWizard(-1); }),
              "[TFlow.GetNameWizard] Illegal position -1 given!");
    // States run from 0 to 18, so 19 is the first value without a flow.
    EXPECT_EQ(raised_error([&] { m.GetFlow(static_cast<TFlowState>(19)); }),
              "[TFlowMatrix.GetFlow], FList is not complete!");
    EXPECT_EQ(TFlowMatrix::GetStateName(FS_DEFAULT), "FS_DEFAULT");
    EXPECT_EQ(TFlowMatrix::GetStateName(FS_ADESC), "FS_ADESC");
    // A file without flows leaves the flows read before; a fresh matrix has none.
    m.Init((dir.path() / "none.ini").string());
    EXPECT_EQ(m.GetFlow(FS_ADESC).GetCount(), 4);
    TFlowMatrix fresh;
    EXPECT_EQ(raised_error([&] { fresh.Init((dir.path() / "none.ini").string()); }),
              "[TFlowMatrix.Init] Not all states found, only 0 of 19");
}

// Walks through flow 0, which holds A, B, C, D at indexes 0 to 3, and compares the recorded
// screens at the end. The two moves that raise must add no entry to that list.
TEST_F(Flows, MovingThroughAFlowShowsEachScreenByItsClassName)
{
    m.Init(write_ini(19));
    m.ShowWizard();
    m.ShowNextWizard();
    m.ShowNextWizard();
    m.ShowPreviousWizard();
    // The index is 1 here. The jump is cut off at the last screen, index 3, and does not raise,
    // unlike ShowNextWizard at the end of a flow.
    m.SkipWizards(1000);
    EXPECT_TRUE(m.IsLastWizard());
    EXPECT_EQ(raised_error([&] { m.ShowNextWizard(); }), "[TFlowMatrix.ShowNextWizard] There are no next states!");
    m.SkipWizards(-1000);
    EXPECT_TRUE(m.IsFirstWizard());
    EXPECT_EQ(raised_error([&] { m.ShowPreviousWizard(); }),
              "[TFlowMatrix.ShowPreviousWizard] There are no previous states!");
    m.SkipWizards(2);
    // The indexes behind this list are 0, 1, 2, 1, then 3 after the skip by 1000, 0 after the skip
    // by -1000 and 2 after the skip by 2.
    EXPECT_EQ(g_shown, (std::vector<std::string>{"TFrmA", "TFrmB", "TFrmC", "TFrmB", "TFrmD", "TFrmA", "TFrmC"}));
    EXPECT_EQ(m.GetIndex(), 2);

    // An empty flow can be selected with index 0. The error comes later: SkipWizards has its own
    // message, while ShowWizard fails when it looks up the name at position 0.
    m.SetFlowAndIndex(FS_QRDUEL, 0);
    EXPECT_EQ(raised_error([&] { m.SkipWizards(1); }), "[TFlowMatrix.SkipWizards] There are no wizards to skip!");
    EXPECT_EQ(raised_error([&] { m.ShowWizard(); }), "[TFlow.GetNameWizard] Illegal position 0 given!");
}

TEST_F(Flows, ChangeFlowKeepsTheScreenOrFailsWithoutMoving)
{
    m.Init(write_ini(19));
    m.SetFlowAndWizard(FS_CHSTANDARD, "TFrmD");
    EXPECT_EQ(m.GetIndex(), 3);
    // ChangeFlow carries over the class name, not the index: TFrmD is at 3 in the full flow, at 1
    // in Flow1, and at 3 again after the next change.
    m.ChangeFlow(FS_QRSTANDARD);
    EXPECT_EQ(m.GetState(), FS_QRSTANDARD);
    EXPECT_EQ(m.GetIndex(), 1);
    m.ChangeFlow(FS_CHNEW);
    EXPECT_EQ(m.GetIndex(), 3);

    m.SetFlowAndWizard(FS_CHSTANDARD, "TFrmC");
    // Flow1 holds just B and D, so TFrmC is not found. State and index must still be the old ones
    // afterwards, which means the look-up has to succeed before either is changed.
    EXPECT_EQ(raised_error([&] { m.ChangeFlow(FS_QRSTANDARD); }),
              "[TFlow.GetIndexWizard] Could not find wizard [TFrmC]!");
    EXPECT_EQ(m.GetState(), FS_CHSTANDARD);
    EXPECT_EQ(m.GetIndex(), 2);
    EXPECT_EQ(raised_error([&] { m.SetFlowAndWizard(FS_QRDUEL, "TFrmA"); }),
              "[TFlow.GetIndexWizard] Could not find wizard [TFrmA]!");
}

// Follows a screen from its creation by class name to its removal. Release is in two steps: the
// matrix lets go of the form and marks it released, and the form leaves the application's list
// when messages are processed.
TEST_F(Flows, ScreensComeFromTheRegistryAndAreReleasedOnce)
{
    const std::string file = write_ini(19);
    // Both entries are changed before Init reads the file. Entry 0 is still TFrmA, which the first
    // half of the test shows.
    plat::write_private_profile_string("Flow0", "1", "TFrmMissing", file.c_str());
    plat::write_private_profile_string("Flow0", "2", "TFrmPlain", file.c_str());
    m.Init(file);
    m.ShowWizard();
    auto& app = plat::gui::Application();
    plat::gui::TCustomForm* shown = m.ShownWizard();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(app.Forms().size(), 1u);
    m.ReleaseWizard();
    EXPECT_EQ(m.ShownWizard(), nullptr);
    // The pointer may still be read here because the form is not destroyed until ProcessMessages
    // runs.
    EXPECT_TRUE(shown->Released());
    app.ProcessMessages();
    EXPECT_TRUE(app.Forms().empty());
    m.ReleaseWizard(); // nothing shown: nothing to do

    // A screen that released itself and is gone already.
    m.ShowWizard();
    // The screen is released without going through the matrix, which must not touch the destroyed
    // form in the ReleaseWizard call that follows.
    m.ShownWizard()->Release();
    app.ProcessMessages();
    m.ReleaseWizard();

    m.SetIndex(1);
    EXPECT_EQ(raised_error([&] { m.ShowWizard(); }), "Class TFrmMissing not found");
    m.SetIndex(2);
    EXPECT_EQ(raised_error([&] { m.ShowWizard(); }), "[TFlowMatrix.ShowWizard] TFrmPlain is no wizard screen!");
    // The rejected TFrmPlain must not stay behind as a form that nobody shows or releases.
    app.ProcessMessages();
    EXPECT_TRUE(app.Forms().empty());
}

// What the screens rely on in the generated flows.
TEST_F(Flows, TheGeneratedFlowsHoldWhatTheScreensRelyOn)
{
    m.Init((testsupport::product_dir() / "Menu" / "menu.ini").string());
    const std::vector<std::string> quick = {"TFrmMainWindow",    "TFrmQRSelectType", "TFrmQRSelectDifficulty",
                                            "TFrmQRSelectTrack", "TFrmQRSelectCar",  "TFrmRace"};
    // Collects the class names of a flow in order, spelled as in the file, so the comparisons
    // below are case-sensitive. It reads m, which therefore has to be initialised first.
    auto list = [&](TFlowState s) {
        std::vector<std::string> out;
        for (int i = 0; i < m.GetFlow(s).GetCount(); ++i)
            out.push_back(m.GetFlow(s).GetNameWizard(i));
        return out;
    };
    for (int s = 0; s < FlowStateCount; ++s) {
        const auto state = static_cast<TFlowState>(s);
        SCOPED_TRACE(TFlowMatrix::GetStateName(state));
        // Flows are found by number, so a flow listed at the wrong number in the file shows up
        // here as a name that differs from its state.
        EXPECT_EQ(m.GetFlow(state).Name(), TFlowMatrix::GetStateName(state));
        // Every flow leads to a race, as its last screen.
        EXPECT_EQ(list(state).back(), "TFrmRace");
        EXPECT_EQ(m.GetFlow(state).FindIndexWizard("TFrmRace"), m.GetFlow(state).GetCount() - 1);
    }
    EXPECT_EQ(list(FS_DEFAULT), quick);
    EXPECT_EQ(list(FS_QRSTANDARD), quick);
    // The duel flow differs from the quick race in one place: at index 2 the opponent is chosen
    // instead of the difficulty.
    std::vector<std::string> duel = quick;
    duel[2] = "TFrmQRSelectOpponent";
    EXPECT_EQ(list(FS_QRDUEL), duel);
    EXPECT_EQ(list(FS_FIRSTTIME).front(), "TFrmPlayMovie");
    // The flows the game-type choice switches to hold the main window and their type
    // screen; the type screens of the quick race and the championship stand in both of
    // their flows.
    for (TFlowState s : {FS_QRSTANDARD, FS_QRDUEL, FS_CHNEW, FS_CHSTANDARD, FS_ADNEW, FS_ADSTANDARD})
        EXPECT_GE(m.GetFlow(s).FindIndexWizard("TFrmMainWindow"), 0) << TFlowMatrix::GetStateName(s);
    // Having the type screen at the same index in both flows means that a switch between them on
    // this screen leaves the index at 1.
    for (TFlowState s : {FS_QRSTANDARD, FS_QRDUEL})
        EXPECT_EQ(m.GetFlow(s).GetIndexWizard("TFrmQRSelectType"), 1);
    // The position is left open here, since ChangeFlow finds the screen by name and needs it just
    // to be present.
    for (TFlowState s : {FS_CHNEW, FS_CHSTANDARD})
        EXPECT_GE(m.GetFlow(s).FindIndexWizard("TFrmCHSelectType"), 0);
    // Result flows start with their result screens; the win flows book the last stage on
    // the ranking screen before the win screen.
    const std::pair<TFlowState, const char*> results[] = {
        {FS_QRWIN, "TFrmQRResultWin"},
        {FS_QRLOOSE, "TFrmQRResultLoose"},
        {FS_CHDISQUALIFIED, "TFrmCHResultDisqualified"},
        {FS_CHQUALIFIED, "TFrmCHResultQualified"},
        {FS_CHWIN, "TFrmCHResultQualified"},
        {FS_ADDISQUALIFIED, "TFrmADResultDisqualified"},
        {FS_ADQUALIFIED, "TFrmADResultQualified"},
        {FS_ADWIN, "TFrmADResultQualified"},
    };
    for (const auto& [s, first] : results)
        EXPECT_EQ(list(s).front(), first) << TFlowMatrix::GetStateName(s);
    for (const auto& [s, ranking, win] : {std::tuple{FS_CHWIN, "TFrmCHResultRanking", "TFrmCHResultWin"},
                                          std::tuple{FS_ADWIN, "TFrmADResultRanking", "TFrmADResultWin"}}) {
        // GetIndexWizard raises for a missing screen. FindIndexWizard would return -1 for a
        // missing ranking screen, and -1 would pass as lying before the win screen.
        EXPECT_LT(m.GetFlow(s).GetIndexWizard(ranking), m.GetFlow(s).GetIndexWizard(win));
        // The end flow is switched to on the ranking screen.
        const TFlowState qualified = s == FS_CHWIN ? FS_CHQUALIFIED : FS_ADQUALIFIED;
        // ChangeFlow needs the current screen in the target flow, so the ranking screen has to
        // stand in the qualified flow as well as in the win flow checked above.
        EXPECT_GE(m.GetFlow(qualified).FindIndexWizard(ranking), 0);
    }
    // The movie screen stands only where it has something to play.
    const std::set<TFlowState> movies = {FS_FIRSTTIME, FS_CHNEW, FS_ADNEW, FS_CHWIN, FS_ADWIN};
    // Checks both directions: a state in the set must have the movie screen, and a state outside
    // it must not.
    for (int s = 0; s < FlowStateCount; ++s)
        EXPECT_EQ(m.GetFlow(static_cast<TFlowState>(s)).FindIndexWizard("TFrmPlayMovie") >= 0,
                  movies.count(static_cast<TFlowState>(s)) == 1)
            << s;
}

} // namespace
