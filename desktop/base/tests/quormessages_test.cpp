/*
 * Checks the translation of message types, button sets and default buttons into Windows message
 * box flags, of the box's answer back into a result, and of exceptions into text for the user.
 * Recorder takes the place of the real box through SetQuorMessageShower, so tests can choose the
 * answer and inspect what would have been shown. Expected assertion failures go through
 * assertion_of, which turns them into plain strings to compare.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "desktop/exceptiontext.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorobj.hpp"
#include "plat/msgbox.hpp"

namespace {

using namespace dsk;

// Catches EAssertionFailed only; another exception escapes and fails the test. An operation that
// completes yields "no assertion", which matches none of the expected texts.
std::string assertion_of(const std::function<void()>& op)
{
    try {
        op();
    } catch (const EAssertionFailed& e) {
        return e.Message();
    }
    return "no assertion";
}

// Records every box and answers with a fixed result.
class Recorder {
public:
    explicit Recorder(int answer)
    {
        // The installed function holds a pointer to this recorder, so it must be removed before
        // the recorder dies.
        SetQuorMessageShower([this, answer](const std::string& c, const std::string& t, unsigned f) {
            boxes.push_back({c, t, f});
            return answer;
        });
    }
    // The shower and the title outlive a single test. Resetting them here, also when a test leaves
    // early, keeps later tests such as the headless one on the platform's own box.
    ~Recorder()
    {
        SetQuorMessageShower(nullptr);
        SetApplicationTitle("");
    }
    struct Box {
        std::string caption, text;
        unsigned flags;
    };
    std::vector<Box> boxes;
};

TEST(QuorMessages, IconAndButtonFlags)
{
    // The position is the message type. Types 3 and 5 share the warning icon, 48.
    const unsigned icons[] = {32, 0, 16, 48, 64, 48};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(QuorMsgToWindows(k), icons[k]) << k;
    // The button sets are not numbered as Windows numbers them: set 0 becomes 2 and set 3 becomes
    // 5.
    const unsigned sets[] = {2, 0, 1, 5, 4, 3};
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(QuorMsgBtnToWindows(b), sets[b]) << b;
    EXPECT_EQ(assertion_of([] { QuorMsgToWindows(6); }), "QuorMsgToWindows:  Unhandled case-part");
    EXPECT_EQ(assertion_of([] { QuorMsgBtnToWindows(6); }), "QuorMsgBtnToWindows:  Unhandled case-part");
}

TEST(QuorMessages, DefaultButtonOfEverySetAndDefault)
{
    // The flag for each (set, default), or -1 where the set has no such button.
    const int flag[6][8] = {
        {0, 0, 256, 512, -1, -1, -1, -1}, {0, -1, -1, -1, 0, -1, -1, -1},  {0, -1, -1, -1, 0, 256, -1, -1},
        {0, -1, 0, -1, -1, 256, -1, -1},  {0, -1, -1, -1, -1, -1, 0, 256}, {0, -1, -1, -1, -1, 512, 0, 256},
    };
    // The values 0, 256 and 512 select the first, second and third button. Row 5, column 5 holds
    // 512, so that default is the third button of its set; column 0, no default, gives 0 in all
    // rows.
    for (int set = 0; set < 6; ++set)
        for (int def = 0; def < 8; ++def) {
            if (flag[set][def] < 0)
                EXPECT_EQ(assertion_of([&] { QuorDefaultBtnToWindows(set, def); }),
                          "QuorDefaultBtnToWindows: Invalid default button")
                    << set << "/" << def;
            else
                EXPECT_EQ(QuorDefaultBtnToWindows(set, def), unsigned(flag[set][def])) << set << "/" << def;
        }
    // No default never fails, whatever the set; another default on an unknown set does.
    EXPECT_EQ(QuorDefaultBtnToWindows(9, qmdNone), 0u);
    EXPECT_EQ(assertion_of([] { QuorDefaultBtnToWindows(9, qmdOK); }), "QuorDefaultBtnToWindows:  Unhandled case-part");
}

TEST(QuorMessages, ResultsMapAndZeroRaisesTheDutchText)
{
    const std::pair<int, TQuorMsgResult> results[] = {{3, qmrAbort}, {2, qmrCancel}, {5, qmrIgnore}, {7, qmrNo},
                                                      {1, qmrOK},    {4, qmrRetry},  {6, qmrYes}};
    for (const auto& [code, r] : results)
        EXPECT_EQ(WindowsToQuorMsgResult(code), r) << code;
    EXPECT_EQ(assertion_of([] { WindowsToQuorMsgResult(8); }), "WindowsToQuorMsgResult:  Unhandled case-part");
    // An answer of 0 is how Windows reports that the box could not be shown. The error then
    // carries a Dutch text for the user and an English one as its message.
    Recorder failing(0);
    try {
        QuorMessageBox("x", qmtError, qmbOK, qmdNone);
        FAIL();
    } catch (const EQuorvani& e) {
        EXPECT_EQ(e.UserText(), "Niet genoeg geheugen om melding te tonen.");
        EXPECT_EQ(e.Message(), "WindowsToQuorMsgResult: Not enough memory to create message box.");
    }
}

TEST(QuorMessages, TheBoxCarriesTheTitleTheFlagsAndUtf8)
{
    Recorder rec(plat::IDCANCEL);
    SetApplicationTitle("Velorne Service");
    // The byte EB is the code page 1252 form of the last letter; the box must receive the same
    // letter as UTF-8.
    EXPECT_EQ(QuorMessageBox("Weet u het zeker? Zo\xEB", qmtConfirmation, qmbYesNoCancel, qmdCancel), qmrCancel);
    // Must be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].caption, "Velorne Service");
    EXPECT_EQ(rec.boxes[0].text, "Weet u het zeker? Zo\u00EB");
    EXPECT_EQ(rec.boxes[0].flags,
              plat::MB_ICONQUESTION | plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3 | plat::MB_SETFOREGROUND);
    QuorShowAlert("Geen mailserver", qmdNone);
    EXPECT_EQ(rec.boxes[1].flags, plat::MB_ICONWARNING | plat::MB_OK | plat::MB_SETFOREGROUND);
    // An invalid default fails before any box is shown.
    EXPECT_EQ(assertion_of([] { QuorMessageBox("x", qmtInformation, qmbOK, qmdCancel); }),
              "QuorDefaultBtnToWindows: Invalid default button");
    // Still the two boxes from before, which shows that the flags are worked out ahead of the call
    // to the shower.
    EXPECT_EQ(rec.boxes.size(), 2u);
}

TEST(QuorMessages, HeadlessPlatformBoxAnswersTheDefaultButton)
{
    // Without a shower the platform's box runs; headless it answers the default button.
    EXPECT_EQ(QuorMessageBox("x", qmtCustom, qmbYesNo, qmdNo), qmrNo);
    // With no default given the flag is 0, so the first button of the set, Retry, is the answer.
    EXPECT_EQ(QuorMessageBox("x", qmtCustom, qmbRetryCancel, qmdNone), qmrRetry);
}

TEST(TranslateQuorException, UserTextMessageOrTheUnknownText)
{
    EXPECT_EQ(TranslateQuorException(nullptr), "Onherkenbare exceptie");
    // The user text wins over the technical text "tech"; the exceptions below have no separate
    // user text and give their message.
    EXPECT_EQ(TranslateQuorException(std::make_exception_ptr(EQuorvani("TA", "B", "tech", "gebruiker"))), "gebruiker");
    EXPECT_EQ(TranslateQuorException(std::make_exception_ptr(EConvertError("plain"))), "plain");
    EXPECT_EQ(TranslateQuorException(std::make_exception_ptr(std::runtime_error("std"))), "std");
    // A thrown int carries no text at all. It gets the unknown text behind a prefix, unlike the
    // null pointer above.
    EXPECT_EQ(TranslateQuorException(std::make_exception_ptr(42)), "TranslateQuorException: : Onherkenbare exceptie");
}

} // namespace
