// The object-aware combo box: lookup lists, indexed lookups as fixed drop-down lists,
// a free text matched to a fixed list, and the completion of typed text.
#include "oacfixture.hpp"

namespace oac_test {
namespace {

using fixture::Owned;
using fixture::TUser;

// Reads the list through ItemCount and Item into a vector, so that one expectation checks content,
// order and count together; a combo without items gives an empty vector.
std::vector<std::string> Items(const TComboBox& c)
{
    std::vector<std::string> out;
    for (int i = 0; i < c.ItemCount(); ++i)
        out.push_back(c.Item(i));
    return out;
}

TEST_F(Oac, IndexedLookupIsAFixedListWhosePositionIsTheValue)
{
    Owned<TBinding> b;
    auto* combo = Place(new TOAComboBox(form), 8, 8, 150, 21, "Kleur");
    // Sorting is switched on first so that the binding has something to switch off. A position
    // must equal the stored value: 0 is "Rood", while in a sorted list 0 would be "Blauw".
    combo->SetSorted(true);
    b->Color->SetValue(1);
    combo->SetAppProp(b->Color);
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_FALSE(combo->Sorted());
    EXPECT_EQ(Items(*combo), (std::vector<std::string>{"Rood", "Groen", "Blauw"}));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "Groen");
    // The person picks the third entry and leaves.
    form->Show();
    combo->SetFocus();
    // Down moves the selection from position 1 to 2. The property is compared only after the focus
    // has gone to the other control, because leaving is what writes the new position.
    SendKey(VK_DOWN);
    EXPECT_EQ(combo->Text(), "Blauw");
    other->SetFocus();
    EXPECT_EQ(b->Color->GetValue(), 2);
    // A change by code shows at once.
    b->Color->SetValue(0);
    EXPECT_EQ(combo->Text(), "Rood");
    b->Color->SetNull();
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(Oac, LookupListsItsSuggestionsAndShowsThePropertyState)
{
    Owned<TBinding> b;
    auto* combo = Place(new TOAComboBox(form), 8, 8, 150, 21, "Stad");
    // Uninitialized with a default: the list is filled, nothing selected.
    combo->SetAppProp(b->City);
    EXPECT_EQ(Items(*combo), (std::vector<std::string>{"Amsterdam", "Utrecht"}));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    // A text in no item is taken.
    b->City->SetAsString("Gouda");
    EXPECT_EQ(combo->Text(), "Gouda");
    // SetText changes the control only; the property gets "Zeist" through Leave, although the list
    // does not hold that text.
    combo->SetText("Zeist");
    Leave(combo);
    EXPECT_EQ(b->City->GetAsString(), "Zeist");
}

TEST_F(Oac, CountrySelectorMatchesTheFixedItemsWithoutCase)
{
    Owned<TUser> user;
    auto* combo = Place(new TOAComboBox(form), 8, 8, 150, 21, "Land");
    combo->SetStyle(csDropDownList);
    // With sorting on before the items are added, the indexes below follow the sorted order:
    // "Deutschland" 0, "Great Brittain" 1, "Nederland" 2, whatever the order of adding.
    combo->SetSorted(true);
    for (const char* c : {"Nederland", "Great Brittain", "Deutschland"})
        combo->AddItem(c);
    combo->SetEmptyBehavior(EB_NULL);
    struct Row {
        const char* stored;
        int index;
        const char* shown;
    };
    // "Belgie" stands between two texts that match, so its row also shows that an unmatched text
    // clears the selection left by the row before.
    const Row rows[] = {{"nederland", 2, "Nederland"}, {"Belgie", -1, ""}, {"DEUTSCHLAND", 0, "Deutschland"}};
    combo->SetAppProp(user->Country);
    EXPECT_EQ(Items(*combo), (std::vector<std::string>{"Deutschland", "Great Brittain", "Nederland"}));
    for (const Row& row : rows) {
        user->Country->SetAsString(row.stored);
        EXPECT_EQ(combo->ItemIndex(), row.index) << row.stored;
        EXPECT_EQ(combo->Text(), row.shown) << row.stored;
    }
    // Leaving with no selection makes the property NULL.
    user->Country->SetAsString("Belgie");
    // The property still holds "Belgie" while the combo has no selection. Leaving then follows
    // EB_NULL, so the stored text is replaced and not kept.
    Leave(combo);
    EXPECT_TRUE(user->Country->IsNull());
}

// Typing in the free edit field as a person does; the text and its selected part after
// each step.
TEST_F(Oac, TypedTextIsCompletedFromTheItems)
{
    Owned<TUser> user;
    auto* combo = Place(new TOAComboBox(form), 8, 8, 150, 21, "Land");
    combo->AddItem("Deutschland");
    combo->AddItem("Nederland");
    combo->SetAppProp(user->Country);
    form->Show();
    // Evaluated anew at each call. After typing "N" the text is "Nederland" with the selection
    // from position 1 over 8 characters, which gives "Nederland|ederland".
    auto shown = [&] { return combo->Text() + "|" + combo->Text().substr(combo->SelStart(), combo->SelLength()); };
    struct Step {
        std::function<void()> act;
        const char* expect; // text|selected
    };
    // Both helpers return a closure, so the input is sent when a step runs and not while the table
    // is being built.
    auto type = [](const char* t) { return [t] { SendText(t); }; };
    auto key = [](int k) { return [k] { SendKey(k); }; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The completed part stays selected, so the next key replaces it: "e" over "ederland" gives
    // "Ne", which is completed again. Delete removes just the selection, while Backspace also
    // takes back the typed "e" and completes from "N". Completion minds the case, so "ne" stays as
    // typed.
    const Case cases[] = {
        {"N and e", {{type("N"), "Nederland|ederland"}, {type("e"), "Nederland|derland"}}},
        {"then Delete", {{type("Ne"), "Nederland|derland"}, {key(VK_DELETE), "Ne|"}}},
        {"then Backspace", {{type("Ne"), "Nederland|derland"}, {key(VK_BACK), "Nederland|ederland"}}},
        {"lower case", {{type("ne"), "ne|"}}},
        {"no item", {{type("X"), "X|"}}},
    };
    // A text shown by code is not completed.
    user->Country->SetAsString("Ne");
    EXPECT_EQ(shown(), "Ne|");
    for (const Case& c : cases) {
        combo->SetFocus();
        // Each case starts from an empty text, otherwise the typed characters would join what the
        // case before left behind.
        combo->SetText("");
        for (const Step& s : c.steps) {
            s.act();
            EXPECT_EQ(shown(), s.expect) << c.name;
        }
    }
}

TEST_F(Oac, FireOnChangeWritesTheTypedTextAndExitTheCompletedText)
{
    Owned<TUser> user;
    auto* combo = Place(new TOAComboBox(form), 8, 8, 150, 21, "Land");
    combo->AddItem("Deutschland");
    combo->AddItem("Nederland");
    combo->SetAppProp(user->Country);
    combo->SetFireOnChangeEvents(true);
    std::vector<std::string> written;
    // The handler casts its sender to TAppProp, so it may be attached to properties only, and its
    // pointer must be set before the first change arrives.
    struct Watch : TObject {
        std::vector<std::string>* out;
        void Seen(TObject* s) { out->push_back(static_cast<TAppProp*>(s)->GetAsString()); }
    } watch;
    watch.out = &written;
    user->Country->AddOnChangedHandler(TNotifyEvent(&watch, &Watch::Seen));
    form->Show();
    combo->SetFocus();
    SendText("Ne");
    // The field shows the completed "Nederland", yet the property receives only the typed part
    // after each character. This is checked before the exit, which writes the whole text.
    EXPECT_EQ(written, (std::vector<std::string>{"N", "Ne"}));
    other->SetFocus();
    EXPECT_EQ(user->Country->GetAsString(), "Nederland");
    // The watcher is a local destroyed before the user, so its handler is taken off while both
    // still exist.
    user->Country->RemoveOnChangedHandler(TNotifyEvent(&watch, &Watch::Seen));
}

// What an indexed lookup left without selection writes.
TEST_F(Oac, IndexedLookupEmptyBehaviours)
{
    Owned<TBinding> b;
    Recorder rec;
    auto* combo = Place(new TOAComboBox(form), 8, 8, 150, 21, "Maat");
    combo->SetOnError(TOACErrorEvent(&rec, &Recorder::Error));
    struct Row {
        const char* name;
        // A pointer to member lets each row choose its property of the binding: Color has a
        // default, Size has none.
        TIndexedLookupProp* TBinding::*field;
        TOACEmptyBehavior behavior;
        const char* expect; // "-" uninitialized, "NULL", else the index
        int shownIndex;
    };
    const Row rows[] = {
        {"default", &TBinding::Color, EB_DEFAULT, "1", 1},
        {"no default", &TBinding::Size, EB_DEFAULT, "-", -1},
        {"clear", &TBinding::Size, EB_CLEAR, "0", 0},
        {"null", &TBinding::Size, EB_NULL, "NULL", -1},
        {"empty text", &TBinding::Size, EB_EMPTYSTRING, "-", -1},
    };
    for (const Row& row : rows) {
        TIndexedLookupProp* p = b.p->*row.field;
        // Starting from 2, which no row expects, shows that the result comes from leaving and is
        // not the old value.
        p->SetValue(2);
        combo->SetAppProp(p);
        combo->SetEmptyBehavior(row.behavior);
        // The selection is removed after the binding, since binding shows the property's value and
        // would select an item again.
        combo->SetItemIndex(-1);
        rec.lines.clear();
        Leave(combo);
        // The uninitialized state is tested before NULL, and the value is read only when there is
        // one.
        const std::string got = !p->IsInitialized() ? "-" : p->IsNull() ? "NULL" : std::to_string(p->GetValue());
        EXPECT_EQ(got, row.expect) << row.name;
        EXPECT_EQ(combo->ItemIndex(), row.shownIndex) << row.name;
        if (row.behavior == EB_EMPTYSTRING) {
            ASSERT_EQ(rec.lines.size(), 1u) << row.name;
            // A search with rfind from position 0 can match only at the start, so this tests the
            // prefix of the line. An empty text is no integer, so the error is reported and the
            // property ends uninitialized.
            EXPECT_EQ(rec.lines[0].rfind("error 1 ", 0), 0u) << rec.lines[0];
            EXPECT_NE(rec.lines[0].find("kan alleen een geheel getal bevatten"), std::string::npos) << rec.lines[0];
        } else {
            EXPECT_TRUE(rec.lines.empty()) << row.name;
        }
    }
}

} // namespace
} // namespace oac_test
