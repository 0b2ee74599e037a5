/*
 * Tests the string, formatting, message box, exception text and sorted list helpers. Refused calls
 * go through raised_assertion, which hands back the assertion's message as text, or "<nothing
 * raised>" when the call went through. The message box test puts a fake shower and title source in
 * place of the real ones and takes them out again at its end. The list tests share an Item with an
 * int key, a callback that counts its calls, and keys(), which copies the keys out so that the
 * order can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "desktop/quorobj.hpp"
#include "menu/format.hpp"
#include "menu/gamemenuexception.hpp"
#include "menu/quormessages.hpp"
#include "menu/quorstring.hpp"
#include "menu/sortedlist.hpp"
#include "plat/msgbox.hpp"
#include "plat/rand.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using menutest::raised_assertion;

using dsk::EAssertionFailed;

TEST(QuorString, PositionsReplacementsAndRightParts)
{
    // Positions count from 1 and 0 means not found, so the second b of "abcabc" is at 5 although
    // the search starts at 3.
    EXPECT_EQ(menu::PosFrom("b", "abcabc", 1), 2);
    EXPECT_EQ(menu::PosFrom("b", "abcabc", 3), 5);
    EXPECT_EQ(menu::PosFrom("b", "abcabc", 6), 0);
    // A start beyond the end of the text is just "not found"; a start below 1 is an error.
    EXPECT_EQ(menu::PosFrom("x", "abc", 9), 0);
    EXPECT_EQ(raised_assertion([] { menu::PosFrom("a", "a", 0); }), "aStartPos must be > 0");

    // The first three rows search for a backslash followed by the letter n, two characters, and
    // put a real line break in their place. An empty search text leaves the input as it is.
    const struct {
        const char *text, *oldText, *newText, *result;
    } cases[] = {
        {"a\\nb", "\\n", "\r\n", "a\r\nb"},
        {"\\n\\n", "\\n", "\r\n", "\r\n\r\n"},
        {"x\\n\\ny", "\\n", "\r\n", "x\r\n\r\ny"},
        {"aaa", "a", "aa", "aaaaaa"}, // inserted text is not searched again
        {"abc", "", "x", "abc"},
        {"abc", "b", "", "ac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menu::ReplaceAll(c.text, c.oldText, c.newText), c.result) << c.text;

    EXPECT_EQ(menu::RightStr("abcdef", 2), "ef");
    // Asking for more characters than there are gives the whole text.
    EXPECT_EQ(menu::RightStr("abc", 10), "abc");
    EXPECT_EQ(menu::RightStr("abc", 0), "");
    EXPECT_EQ(raised_assertion([] { menu::RightStr("abc", -1); }), "RightStr: aLength must be >= 0");
}

TEST(Format, FillsPlaceholdersAndRefusesMissingOrWrongArguments)
{
    using menu::Format;
    EXPECT_EQ(Format("Delete %s from %s?", {"Ann", "the list"}), "Delete Ann from the list?");
    // The precision of %d is a minimum number of digits, filled up with zeros: 5 becomes 05, while
    // 123 keeps its three digits.
    EXPECT_EQ(Format("%.2d:%.2d", {5, 123}), "05:123");
    // A width pads on the left and a minus sign moves the padding to the right; %% uses up no
    // argument.
    EXPECT_EQ(Format("%d%% %5s|%-4d|", {50, "ab", 7}), "50%    ab|7   |");
    // A number before the colon picks the argument, counted from 0.
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    // Hexadecimal comes out in capitals, and %n groups the thousands and adds two decimals.
    EXPECT_EQ(Format("%x %.3f %n", {255, 1.5, 1234567.0}), "FF 1.500 1,234,567.00");
    // The star takes the width, 4, from the arguments, ahead of the value 7.
    EXPECT_EQ(Format("%*d", {4, 7}), "   7");
    EXPECT_EQ(Format("no placeholders", {}), "no placeholders");

    // The message counts placeholders from 1, so the missing second argument is reported as
    // placeholder 2.
    EXPECT_EQ(raised_assertion([] { Format("Delete %s from %s?", {"Ann"}); }),
              "Format: placeholder 2 of \"Delete %s from %s?\" has no fitting argument");
    // With no arguments each of these has to fail: the first three lack a value, %q is an unknown
    // type, and the last two break off before a type letter.
    const std::vector<std::string> bad = {"%d", "%s", "%f", "%q", "%", "%5"};
    for (const auto& f : bad)
        EXPECT_NE(raised_assertion([&] { Format(f, {}); }), "<nothing raised>") << f;
    // Types are not converted: a text does not fit %d, and the integer 3 fits neither %s nor %f.
    EXPECT_NE(raised_assertion([] { Format("%d", {"text"}); }), "<nothing raised>");
    EXPECT_NE(raised_assertion([] { Format("%s", {3}); }), "<nothing raised>");
    EXPECT_NE(raised_assertion([] { Format("%f", {3}); }), "<nothing raised>");
}

TEST(QuorMessages, CodesMapToTheSystemsFlagsAndBack)
{
    using namespace menu;
    // The index is the kind code. Kinds 3 and 5 share the warning icon, and kind 1 has no icon,
    // hence the 0.
    const unsigned icons[] = {plat::MB_ICONQUESTION,    0,
                              plat::MB_ICONERROR,       plat::MB_ICONWARNING,
                              plat::MB_ICONINFORMATION, plat::MB_ICONWARNING};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(QuorMsgToWindows(k), icons[k]);
    EXPECT_EQ(raised_assertion([] { QuorMsgToWindows(6); }), "QuorMsgToWindows:  Unhandled case-part");
    // The index is the button set code, the same numbering as the rows of the table of defaults
    // below.
    const unsigned sets[] = {plat::MB_ABORTRETRYIGNORE, plat::MB_OK,    plat::MB_OKCANCEL,
                             plat::MB_RETRYCANCEL,      plat::MB_YESNO, plat::MB_YESNOCANCEL};
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(QuorMsgBtnToWindows(b), sets[b]);
    EXPECT_EQ(raised_assertion([] { QuorMsgBtnToWindows(-1); }), "QuorMsgBtnToWindows:  Unhandled case-part");

    // Every (set, default) pair: the button it selects, or the invalid-default assertion.
    const int allowed[6][8] = {
        // default: 0  1  2  3  4  5  6  7   (0 = no flag, n = button n, -1 = refused)
        {0, 1, 2, 3, -1, -1, -1, -1},  {0, -1, -1, -1, 1, -1, -1, -1}, {0, -1, -1, -1, 1, 2, -1, -1},
        {0, -1, 1, -1, -1, 2, -1, -1}, {0, -1, -1, -1, -1, -1, 1, 2},  {0, -1, -1, -1, -1, 3, 1, 2},
    };
    // Indexed by the button number from the table. For set 5 with default 7 the table holds 2, so
    // MB_DEFBUTTON2 is expected.
    const unsigned button_flag[] = {0, plat::MB_DEFBUTTON1, plat::MB_DEFBUTTON2, plat::MB_DEFBUTTON3};
    for (int set = 0; set < 6; ++set)
        for (int def = 0; def < 8; ++def) {
            if (allowed[set][def] < 0)
                EXPECT_EQ(raised_assertion([&] { QuorDefaultBtnToWindows(set, def); }),
                          "QuorDefaultBtnToWindows: Invalid default button")
                    << set << "/" << def;
            else
                EXPECT_EQ(QuorDefaultBtnToWindows(set, def), button_flag[allowed[set][def]]) << set << "/" << def;
        }
    // An unknown set is reported as such, not as an invalid default.
    EXPECT_EQ(raised_assertion([] { QuorDefaultBtnToWindows(6, 1); }), "QuorDefaultBtnToWindows:  Unhandled case-part");

    const std::pair<int, TQuorMsgResult> results[] = {
        {plat::IDOK, qmrOK},         {plat::IDCANCEL, qmrCancel}, {plat::IDABORT, qmrAbort}, {plat::IDRETRY, qmrRetry},
        {plat::IDIGNORE, qmrIgnore}, {plat::IDYES, qmrYes},       {plat::IDNO, qmrNo}};
    for (const auto& [id, r] : results)
        EXPECT_EQ(WindowsToQuorMsgResult(id), r);
    EXPECT_EQ(raised_assertion([] { WindowsToQuorMsgResult(99); }), "WindowsToQuorMsgResult:  Unhandled case-part");
    try {
        // A result of 0 means that the box could not be shown. It raises an exception with two
        // texts, a technical one in what() and one for the user in UserText().
        WindowsToQuorMsgResult(0);
        FAIL();
    } catch (const dsk::EQuorvani& e) {
        EXPECT_STREQ(e.what(), "WindowsToQuorMsgResult: Not enough memory to create message box.");
        EXPECT_EQ(e.UserText(), "Niet genoeg geheugen om melding te tonen.");
    }
}

TEST(QuorMessages, BoxCarriesTheTitleAndCombinedFlags)
{
    std::string caption, text;
    unsigned flags = 0;
    menu::SetQuorMessageTitleSource([] { return std::string("Velorne Racer"); });
    // The fake shower records what it is given and answers as if No had been clicked, so the
    // mapping of the result is tested along the way.
    menu::SetQuorMessageShower([&](const std::string& c, const std::string& t, unsigned f) {
        caption = c;
        text = t;
        flags = f;
        return int(plat::IDNO);
    });
    // Kind 0 is the question icon, set 5 is Yes, No and Cancel, and default 7 selects the second
    // button.
    EXPECT_EQ(menu::QuorMessageBox("Sure?", 0, 5, 7), menu::qmrNo);
    EXPECT_EQ(caption, "Velorne Racer");
    EXPECT_EQ(text, "Sure?");
    // The mask keeps the low 16 bits, where the icon, button and default flags are, so higher
    // flags do not matter here.
    EXPECT_EQ(flags & 0xFFFF, plat::MB_ICONQUESTION | plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON2);
    menu::QuorAlert("a", 4);
    EXPECT_EQ(flags & 0xFFFF, plat::MB_ICONWARNING | plat::MB_OK | plat::MB_DEFBUTTON1);
    // The shower refers to local variables of this test, so it must be removed before they go out
    // of scope. The title source would otherwise stay set for later tests.
    menu::SetQuorMessageShower(nullptr);
    menu::SetQuorMessageTitleSource(nullptr);
}

TEST(GameMenuException, TextsShownForExceptions)
{
    // A null pointer gives the general text without a function name; a thrown value of an unknown
    // type, such as the 42 below, gets the function's name in front.
    EXPECT_EQ(menu::TranslateMenuException(nullptr), "Onherkenbare exceptie");
    EXPECT_EQ(menu::TranslateQuorException(nullptr), "Onherkenbare exceptie");
    // The user text wins over the technical one; a standard exception has just its what() to show.
    EXPECT_EQ(menu::TranslateMenuException(std::make_exception_ptr(dsk::EQuorvani("TA", "B", "tech", "user"))), "user");
    EXPECT_EQ(menu::TranslateMenuException(std::make_exception_ptr(std::runtime_error("plain"))), "plain");
    EXPECT_EQ(menu::TranslateMenuException(std::make_exception_ptr(42)),
              "TranslateMenuException: : Onherkenbare exceptie");
    EXPECT_EQ(menu::TranslateQuorException(std::make_exception_ptr(42)),
              "TranslateQuorException: : Onherkenbare exceptie");
}

// Sorted list -----------------------------------------------------------------------

struct Item : dsk::TQuorObject {
    explicit Item(int k) : key(k) {}
    int key;
};

// Counts the callback's calls, so that a test can tell whether a sort took place.
int g_compares = 0;
// Answers in the list's own code: 0 when a comes before b, 1 when they are equal, 2 when a comes
// after b. The casts need lists that hold nothing but Items.
int compare(dsk::TObject* a, dsk::TObject* b)
{
    ++g_compares;
    const int x = static_cast<Item*>(a)->key, y = static_cast<Item*>(b)->key;
    return x < y ? 0 : x == y ? 1 : 2;
}

std::vector<int> keys(const menu::TSortedObjectList& l)
{
    std::vector<int> k;
    for (int i = 0; i < l.GetCount(); ++i)
        k.push_back(static_cast<Item*>(l.Get(i))->key);
    return k;
}

TEST(SortedObjectList, KeepsOrderBothWaysAndFindsItems)
{
    menu::TSortedObjectList list(false);
    // A fixed seed makes the run repeatable. 200 items over 50 possible keys are sure to contain
    // duplicates.
    plat::crt_srand(7);
    for (int i = 0; i < 200; ++i)
        list.Add(new Item(plat::crt_rand() % 50));
    // The items so far were appended unsorted; setting the callback sorts them.
    list.SetOnCompare(compare);
    auto k = keys(list);
    EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
    list.SetDescending(true);
    k = keys(list);
    // Read from the back, a descending list has to be ascending.
    EXPECT_TRUE(std::is_sorted(k.rbegin(), k.rend()));
    auto* probe = new Item(25);
    const int at = list.Add(probe);
    EXPECT_EQ(static_cast<Item*>(list.Get(at))->key, 25);
    k = keys(list);
    EXPECT_TRUE(std::is_sorted(k.rbegin(), k.rend()));
    bool found = false;
    list.SearchIndex(probe, found);
    EXPECT_TRUE(found);
    // The random keys stay below 50, so 1000 cannot be in the list.
    Item absent(1000);
    EXPECT_EQ(list.IndexOf(&absent), -1);
    // The same flag again does not sort.
    g_compares = 0;
    list.SetDescending(true);
    EXPECT_EQ(g_compares, 0);
    // ReSort sorts even though neither the callback nor the direction changed.
    list.ReSort();
    EXPECT_GT(g_compares, 0);
}

TEST(SortedObjectList, EqualItemLandsNextToItsTwin)
{
    menu::TSortedObjectList list(false);
    list.SetOnCompare(compare);
    for (int k : {10, 20, 30})
        list.Add(new Item(k));
    auto* twin = new Item(20);
    // The search probes the middle index 1 first, meets the listed 20 there and returns that index
    // as the place to insert.
    const int at = list.Add(twin);
    EXPECT_EQ(at, 1); // in front of the listed 20
    EXPECT_EQ(keys(list), (std::vector<int>{10, 20, 20, 30}));
    bool found = false;
    list.SearchIndex(twin, found);
    EXPECT_TRUE(found);
    menu::TSortedObjectList empty(true);
    empty.SetOnCompare(compare);
    // found is still true from the search before, so this also shows that SearchIndex resets it on
    // an empty list.
    EXPECT_EQ(empty.SearchIndex(twin, found), 0);
    EXPECT_FALSE(found);
    Item big(99);
    // 99 is above every key: the probes at 1, 2 and 3 all move right, which gives 3 + 1, the end
    // of the list.
    EXPECT_EQ(list.SearchIndex(&big, found), 4);
}

TEST(SortedObjectList, OperationsThatBreakTheOrderAreRefused)
{
    menu::TSortedObjectList list(true);
    Item a(1), b(2);
    list.Add(&a);
    list.Add(&b);
    bool found = false;
    EXPECT_EQ(raised_assertion([&] { list.SearchIndex(&a, found); }),
              "TSortedObjectList.SearchIndex No OnCompare event assigned");
    EXPECT_EQ(raised_assertion([&] { list.ReSort(); }),
              "TSortedObjectList.ReSort Method not available when list is not sorted");
    list.Exchange(0, 1); // unsorted: allowed
    EXPECT_EQ(list.IndexOf(&a), 1);
    list.SetOnCompare(compare);
    // Setting the callback sorted the list again and undid the exchange, so a is back at index 0.
    EXPECT_EQ(list.IndexOf(&a), 0);
    EXPECT_EQ(raised_assertion([&] { list.Insert(0, &a); }),
              "TSortedObjectList.Insert Method not available when sorting is used");
    try {
        // Exchange throws a plain dsk::Exception where Insert asserts. The assertion handler comes
        // first, so that an assertion fails the test with its own message.
        list.Exchange(0, 1);
        FAIL();
    } catch (const EAssertionFailed&) {
        FAIL() << "not an assertion";
    } catch (const dsk::Exception& e) {
        EXPECT_STREQ(e.what(), "TSortedObjectList.Exchange No exchanging allowed in a TSortedObjectList");
    }
}

} // namespace
