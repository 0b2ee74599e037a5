/*
 * Binds each kind of control to its property through a TOACInterface subclass that knows how to
 * show and read the value. The control creates that object in its constructor, routes its
 * notifications there (the label has none to route) and frees it in BeforeDestroy, with the
 * destructor as a fallback. SetAppProp checks or prepares the control for the property type and
 * then binds. Edit, check box and combo box also offer keys to an inline host before their base
 * class sees them. Copies to a control compare first, which keeps a refresh from setting off
 * another change.
 */
#include "desktop/oacontrols.hpp"

#include "desktop/appprop.hpp"
#include "desktop/cp1252.hpp"
#include "desktop/propdate.hpp"
#include "desktop/proplookup.hpp"
#include "desktop/propstring.hpp"
#include "desktop/quorstring.hpp"

namespace dsk {

namespace {

// Null and uninitialized are treated alike when showing a value; they differ only when written
// back.
bool HasValue(const TAppProp* p)
{
    return p->IsInitialized() && !p->IsNull();
}

// Text controls show a new text only when it differs, so a refresh by the control's own
// copy neither moves the caret nor reports a change.
void ShowText(TControl& c, const std::string& text)
{
    if (c.Caption() != text)
        c.SetCaption(text);
}

void CopyTextToProp(TOACInterface& iface, const std::string& text)
{
    TAppProp* p = iface.AppProp();
    if (!p)
        return;
    // An empty text is not written as such: EmptyBehavior decides what the property becomes.
    if (!text.empty())
        p->SetAsVariant(Variant(text));
    else
        iface.ApplyEmptyBehavior(*p);
}

class TOAEditInterface : public TOACInterface {
public:
    explicit TOAEditInterface(TOAEdit* edit) : TOACInterface(edit), m_edit(edit) {}
    const char* ClassName() const override { return "TOAEditInterface"; }
    void DoCopyToControl() override
    {
        // Without a value the edit is emptied, whereas an unbound edit keeps its text.
        if (TAppProp* p = AppProp())
            ShowText(*m_edit, HasValue(p) ? p->GetAsString() : std::string());
    }
    void DoCopyToProp() override { CopyTextToProp(*this, m_edit->Text()); }

private:
    TOAEdit* m_edit;
};

class TOAMemoInterface : public TOACInterface {
public:
    explicit TOAMemoInterface(TOAMemo* memo) : TOACInterface(memo), m_memo(memo) {}
    const char* ClassName() const override { return "TOAMemoInterface"; }
    void DoCopyToControl() override
    {
        if (TAppProp* p = AppProp())
            ShowText(*m_memo, HasValue(p) ? p->GetAsString() : std::string());
    }
    void DoCopyToProp() override { CopyTextToProp(*this, m_memo->Text()); }

private:
    TOAMemo* m_memo;
};

class TOATimeSpinEditInterface : public TOACInterface {
public:
    explicit TOATimeSpinEditInterface(TOATimeSpinEdit* edit) : TOACInterface(edit), m_edit(edit)
    {
        EmptyBehavior = EB_EMPTYSTRING;
    }
    const char* ClassName() const override { return "TOATimeSpinEditInterface"; }
    // Without a value the editor keeps showing its own time.
    void DoCopyToControl() override
    {
        // Shows the text of the variant form and not GetAsString, matching DoCopyToProp, which
        // also goes through a variant.
        if (TAppProp* p = AppProp(); p && HasValue(p))
            ShowText(*m_edit, p->GetAsVariant().AsString());
    }
    // The text, whatever it is.
    void DoCopyToProp() override
    {
        // An empty text is written as an empty string directly, without going through
        // ApplyEmptyBehavior.
        if (TAppProp* p = AppProp())
            p->SetAsVariant(Variant(m_edit->Text()));
    }

private:
    TOATimeSpinEdit* m_edit;
};

class TOACheckBoxInterface : public TOACInterface {
public:
    explicit TOACheckBoxInterface(TOACheckBox* box) : TOACInterface(box), m_box(box)
    {
        EmptyBehavior = EB_UNINITIALIZE;
    }
    const char* ClassName() const override { return "TOACheckBoxInterface"; }
    void DoCopyToControl() override
    {
        TAppProp* p = AppProp();
        if (!p)
            return;
        // The cast relies on TOACheckBox::SetAppProp, which asserts a TBooleanProp. True gives
        // cbChecked, false cbUnchecked, and null or uninitialized cbGrayed.
        const TCheckBoxState state =
            HasValue(p) ? (static_cast<TBooleanProp*>(p)->GetValue() ? cbChecked : cbUnchecked) : cbGrayed;
        // Setting an equal state again could raise a click, which is routed to DoChange and would
        // write the value back.
        if (m_box->State() != state)
            m_box->SetState(state);
    }
    void DoCopyToProp() override
    {
        TAppProp* p = AppProp();
        if (!p)
            return;
        switch (m_box->State()) {
        case cbUnchecked:
            p->SetAsVariant(Variant(false));
            break;
        case cbChecked:
            p->SetAsVariant(Variant(true));
            break;
        // Grayed stands for both null and uninitialized, so the copy cannot tell which one was
        // there. With the default GB_NULL, an uninitialized property that was merely shown becomes
        // null when the box is left.
        case cbGrayed:
            if (m_box->GrayedBehavior == GB_UNINITIALIZE)
                p->Uninitialize();
            else if (m_box->GrayedBehavior == GB_NULL)
                p->SetNull();
            else
                throw Exception(" Internal inconsistency");
            break;
        }
    }

private:
    TOACheckBox* m_box;
};

class TOALabelInterface : public TOACInterface {
public:
    explicit TOALabelInterface(TOALabel* label) : TOACInterface(label), m_label(label)
    {
        EmptyBehavior = EB_UNINITIALIZE;
    }
    const char* ClassName() const override { return "TOALabelInterface"; }
    void DoCopyToControl() override
    {
        TAppProp* p = AppProp();
        if (!p)
            return;
        const TAppPropDesc* d = p->GetPropDesc();
        std::string text;
        switch (m_label->DisplayKind()) {
        case LK_VALUE:
            // A single ampersand in a caption marks the shortcut letter, so those in a value are
            // doubled: "R&D" becomes "R&&D" and shows as "R&D". The descriptor texts below are
            // used as they are.
            text = HasValue(p) ? ReplaceAll(p->GetAsString(), "&", "&&") : std::string();
            break;
        case LK_LABELDESCRIPTION:
            text = d ? d->Caption() : std::string();
            break;
        case LK_SHORTDESCRIPTION:
            text = d ? d->DisplayCaption() : std::string();
            break;
        case LK_LONGDESCRIPTION:
            text = d ? d->Description() : std::string();
            break;
        default:
            throw EAssertionFailed(std::string(ClassName()) + ": Wrong LabelDisplayKind");
        }
        if (m_label->Caption() != text)
            m_label->SetCaption(text);
    }
    // A label has no input to write. Together with IsDisplayOnly this also keeps it out of the
    // check for missing values in OAC_DoValidateControls2.
    void DoCopyToProp() override {}
    bool IsDisplayOnly() const override { return true; }

private:
    TOALabel* m_label;
};

// The routing of a control's own notifications to its interface object.
void Route(TWinControl& c, TOACInterface* iface)
{
    // These assignments occupy the control's own events; code that replaces them cuts the binding
    // and should use the events of the interface object instead. The lambdas hold a copy of the
    // pointer, so they may run only while the interface object exists.
    c.OnChange = [iface](TObject* s) { iface->DoChange(s); };
    c.OnEnter = [iface](TObject* s) { iface->DoEnter(s); };
    c.OnExit = [iface](TObject* s) { iface->DoExit(s); };
}

// Frees the interface object through its checked release.
void FreeInterface(TOACInterface*& iface)
{
    // The member is cleared before the release, so the destructor's delete finds null afterwards,
    // even if the release throws.
    TOACInterface* i = iface;
    iface = nullptr;
    TObject::Free(i);
}

// The inline hooks shared by the edit, the check box and the combo box.
bool OfferKeyDown(TInlineOAC& hook, TControl* c, bool flag, int& key, unsigned shift)
{
    // Zero as the key tells the caller's caller that the key is used up. If the host declines, a
    // key it changed in the message replaces the original one.
    TInlineKeyMessage m{WM_KEYDOWN, key, shift};
    if (hook.HandleKeyMessage(c, flag, m)) {
        key = 0;
        return true;
    }
    key = m.Key;
    return false;
}

bool OfferChar(TInlineOAC& hook, TControl* c, bool flag, char& key)
{
    // The cast through unsigned char keeps characters above 127 positive: 0xE9 travels as 233 and
    // not as -23 where char is signed.
    TInlineKeyMessage m{WM_CHAR, static_cast<unsigned char>(key), 0};
    if (hook.HandleKeyMessage(c, flag, m)) {
        key = 0;
        return true;
    }
    key = static_cast<char>(m.Key);
    return false;
}

bool OfferDlgCode(TInlineOAC& hook, TControl* c, bool flag, int key, unsigned shift)
{
    // The host's answer alone counts here; changes it makes to this temporary message are dropped.
    TInlineKeyMessage m{WM_GETDLGCODE, key, shift};
    return hook.HandleDlgCode(c, flag, m);
}

} // namespace

// ---- edit

TOAEdit::TOAEdit(TComponent* owner) : TEdit(owner), m_iface(new TOAEditInterface(this)), m_inline(new TInlineOAC)
{
    Route(*this, m_iface);
}

TOAEdit::~TOAEdit()
{
    // Null once BeforeDestroy has run; the delete matters when the control is destroyed without
    // it. The inline hook is freed nowhere else.
    delete m_iface;
    delete m_inline;
}

void TOAEdit::BeforeDestroy()
{
    // Comes before the base class's part, so the property is disconnected while the control is
    // still whole.
    FreeInterface(m_iface);
    TEdit::BeforeDestroy();
}

void TOAEdit::SetAppProp(TAppProp* prop)
{
    m_iface->SetAppProp(prop);
    // A dynamic_cast of null yields null, so unbinding also ends at a maximum of 0, as does a
    // string property without a TStringPropDesc.
    const auto* s = dynamic_cast<TStringProp*>(prop);
    const auto* d = s ? dynamic_cast<const TStringPropDesc*>(s->GetPropDesc()) : nullptr;
    SetMaxLength(d ? d->MaxLength() : 0);
}

bool TOAEdit::HandleKeyMessage(TInlineKeyMessage& message)
{
    return m_inline->HandleKeyMessage(this, false, message);
}

bool TOAEdit::HandleDlgCode(TInlineKeyMessage& message)
{
    return m_inline->HandleDlgCode(this, false, message);
}

bool TOAEdit::WantsKey(int key, unsigned shift) const
{
    // The host is asked first, and the base class only if the host does not claim the key. The
    // const_cast is needed because the hook takes a non-const control.
    return OfferDlgCode(*m_inline, const_cast<TOAEdit*>(this), false, key, shift) || TEdit::WantsKey(key, shift);
}

void TOAEdit::KeyDown(int& key, unsigned shift)
{
    // A key the host consumed does not reach the base class; otherwise the base class works with
    // the key as the host left it.
    if (!OfferKeyDown(*m_inline, this, false, key, shift))
        TEdit::KeyDown(key, shift);
}

void TOAEdit::KeyPress(char& key)
{
    if (!OfferChar(*m_inline, this, false, key))
        TEdit::KeyPress(key);
}

// ---- memo

TOAMemo::TOAMemo(TComponent* owner) : TQuorCustomMemo(owner), m_iface(new TOAMemoInterface(this))
{
    Route(*this, m_iface);
}

TOAMemo::~TOAMemo()
{
    delete m_iface;
}

void TOAMemo::BeforeDestroy()
{
    FreeInterface(m_iface);
    TQuorCustomMemo::BeforeDestroy();
}

void TOAMemo::SetAppProp(TAppProp* prop)
{
    // The type is checked before the binding is touched, since SetAppProp of the interface object
    // would accept any property.
    DSK_ASSERT(!prop || dynamic_cast<TStringProp*>(prop) || dynamic_cast<TMemoProp*>(prop),
               std::string(ClassName()) + ".SetAppProp: anAppProp must be a TStringProp or a TMemoProp.");
    m_iface->SetAppProp(prop);
}

// ---- time editor

TOATimeSpinEdit::TOATimeSpinEdit(TComponent* owner) : TTimeSpinEdit(owner), m_iface(new TOATimeSpinEditInterface(this))
{
    Route(*this, m_iface);
}

TOATimeSpinEdit::~TOATimeSpinEdit()
{
    delete m_iface;
}

void TOATimeSpinEdit::BeforeDestroy()
{
    FreeInterface(m_iface);
    TTimeSpinEdit::BeforeDestroy();
}

void TOATimeSpinEdit::SetAppProp(TAppProp* prop)
{
    DSK_ASSERT(!prop || dynamic_cast<TStringProp*>(prop),
               std::string(ClassName()) + ".SetAppProp: anAppProp must be a TStringProp.");
    m_iface->SetAppProp(prop);
}

// ---- check box

TOACheckBox::TOACheckBox(TComponent* owner)
    : TCheckBox(owner), m_iface(new TOACheckBoxInterface(this)), m_inline(new TInlineOAC)
{
    TOACInterface* iface = m_iface;
    // Uses OnClick where Route would use OnChange, so a click is what starts the copy to the
    // property.
    OnClick = [iface](TObject* s) { iface->DoChange(s); };
    OnEnter = [iface](TObject* s) { iface->DoEnter(s); };
    OnExit = [iface](TObject* s) { iface->DoExit(s); };
}

TOACheckBox::~TOACheckBox()
{
    delete m_iface;
    delete m_inline;
}

void TOACheckBox::BeforeDestroy()
{
    FreeInterface(m_iface);
    TCheckBox::BeforeDestroy();
}

void TOACheckBox::SetAppProp(TAppProp* prop)
{
    // DoCopyToControl casts to TBooleanProp without a test of its own, so this check has to stay
    // ahead of the binding.
    DSK_ASSERT(!prop || dynamic_cast<TBooleanProp*>(prop),
               std::string(ClassName()) + ".SetAppProp: AppProp-type not supported by control");
    DSK_ASSERT(m_displayKind >= CK_NONE && m_displayKind <= CK_LONGDESCRIPTION,
               std::string(ClassName()) + ".SetAppProp: Wrong CheckBoxDisplayKind");
    m_iface->SetAppProp(prop);
    // CK_NONE leaves the caption alone, also on unbinding. With the other kinds, nil or a property
    // without a descriptor empties it.
    if (m_displayKind == CK_NONE)
        return;
    const TAppPropDesc* d = prop ? prop->GetPropDesc() : nullptr;
    if (!d) {
        SetCaption(std::string());
        return;
    }
    SetCaption(m_displayKind == CK_LABELDESCRIPTION   ? d->Caption()
               : m_displayKind == CK_SHORTDESCRIPTION ? d->DisplayCaption()
                                                      : d->Description());
}

bool TOACheckBox::HandleKeyMessage(TInlineKeyMessage& message)
{
    return m_inline->HandleKeyMessage(this, false, message);
}

bool TOACheckBox::HandleDlgCode(TInlineKeyMessage& message)
{
    return m_inline->HandleDlgCode(this, false, message);
}

bool TOACheckBox::WantsKey(int key, unsigned shift) const
{
    return OfferDlgCode(*m_inline, const_cast<TOACheckBox*>(this), false, key, shift) ||
           TCheckBox::WantsKey(key, shift);
}

void TOACheckBox::KeyDown(int& key, unsigned shift)
{
    if (!OfferKeyDown(*m_inline, this, false, key, shift))
        TCheckBox::KeyDown(key, shift);
}

void TOACheckBox::KeyPress(char& key)
{
    if (!OfferChar(*m_inline, this, false, key))
        TCheckBox::KeyPress(key);
}

// ---- label

TOALabel::TOALabel(TComponent* owner) : TLabel(owner), m_iface(new TOALabelInterface(this))
{
}

TOALabel::~TOALabel()
{
    delete m_iface;
}

void TOALabel::BeforeDestroy()
{
    FreeInterface(m_iface);
    TLabel::BeforeDestroy();
}

void TOALabel::SetAppProp(TAppProp* prop)
{
    // Any property type is accepted. Unbinding with nil leaves the last text on the label, as
    // nothing is copied then.
    m_iface->SetAppProp(prop);
}

void TOALabel::SetDisplayKind(TLabelDisplayKind kind)
{
    if (kind == m_displayKind)
        return;
    m_displayKind = kind;
    // Goes through CopyToControl, so an assigned OnCopyData has its say. On an unbound label
    // without that event nothing changes yet; the new kind shows at the next binding.
    m_iface->CopyToControl();
}

// ---- combo box

namespace {

class TOAComboBoxInterface : public TOACInterface {
public:
    explicit TOAComboBoxInterface(TOAComboBox* box) : TOACInterface(box), m_box(box) {}
    const char* ClassName() const override { return "TOAComboBoxInterface"; }
    void DoCopyToControl() override
    {
        TAppProp* p = AppProp();
        if (!p)
            return;
        if (!HasValue(p)) {
            // The selection is reset only if there is something to remove, so an already empty box
            // reports no change.
            if (m_box->ItemIndex() != -1 || !m_box->Text().empty())
                m_box->SetItemIndex(-1);
        } else if (m_box->Style() == csDropDownList) {
            // In the fixed list the value is looked up by its text, and an item that is already
            // selected is not selected again.
            const int at = m_box->IndexOf(p->GetAsString());
            if (m_box->ItemIndex() != at)
                m_box->SetItemIndex(at);
        } else {
            ShowText(*m_box, p->GetAsString());
        }
    }
    void DoCopyToProp() override
    {
        TAppProp* p = AppProp();
        if (!p)
            return;
        // Tested first, so that an empty indexed box follows EmptyBehavior and does not store an
        // item index. With the items Red, Green and Blue, choosing Blue stores 2 in an indexed
        // property, while other properties get the text "Blue".
        if (m_box->Text().empty())
            ApplyEmptyBehavior(*p);
        else if (auto* indexed = dynamic_cast<TIndexedLookupProp*>(p))
            indexed->SetValue(m_box->ItemIndex());
        else
            p->SetAsString(m_box->Text());
    }

private:
    TOAComboBox* m_box;
};

void FillItems(TComboBox& box, const TStringList* list)
{
    // The old items go first, even without a list, so a rebound box does not offer those of the
    // previous property.
    box.Clear();
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i)
        box.AddItem(list->Get(i));
}

int IndexWithoutCase(const TStringList* list, const std::string& text)
{
    if (!list)
        return -1;
    // The first match wins, so among entries that differ only in case the earlier one is taken.
    for (int i = 0; i < list->GetCount(); ++i)
        if (AnsiUpperCase(list->Get(i)) == AnsiUpperCase(text))
            return i;
    return -1;
}

} // namespace

TOAComboBox::TOAComboBox(TComponent* owner)
    : TComboBox(owner), m_iface(new TOAComboBoxInterface(this)), m_inline(new TInlineOAC)
{
    Route(*this, m_iface);
}

TOAComboBox::~TOAComboBox()
{
    delete m_iface;
    delete m_inline;
}

void TOAComboBox::BeforeDestroy()
{
    FreeInterface(m_iface);
    TComboBox::BeforeDestroy();
}

void TOAComboBox::SetAppProp(TAppProp* prop)
{
    if (auto* lookup = dynamic_cast<TLookupProp*>(prop)) {
        // The descriptor is used without a null test, so a lookup property has to come with one.
        const auto* d = static_cast<const TLookupPropDesc*>(lookup->GetPropDesc());
        FillItems(*this, d->LookupList());
        // No default, or a null one, selects nothing. Otherwise the default text is looked up
        // ignoring case, unlike the completion in Change.
        SetItemIndex(d->HasDefault() && !d->IsDefaultNull() ? IndexWithoutCase(d->LookupList(), d->GetDefaultText())
                                                            : -1);
    } else if (auto* indexed = dynamic_cast<TIndexedLookupProp*>(prop)) {
        const auto* d = static_cast<const TIndexedLookupPropDesc*>(indexed->GetPropDesc());
        // Sorting has to be off because the item position itself is stored as the value; in a
        // sorted box the positions would no longer match the lookup list.
        SetSorted(false);
        SetStyle(csDropDownList);
        FillItems(*this, d->LookupList());
        SetItemIndex(d->HasDefault() && !d->IsDefaultNull() ? d->GetDefaultIndex() : -1);
    }
    // Binding comes last, as its copy searches the items just filled. Unless OnCopyData takes
    // over, that copy replaces the default selected above, with no selection if the property has
    // no value. Other property types, nil included, come straight here and keep the items and
    // style of the box.
    m_iface->SetAppProp(prop);
}

void TOAComboBox::Change()
{
    // The completion's own change of the text is no edit of the user's.
    if (m_completing)
        return;
    // Reports the typed text before it is completed. The completion's own changes are not
    // reported, so the completed text reaches the property at a later copy, such as the one on
    // exit.
    TComboBox::Change();
    // Only what the person types is completed: a text shown by code stays as it is.
    if (Style() == csDropDown && !m_deleteFlag && Focused()) {
        const std::string typed = Text();
        const std::size_t n = typed.size();
        int found = -1;
        // An empty text is not completed, and the first matching item ends the search. With Red,
        // Green and Grey, typing "Gre" gives n = 3 and found = 1, so the text becomes "Green";
        // "gre" finds nothing. An item shorter than the typed text cannot match.
        for (int i = 0; n > 0 && i < ItemCount() && found < 0; ++i)
            if (Item(i).compare(0, n, typed) == 0)
                found = i;
        if (found >= 0) {
            // Must be reset on an exception too; if it stayed set, the box would ignore every
            // later change.
            m_completing = true;
            try {
                SetItemIndex(found);
                // Covers the case where selecting the item leaves a different text in the edit
                // field.
                if (Text() != Item(found))
                    SetCaption(Item(found));
            } catch (...) {
                m_completing = false;
                throw;
            }
            m_completing = false;
        }
        // The selection starts behind the typed characters, so the next key replaces the proposed
        // rest. Without a match n is the length of the text, which puts the start at its end.
        SetSel(static_cast<int>(n), static_cast<int>(Text().size()));
    }
    // The flag holds for a single change, so completion resumes with the next one.
    m_deleteFlag = false;
}

bool TOAComboBox::HandleKeyMessage(TInlineKeyMessage& message)
{
    // Passes whether the list is open, where the edit and the check box pass false, so the host
    // can let an open list keep its keys.
    return m_inline->HandleKeyMessage(this, DroppedDown(), message);
}

bool TOAComboBox::HandleDlgCode(TInlineKeyMessage& message)
{
    return m_inline->HandleDlgCode(this, DroppedDown(), message);
}

bool TOAComboBox::WantsKey(int key, unsigned shift) const
{
    return OfferDlgCode(*m_inline, const_cast<TOAComboBox*>(this), DroppedDown(), key, shift) ||
           TComboBox::WantsKey(key, shift);
}

void TOAComboBox::KeyDown(int& key, unsigned shift)
{
    if (OfferKeyDown(*m_inline, this, DroppedDown(), key, shift))
        return;
    if (Style() == csDropDown) {
        // Deleting the proposed rest changes the text, and Change would complete it again at once.
        // The flag suppresses that one completion.
        if (key == VK_DELETE && SelLength() > 0)
            m_deleteFlag = true;
        // Backspace takes the completed part together with the last typed character.
        if (key == VK_BACK && SelLength() > 0 && SelStart() > 0) {
            // After typing "Gre" and completing to "Green", SelStart is 3, so from is 2 and the 5
            // - 2 = 3 characters "een" are selected. Backspace then leaves "Gr". Removing just
            // "en" would leave "Gre", which Change would complete to "Green" again.
            const int from = SelStart() - 1;
            SetSel(from, static_cast<int>(Text().size()) - from);
        }
    }
    // The base class acts on the key last, once the flag and the wider selection are in place.
    TComboBox::KeyDown(key, shift);
}

void TOAComboBox::KeyPress(char& key)
{
    if (!OfferChar(*m_inline, this, DroppedDown(), key))
        TComboBox::KeyPress(key);
}

} // namespace dsk
