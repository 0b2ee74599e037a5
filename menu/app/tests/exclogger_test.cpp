// The exception logger on a scratch folder, in-process: the log's entries and notes as
// bytes, the cut of a long log, a read-only log, nested exceptions, and what each choice
// of the error dialog (a seam here) does to the application.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "desktop/finalize.hpp"
#include "desktop/quormessages.hpp"
#include "menu/exclogger.hpp"
#include "menu/formexception.hpp"
#include "menu/gamemenuutils.hpp"
#include "plat/gui.hpp"
#include "plat/gui_stdctrls.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;
namespace gui = plat::gui;
namespace fs = std::filesystem;

// Matches just the time line that opens an entry or a note, such as "20240131 09:05:07" and its
// line break; each test adds the lines that follow it.
const char* const kEntryShape = "\\d{8} \\d\\d:\\d\\d:\\d\\d\r\n";

// Runs the logger without any window: the message box and the error dialog are replaced by
// functions that record their text, so a test can read what the user would have seen and decide
// what the dialog answers.
class ExceptionLogger : public ::testing::Test {
protected:
    // The program path fixes the log's place: "menu" in the scratch folder gives "menu.log" beside
    // it, the file that log() names.
    void SetUp() override
    {
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        dsk::SetQuorMessageShower([this](const std::string&, const std::string& text, unsigned) {
            boxes.push_back(text);
            return 1;
        });
        // The text is recorded before "during" runs and the choice is returned after it, so
        // whatever "during" does happens while the logger still waits for the dialog's answer.
        SetExceptionDialog([this](const std::string&, const std::string& text, bool hideIgnore) {
            shown.push_back(text);
            EXPECT_FALSE(hideIgnore);
            if (during)
                during();
            return choice;
        });
    }
    // Finalizing comes first, while the replaced message box is still there to take a warning from
    // the end note. Both functions hold this fixture's pointer and must be taken out before it
    // goes.
    void TearDown() override
    {
        dsk::TFinalizationList::Finalize();
        SetExceptionDialog(nullptr);
        dsk::SetQuorMessageShower(nullptr);
        gui::FreeApplication();
    }
    fs::path log() const { return dir.path() / "menu.log"; }
    std::string log_text() const { return testsupport::read_text(log()); }
    // Goes through the application's own handler instead of calling the logger, so a test has to
    // install the logger first.
    static void raise(const std::string& text)
    {
        gui::Application().HandleException(std::make_exception_ptr(std::runtime_error(text)));
    }
    // The text goes into a regular expression unescaped; a message with characters such as "." or
    // "(" would need escaping by the caller.
    static std::string entry(const std::string& text)
    {
        return std::string(kEntryShape) + "An error occurred in TQuorExceptionLogger\\.HandleException:" + text +
               "\r\n\r\n";
    }

    // Destroyed only after TearDown, so the folder still exists when finalizing writes the end
    // note.
    testsupport::ScratchDir dir;
    std::vector<std::string> boxes, shown;
    TExceptionChoice choice = TExceptionChoice::Ignore;
    std::function<void()> during;
};

TEST_F(ExceptionLogger, NotesBracketTheRunAndEachEntryHasThreeLines)
{
    QuorMenuExcLogger::InstallLogger();
    EXPECT_EQ(QuorMenuExcLogger::GetLogFileName(), log().string());
    raise("boom");
    EXPECT_FALSE(gui::Application().Terminated());
    // Finalized by hand because the end note has to be in the file before it is read; TearDown
    // finalizes a second time, which must do no harm.
    dsk::TFinalizationList::Finalize();
    EXPECT_FALSE(QuorMenuExcLogger::IsLogging());
    const std::regex whole(std::string(kEntryShape) + "\\*\\* Exception logging started \\*\\* \r\n\r\n" +
                           entry("boom") + kEntryShape + "\\*\\*Destroy: Exception logging ended \\*\\* \r\n\r\n");
    // The whole file has to match, so one stray byte or a doubled note fails the test.
    EXPECT_TRUE(std::regex_match(log_text(), whole)) << log_text();
    EXPECT_EQ(shown, (std::vector<std::string>{"boom"}));
}

TEST_F(ExceptionLogger, ALongLogIsCutToItsLastTenThousandBytesFirst)
{
    std::string old;
    for (int i = 0; old.size() < 45000; ++i)
        old += "line " + std::to_string(i) + "\r\n";
    old.resize(45000);
    std::ofstream(log(), std::ios::binary) << old;
    QuorMenuExcLogger::InstallLogger();
    const std::string text = log_text();
    // Guards the substr(10000) below, which throws on a shorter text.
    ASSERT_GT(text.size(), 10000u);
    EXPECT_EQ(text.substr(0, 10000), old.substr(35000));
    EXPECT_TRUE(std::regex_match(
        text.substr(10000), std::regex(std::string(kEntryShape) + "\\*\\* Exception logging started \\*\\* \r\n\r\n")));
    // A log below the limit only grows.
    raise("next");
    // The log is now a little over 10000 bytes; a second cut would have pushed the old lines out
    // of this place.
    EXPECT_EQ(log_text().substr(0, 10000), old.substr(35000));
}

TEST_F(ExceptionLogger, AReadOnlyLogGivesTheWarningAndStaysAsItIs)
{
    std::ofstream(log(), std::ios::binary) << "kept\r\n";
    ASSERT_EQ(::chmod(log().c_str(), 0444), 0);
    QuorMenuExcLogger::InstallLogger();
    raise("boom");
    EXPECT_EQ(testsupport::read_text(log()), "kept\r\n");
    // Each failed write warns on its own, so installing the logger already gives one box before
    // the exception gives the other.
    ASSERT_EQ(boxes.size(), 2u); // the start note's and the entry's
    EXPECT_EQ(boxes[1],
              "Logfile \"" + log().string() + "\" is schrijfbeveiligd. De fout kan niet worden weggeschreven.");
    // The dialog shows all the same.
    EXPECT_EQ(shown.size(), 1u);
    ::chmod(log().c_str(), 0644);
}

TEST_F(ExceptionLogger, AnExceptionWhileTheDialogIsOpenIsDropped)
{
    QuorMenuExcLogger::InstallLogger();
    // Raises from inside the dialog's answer, as a timer could while the real dialog waits. If the
    // nested exception were shown too, this would call itself without end.
    during = [] { raise("from a timer"); };
    raise("first");
    EXPECT_EQ(shown, (std::vector<std::string>{"first"}));
    const std::string text = log_text();
    EXPECT_EQ(text.find("from a timer"), std::string::npos);
    EXPECT_NE(text.find("HandleException:first"), std::string::npos);
    // Afterwards the next one is handled again.
    during = nullptr;
    // Proves that the block on nested exceptions is lifted once the dialog has answered.
    raise("second");
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(ExceptionLogger, EachChoiceDoesItsPart)
{
    // "ends" is whether the application is terminated afterwards, "cannotStart" whether the
    // message about the service tool appears. The last case expects both: a tool that fails to
    // start does not keep the menu running.
    struct Case {
        const char* name;
        TExceptionChoice choice;
        bool ends;
        bool cannotStart;
    };
    // No service tool in the scratch product: its choice shows the cannot-start message.
    const Case cases[] = {{"ignore", TExceptionChoice::Ignore, false, false},
                          {"shut down", TExceptionChoice::Shutdown, true, false},
                          {"service tool missing", TExceptionChoice::Service, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        choice = c.choice;
        // Needed in every round, as the application that the logger was installed on is freed at
        // the end of the round before.
        QuorMenuExcLogger::InstallLogger();
        raise("boom");
        EXPECT_EQ(gui::Application().Terminated(), c.ends);
        ASSERT_EQ(boxes.size(), c.cannotStart ? 1u : 0u);
        if (c.cannotStart) {
            EXPECT_NE(boxes[0].find("heeft Quorvani Service niet kunnen opstarten."), std::string::npos) << boxes[0];
        }
        // Without a new application the termination from "shut down" would still be set in the
        // next round and hide a choice that fails to end it.
        gui::FreeApplication();
    }
}

TEST_F(ExceptionLogger, NoExceptionObjectGetsItsOwnText)
{
    QuorMenuExcLogger::InstallLogger();
    // Called directly with an empty exception pointer, which has no message to take a text from.
    TQuorExceptionLogger::HandleException(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{kNoExceptionText}));
}

} // namespace

namespace {

// The real error dialog, driven from the idle hook one step per pass.
class ErrorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameMenuUtils::SetProgram((dir.path() / "menu").string(), {});
        dsk::SetQuorMessageShower([](const std::string&, const std::string&, unsigned) { return 1; });
        // The dialog itself, also where the program would fall back to a message box.
        SetExceptionDialog(&RunExceptionDialog);
        // Gives the application a form of its own before the dialog opens above it.
        gui::Application().CreateForm<gui::TForm>();
        gui::Application().OnIdle = [this](bool&) {
            // Ending the application here lets a dialog that nobody answers return, so the test
            // fails instead of hanging.
            if (steps.empty()) {
                ADD_FAILURE() << "the dialog waits for a step that is not there";
                gui::Application().Terminate();
                return;
            }
            const auto step = steps.front();
            // Taken off before it runs, so an idle pass started from within the step goes on to
            // the next one and does not repeat it.
            steps.pop_front();
            step();
        };
    }
    void TearDown() override
    {
        // Steps left over mean that the dialog closed earlier than the test planned.
        EXPECT_TRUE(steps.empty());
        SetExceptionDialog(nullptr);
        dsk::TFinalizationList::Finalize();
        dsk::SetQuorMessageShower(nullptr);
        gui::FreeApplication();
    }
    // Null when the form that takes input is not the error dialog, which is why the steps check it
    // before use.
    static TfrmException2* dialog() { return dynamic_cast<TfrmException2*>(gui::Application().InputForm()); }
    static void key(int vk, bool down) { gui::Application().InjectKey(vk, down); }

    testsupport::ScratchDir dir;
    std::deque<std::function<void()>> steps;
};

TEST_F(ErrorDialog, DetailsShowTheTextWhichCtrlCCopiesAndTheChoiceIsCarriedOut)
{
    gui::Application().SetTitle("Velorne Racer");
    steps.push_back([] {
        TfrmException2* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Caption(), "Velorne Racer");
        EXPECT_EQ(d->lblError->Caption(),
                  "Velorne Racer has found an unexpected error.\r\nUse Quorvani Service to check if there is a "
                  "solution for this problem.\r\nIt is advisable to shut down Velorne Racer and start up "
                  "again.\r\n\r\nChoose from the following options.");
        EXPECT_TRUE(d->radioService->Checked());
        EXPECT_TRUE(d->radioIgnore->Visible());
        EXPECT_FALSE(d->memoMsg->Visible());
        EXPECT_FALSE(d->lblMessage->Visible());
        // Closed up, the form lacks the memo's height and a gap of 8; opening the details brings
        // it back to FullHeight.
        EXPECT_EQ(d->Height(), d->FullHeight() - d->memoMsg->Height() - 8);
        EXPECT_EQ(d->btnOk->Caption(), "OK");
        EXPECT_TRUE(d->btnOk->Default);
        // Ctrl+C before the details copies nothing.
        gui::SetClipboardText("");
        key(17, true);
        key('C', true);
        key('C', false);
        key(17, false);
    });
    steps.push_back([] {
        TfrmException2* d = dialog();
        ASSERT_NE(d, nullptr);
        // Looked at one pass after the keys were injected, so they have been dealt with by then.
        EXPECT_EQ(gui::ClipboardText(), "");
        gui::Application().ClickControl(d->btnDetails);
    });
    steps.push_back([] {
        TfrmException2* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->memoMsg->Visible());
        EXPECT_TRUE(d->lblMessage->Visible());
        EXPECT_EQ(d->lblMessage->Caption(), "Error! (Press Ctrl+C to copy the error message to the clipboard).");
        EXPECT_FALSE(d->btnDetails->Visible());
        EXPECT_EQ(d->Height(), d->FullHeight());
        key(17, true);
        key('C', true);
        key('C', false);
        key(17, false);
    });
    steps.push_back([] {
        TfrmException2* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(gui::ClipboardText(), "Unable to locate movie file x!");
        gui::Application().ClickControl(d->radioCloseApp);
    });
    steps.push_back([] { gui::Application().ClickControl(dialog()->btnOk); });
    // Returns only when the dialog has closed; the steps queued above run from its idle passes
    // meanwhile.
    ShowExceptionDialog("Velorne Racer", "Unable to locate movie file x!", false);
    EXPECT_TRUE(gui::Application().Terminated());
}

TEST_F(ErrorDialog, ClosingByTheFrameIgnoresAndHideIgnoreHidesTheChoice)
{
    steps.push_back([] {
        TfrmException2* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->radioIgnore->Visible());
        d->Close();
    });
    ShowExceptionDialog("T", "text", true);
    // The service choice is the one checked at the start and would have ended the application, so
    // this shows that closing by the frame does not carry out the checked choice.
    EXPECT_FALSE(gui::Application().Terminated());
}

} // namespace
