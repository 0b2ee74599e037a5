/*
 * Implements the menu's modal dialogs: message boxes, the quit question, name entry and the player
 * list. Their buttons play a sound through the pop-up base and then answer through ModalResult, 1
 * for accept and 2 for cancel, with 4 added by the quit question. A refused input shows a message
 * and leaves ModalResult alone, so the dialog stays open. The player list works on its own copy of
 * the records and writes to the database on OK.
 */
#include "menu/dialogs.hpp"

#include <algorithm>

#include "desktop/datetime.hpp"
#include "menu/mdldatabase.hpp"
#include "menu/menumanager.hpp"
#include "menu/reqandmessages.hpp"
#include "menu/soundcalls.hpp"
#include "screenlookups.hpp"

namespace menu {
namespace {

constexpr int VK_RETURN = 13;

} // namespace

// --- TFrmRequester ----------------------------------------------------------------

TFrmRequester::TFrmRequester(plat::gui::TComponent* owner) : TBaseFrmPopUpWindow(owner)
{
    TxtTitle->SetCaption("LT_APPTITLE");
    TxtTitle->SetBounds(20, 10, TxtTitle->Width(), TxtTitle->Height());
    TxtContent->SetBounds(20, 60, TxtContent->Width(), TxtContent->Height());
    TxtContent->SetWordWrap(true);
    // The buttons start hidden, and a requester shows those it needs, as TFrmReqQuit does with OK
    // and Cancel.
    hide_control(BtnOk);
    hide_control(BtnCancel);
    hide_control(BtnHelp);
    hide_control(BtnQuit);
}

void TFrmRequester::TranslateForm()
{
    SetBackground("WMe");
}

// Replaces the base layout, which puts the buttons right in the corner, with a margin of 30 at the
// side and 20 below. On a form 400 wide with buttons of 100, Cancel starts at 270 and OK at 150.
void TFrmRequester::LayoutControls()
{
    if (BtnCancel->Visible()) {
        BtnCancel->SetBounds(Width() - BtnCancel->Width() - 30, Height() - BtnCancel->Height() - 20, BtnCancel->Width(),
                             BtnCancel->Height());
        BtnOk->SetBounds(BtnCancel->Left() - BtnOk->Width() - 20, BtnCancel->Top(), BtnOk->Width(), BtnOk->Height());
    } else {
        BtnOk->SetBounds(Width() - BtnOk->Width() - 30, Height() - BtnOk->Height() - 20, BtnOk->Width(),
                         BtnOk->Height());
    }
}

void TFrmRequester::BtnOkClick()
{
    TBaseFrmPopUpWindow::BtnOkClick();
    ModalResult = 1;
}

void TFrmRequester::BtnCancelClick()
{
    TBaseFrmPopUpWindow::BtnCancelClick();
    ModalResult = 2;
}

// --- TFrmReqQuit ------------------------------------------------------------------

TFrmReqQuit::TFrmReqQuit(plat::gui::TComponent* owner) : TFrmRequester(owner)
{
    hide_control(BtnHelp, true);
    hide_control(BtnQuit, true);
    BtnOk->SetVisible(true);
    BtnCancel->SetVisible(true);
    BtnRadio1 = MakeButton<TGDIRadioButton>("BtnRadio1", 1, "gdfBtnRadioT1", "LT_MSG_QUITCHOICE_A");
    BtnRadio2 = MakeButton<TGDIRadioButton>("BtnRadio2", 1, "gdfBtnRadioT1", "LT_MSG_QUITCHOICE_B");
    BtnRadio1->SetBounds(20, 60, BtnRadio1->Width(), BtnRadio1->Height());
    BtnRadio2->SetBounds(20, 100, BtnRadio2->Width(), BtnRadio2->Height());
    for (TGDIRadioButton* r : {BtnRadio1, BtnRadio2})
        r->OnClick = [](dsk::TObject*) { sound::PlayPlayerEffect(SNDFX_RADIO); };
}

// The first choice is selected again on showing, so OK has a definite answer even if the player
// touches neither radio button.
void TFrmReqQuit::DoShow()
{
    TFrmRequester::DoShow();
    SetTitle(Text(LT_APPTITLE));
    BtnRadio1->SetChecked(true);
    BtnRadio2->SetChecked(false);
}

// Calls the pop-up base directly, because TFrmRequester's version would answer 1. Here 4 stands
// for the first choice, back to the start of the flow, and 1 for ending the program, as
// AskQuitFlow reads them.
void TFrmReqQuit::BtnOkClick()
{
    TBaseFrmPopUpWindow::BtnOkClick();
    ModalResult = BtnRadio1->Checked() ? 4 : 1;
}

// --- TFrmDialog -------------------------------------------------------------------

void TFrmDialog::BtnOkClick()
{
    TBaseFrmPopUpWindow::BtnOkClick();
    ModalResult = 1;
}

void TFrmDialog::BtnCancelClick()
{
    TBaseFrmPopUpWindow::BtnCancelClick();
    ModalResult = 2;
}

// --- Name entries -----------------------------------------------------------------

TFrmNameEntryNew::TFrmNameEntryNew(plat::gui::TComponent* owner) : TFrmDialog(owner)
{
    hide_control(BtnHelp);
    TxtEditTitle = MakeLabel("TxtEditTitle", -1);
    TxtEditTitle->SetBounds(20, 120, TxtEditTitle->Width(), TxtEditTitle->Height());
    EditBox = new TMenuEdit(this);
    EditBox->SetName("EditBox");
    EditBox->SetParent(this);
    // The same limit of 8 characters is applied again when the player list takes over a name.
    EditBox->SetMaxLength(8);
    EditBox->SetBounds(20, 150, 200, 28);
    EditBox->SetTabOrder(0);
    EditBox->OnKeyDown = [this](dsk::TObject*, int& key, plat::gui::TShiftState) {
        if (key == VK_RETURN) {
            // Clearing the key marks Enter as handled, so it is not acted on a second time after
            // OK has been clicked.
            key = 0;
            BtnOk->Click();
        }
    };
    TxtContent->SetBounds(20, 60, TxtContent->Width(), TxtContent->Height());
}

void TFrmNameEntryNew::TranslateForm()
{
    SetBackground("BgNe");
}

void TFrmNameEntryNew::SetEditTitle(const std::string& text)
{
    TxtEditTitle->SetCaption(text);
}

// The title is centred again here because the form and the caption have their final sizes by now.
void TFrmNameEntryNew::DoShow()
{
    TFrmDialog::DoShow();
    SetCenteredTitle(TxtTitle->Caption());
    EditBox->SetFocus();
}

// An empty name gets the click sound and a message, and the dialog stays open for another try.
void TFrmNameEntryNew::BtnOkClick()
{
    if (EditBox->Text().empty()) {
        TBaseFrmPopUpWindow::BtnOkClick();
        ReqAndMessages::ShowNoName(this);
        return;
    }
    TFrmDialog::BtnOkClick();
}

void TFrmNameEntryNew::BtnCancelClick()
{
    if (ReqAndMessages::AskExit(this) != 1)
        return;
    // Emptied so that a name typed before cancelling is not left in the box for whoever reads it.
    EditBox->SetText("");
    TFrmDialog::BtnCancelClick();
}

// Takes the same way out as Cancel, so the exit question comes here too, unless a derived class
// overrides BtnCancelClick.
void TFrmNameEntryNew::BtnQuitClick()
{
    TBaseFrmPopUpWindow::BtnQuitClick();
    BtnCancelClick();
}

TFrmNameEntryDlg::TFrmNameEntryDlg(plat::gui::TComponent* owner) : TFrmNameEntryNew(owner)
{
    TxtContent->SetCaption("LT_MSG_FIRSTPLAYER");
    TxtEditTitle->SetCaption("LT_MSG_NEWNAME");
    hide_control(LogoImage);
    hide_control(BtnQuit);
}

void TFrmNameEntryDlg::TranslateForm()
{
    SetBackground("WMe");
}

// Moves the buttons 16 pixels in from the corner. The base sets their absolute places first, so
// repeated layouts do not add up.
void TFrmNameEntryDlg::LayoutControls()
{
    TFrmNameEntryNew::LayoutControls();
    for (TGDIButton* b : {BtnCancel, BtnOk})
        b->SetBounds(b->Left() - 16, b->Top() - 16, b->Width(), b->Height());
}

// The base centres the title; this puts it back at the left margin.
void TFrmNameEntryDlg::DoShow()
{
    TFrmNameEntryNew::DoShow();
    TxtTitle->SetBounds(20, TxtTitle->Top(), TxtTitle->Width(), TxtTitle->Height());
}

// Skips the version in TFrmNameEntryNew: there is no exit question and the typed text stays.
void TFrmNameEntryDlg::BtnCancelClick()
{
    TFrmDialog::BtnCancelClick();
}

// --- Player lists -----------------------------------------------------------------

TFrmPlayerList::TFrmPlayerList(plat::gui::TComponent* owner) : TFrmDialog(owner)
{
    txtName = MakeLabel("txtName", 1);
    txtName->SetCaption("LT_PLAYERNAME");
    txtName->SetBounds(60, 60, txtName->Width(), txtName->Height());
    txtDate_ = MakeLabel("txtDate", 1);
    txtDate_->SetCaption("LT_ENTRYDATE");
    txtDate_->SetBounds(360, 60, txtDate_->Width(), txtDate_->Height());
    for (int i = 0; i < 5; ++i) {
        btnRadio[i] = MakeButton<TGDIRadioButton>("btnRadio" + std::to_string(i + 1), 1, "gdfBtnRadioT1");
        // Rows are 40 apart: the third radio button, i = 2, is at 170 and its date at 175.
        btnRadio[i]->SetBounds(20, 90 + 40 * i, btnRadio[i]->Width(), btnRadio[i]->Height());
        btnRadio[i]->OnClick = [this, i](dsk::TObject*) {
            sound::PlayPlayerEffect(SNDFX_RADIO);
            // This is the row on the screen, not the database slot; the two differ once the list
            // is sorted.
            m_selected = i;
        };
        txtDate[i] = MakeLabel("txtDate" + std::to_string(i + 1), 2);
        txtDate[i]->SetBounds(360, 95 + 40 * i, txtDate[i]->Width(), txtDate[i]->Height());
    }
    btnNewPlayer = MakeButton("btnNewPlayer", 1, "gdfButtonT1", "LT_NEWPLAYER");
    btnNewPlayer->SetBounds(20, 320, btnNewPlayer->Width(), btnNewPlayer->Height());
    btnNewPlayer->OnClick = [this](dsk::TObject*) { NewPlayerClick(); };
    btnDeletePlayer = MakeButton("btnDeletePlayer", 1, "gdfButtonT1", "LT_DELPLAYER");
    btnDeletePlayer->SetBounds(200, 320, btnDeletePlayer->Width(), btnDeletePlayer->Height());
    btnDeletePlayer->OnClick = [this](dsk::TObject*) { DeletePlayerClick(); };

    if (TDatabaseModule* db = database_or_null()) {
        for (int i = 0; i < 5; ++i) {
            TPlayerRecord r;
            db->GetPlayerRecord(i, r);
            // Slot keeps the database index, so an entry can still be written back after sorting.
            // Changes starts at 0, meaning nothing to write.
            m_entries[i] = {r.Name.Get(), r.CreationDate, r.Free != 0, i, 0};
        }
        // The entries are still in slot order here, so the slot number serves as the row; ShowList
        // then follows the entry to its sorted place.
        m_selected = db->GetCurrentPlayerIndex();
    } else {
        for (int i = 0; i < 5; ++i)
            m_entries[i].Slot = i;
    }
}

void TFrmPlayerList::TranslateForm()
{
    SetBackground("PopPM");
}

void TFrmPlayerList::DoShow()
{
    TFrmDialog::DoShow();
    ShowList();
}

// Sorts the entries and fills the rows. Sorting moves entries, so the selection is remembered by
// slot and looked up again afterwards; with nothing selected, slot -1 matches no entry and
// m_selected stays -1.
void TFrmPlayerList::ShowList()
{
    const Entry* selected = m_selected >= 0 && m_selected < 5 ? &m_entries[m_selected] : nullptr;
    const int selectedSlot = selected ? selected->Slot : -1;
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        if (a.Free != b.Free)
            return !a.Free;
        // Taken entries come first, newest on top. Two free ones compare as equal and keep their
        // order: slot 0 free, slot 1 older and slot 2 newer gives 2, 1, 0.
        return !a.Free && a.Date > b.Date;
    });
    m_selected = -1;
    for (int i = 0; i < 5; ++i)
        if (m_entries[i].Slot == selectedSlot)
            m_selected = i;
    for (int i = 0; i < 5; ++i) {
        const Entry& e = m_entries[i];
        btnRadio[i]->SetEnabled(!e.Free);
        btnRadio[i]->SetCaption(e.Free ? std::string() : e.Name);
        txtDate[i]->SetCaption(e.Free ? std::string() : dsk::DateToStr(e.Date));
        btnRadio[i]->SetChecked(i == m_selected && !e.Free);
    }
}

void TFrmPlayerList::NewPlayerClick()
{
    sound::PlayPlayerEffect(SNDFX_OK);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.Free; });
    if (it == m_entries.end()) {
        ReqAndMessages::ShowListFull(this);
        return;
    }
    std::string name;
    if (ReqAndMessages::AskPlayerName(this, name) != 1)
        return;
    it->Name = name.substr(0, 8);
    it->Date = dsk::Now();
    it->Free = false;
    // Bit 2 marks a new player. It is added to bit 1, so a slot deleted and filled again holds 3
    // and is reset before the new player is written.
    it->Changes |= 2;
    m_selected = static_cast<int>(it - m_entries.begin());
    ShowList();
}

void TFrmPlayerList::DeletePlayerClick()
{
    sound::PlayPlayerEffect(SNDFX_CANCEL);
    if (m_selected < 0 || m_selected >= 5 || m_entries[m_selected].Free)
        return;
    if (ReqAndMessages::AskDeletePlayer(this, m_entries[m_selected].Name) != 1)
        return;
    Entry& e = m_entries[m_selected];
    e.Free = true;
    // Bit 1 marks a slot to be reset; the database itself is untouched until OK.
    e.Changes |= 1;
    m_selected = -1;
    // The list is still sorted, so the first taken row is the newest remaining player. If none is
    // left, nothing is selected.
    for (int i = 0; i < 5; ++i)
        if (!m_entries[i].Free) {
            m_selected = i;
            break;
        }
    ShowList();
}

void TFrmPlayerList::BtnOkClick()
{
    TBaseFrmPopUpWindow::BtnOkClick();
    // At least one player must remain, otherwise a message comes and the dialog stays open.
    if (std::all_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.Free; })) {
        ReqAndMessages::ShowNoPlayer(this);
        return;
    }
    if (TDatabaseModule* db = database_or_null()) {
        for (const Entry& e : m_entries) {
            if (e.Changes & 1)
                db->ResetPlayer(e.Slot);
            // A player added and then deleted again has both bits but is free, so the slot is just
            // reset.
            if ((e.Changes & 2) && !e.Free)
                db->NewPlayer(e.Name, e.Slot, e.Date);
        }
        // GetCurrentPlayerIndex is assigned through, and it takes the slot, not the row.
        if (m_selected >= 0)
            db->GetCurrentPlayerIndex() = m_entries[m_selected].Slot;
    }
    ModalResult = 1;
}

void TFrmPlayerList::BtnCancelClick()
{
    TBaseFrmPopUpWindow::BtnCancelClick();
    CancelList();
}

void TFrmPlayerList::BtnQuitClick()
{
    TBaseFrmPopUpWindow::BtnQuitClick();
    CancelList();
}

// Needs no undo, because the changes live in m_entries; leaving without OK drops them.
void TFrmPlayerList::CancelList()
{
    if (ReqAndMessages::AskExit(this) == 1)
        ModalResult = 2;
}

// This variant closes at once, without the exit question.
void TFrmPlayerListDlg::CancelList()
{
    ModalResult = 2;
}

} // namespace menu
