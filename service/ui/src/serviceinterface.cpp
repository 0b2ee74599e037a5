/*
 * Shows the services of one service item in a list view and lets a combo box choose that item. A
 * choice runs through Change and SyncListView to SetServiceItem, after which the list asks its
 * collector for the services and fills itself. Rows carry a hand-counted reference to their
 * service, and the combo holds the products added to it, so both must be emptied through their own
 * methods. List and combo point at each other without owning. Running, deleting and printing hold
 * the service and its item, since the list may be rebuilt meanwhile.
 */
#include "service/serviceinterface.hpp"

#include <algorithm>

#include "desktop/cp1252.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorobj.hpp"

namespace svc {

namespace {

// Replaces the first %s only and does not look at the inserted text again, so a percent sign in a
// service name does no harm. A pattern without %s comes back unchanged.
std::string Fill(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

void ShowServiceError(const char* pattern, const std::string& name)
{
    dsk::QuorMessageBox(Fill(pattern, name), dsk::qmtError, dsk::qmbOK, dsk::qmdOK);
}

} // namespace

// ---------------------------------------------------------------------------------------
// List view

TServiceItemListView::TServiceItemListView(dsk::TComponent* owner) : dsk::TListView(owner)
{
}

TServiceItemListView::~TServiceItemListView()
{
    // Emptying the view as it goes changes the selection; the form's handler, whose controls
    // may be gone already, must not hear of it.
    OnSelectItem = nullptr;
    m_collector = TServiceCollectorRef();
    ClearItems();
    m_item = TServiceItemRef();
    // The combo may have been given another list view since; its pointer is cleared only if it
    // still leads here.
    if (m_combo && m_combo->m_listView == this)
        m_combo->m_listView = nullptr;
}

// Setting the item already shown does nothing, so a fresh look at its services takes a Rebuild.
// The new reference is stored first because Rebuild reads m_item.
void TServiceItemListView::SetServiceItem(TServiceItem* item)
{
    DSK_ASSERT(item != nullptr, std::string(ClassName()) + ".SetServiceItem: ServiceItem bestaat niet.");
    if (item == m_item.get())
        return;
    m_item = TServiceItemRef(item);
    Rebuild();
}

// Rows go before the item they were collected for. With m_item empty, setting the same item later
// fills the list again.
void TServiceItemListView::ReleaseServiceItem()
{
    ClearItems();
    m_item = TServiceItemRef();
}

// Without a collector or an item the list simply stays empty. The local vector holds the services
// until AddService has taken a reference for each row.
void TServiceItemListView::Rebuild()
{
    ClearItems();
    if (!m_collector || !m_item)
        return;
    std::vector<TServiceRef> services;
    m_collector->CollectServices(m_item.get(), services);
    for (const TServiceRef& s : services)
        if (s)
            AddService(s.get());
}

void TServiceItemListView::AddService(IService* service)
{
    service->AddRef(); // released by ClearItems or DeleteSelected
    AddItem(service->GetName(), service->GetImageIndex(), service->GetDescription(), service);
}

// Pointers are gathered first, the rows removed next and the references released last. Releasing
// earlier could destroy a service while a row, or a selection handler run by Clear, still reaches
// it.
void TServiceItemListView::ClearItems()
{
    std::vector<IService*> held;
    for (int i = 0; i < ItemCount(); ++i)
        held.push_back(static_cast<IService*>(ItemData(i)));
    Clear();
    for (IService* s : held)
        s->Release();
}

// The pointer is borrowed from the row: a caller that may cause a rebuild must take its own
// TServiceRef, as the methods below do.
IService* TServiceItemListView::GetSelectedService() const
{
    const int i = Selected();
    return i < 0 ? nullptr : static_cast<IService*>(ItemData(i));
}

void TServiceItemListView::DblClick()
{
    ExecuteSelected();
}

void TServiceItemListView::ExecuteSelected()
{
    IService* service = GetSelectedService();
    if (!service)
        return;
    // The service opens windows whose activation may rebuild the list and refill the
    // products: it and its item are held while it runs.
    TServiceRef hold(service);
    const TServiceItemRef item(m_item);
    if (service->Execute(item.get())) {
        // The list is collected again only after a service that succeeded, and only if the owner
        // asked for that through RebuildOnProvided.
        if (RebuildOnProvided)
            Rebuild();
    } else {
        ShowServiceError("De service '%s' kon niet gestart worden.", service->GetName());
    }
}

// The row goes only after the user has agreed and the service reports its deletion as done. It is
// looked up by pointer afterwards, since the index from before the question may no longer hold.
void TServiceItemListView::DeleteSelected()
{
    IService* selected = GetSelectedService();
    if (!selected || !selected->CanDelete())
        return;
    const TServiceRef service(selected);
    const TServiceItemRef item(m_item);
    if (dsk::QuorMessageBox(Fill("Wilt u service '%s' verwijderen?", service->GetName()), dsk::qmtConfirmation,
                            dsk::qmbYesNo, dsk::qmdYes) != dsk::qmrYes)
        return;
    if (!service->Delete(item.get())) {
        ShowServiceError("De service '%s' kon niet verwijderd worden.", service->GetName());
        return;
    }
    int index = -1;
    for (int i = 0; i < ItemCount() && index < 0; ++i)
        if (ItemData(i) == static_cast<void*>(service.get()))
            index = i;
    if (index < 0) {
        // The list was rebuilt while the question was up: what it shows now may still name
        // what was deleted.
        Rebuild();
        return;
    }
    // The selection is dropped first, so that it does not point at the row being removed.
    SetSelected(-1);
    DeleteItem(index);
    service->Release(); // the list item's reference
    // Rows need closing up only when one followed: deleting index 2 of three rows leaves two, and
    // 2 < 2 skips it.
    if (index < ItemCount())
        Arrange();
}

void TServiceItemListView::PrintSelected(int copies)
{
    IService* selected = GetSelectedService();
    if (!selected || !selected->CanPrint())
        return;
    const TServiceRef service(selected);
    PrintService(service.get(), copies);
}

// Can be called with a service that is not selected, so it checks for null and CanPrint itself and
// takes its own hold.
void TServiceItemListView::PrintService(IService* service, int copies)
{
    if (!service || !service->CanPrint())
        return;
    const TServiceRef hold(service);
    const TServiceItemRef item(m_item);
    if (!service->Print(item.get(), copies))
        ShowServiceError("De service '%s' kon niet afgedrukt worden.", service->GetName());
}

// ---------------------------------------------------------------------------------------
// Combo box

TServiceItemComboBox::TServiceItemComboBox(dsk::TComponent* owner) : dsk::TComboBox(owner)
{
    SetStyle(dsk::csDropDownList);
}

TServiceItemComboBox::~TServiceItemComboBox()
{
    if (m_listView && m_listView->m_combo == this)
        m_listView->m_combo = nullptr;
    m_listView = nullptr;
    OnChange = nullptr; // the entries go with the widget; nobody hears of it
    LetGo(m_owned);
}

// Links both ways and then synchronises, so the list at once shows the item already chosen in the
// combo.
void TServiceItemComboBox::SetListView(TServiceItemListView* listView)
{
    DSK_ASSERT(listView != nullptr, std::string(ClassName()) + ".SetListView: ListView bestaat niet.");
    if (listView == m_listView)
        return;
    m_listView = listView;
    listView->m_combo = this;
    SyncListView();
}

// With nothing chosen the list view is left alone and keeps the item it had.
void TServiceItemComboBox::SyncListView()
{
    if (m_listView && ItemIndex() >= 0)
        m_listView->SetServiceItem(GetCurrentServiceItem());
}

void TServiceItemComboBox::Change()
{
    dsk::TComboBox::Change();
    SyncListView();
}

TServiceItem* TServiceItemComboBox::GetCurrentServiceItem() const
{
    const int i = ItemIndex();
    return i < 0 ? nullptr : static_cast<TServiceItem*>(ItemObject(i));
}

// False means the item was not listed and not taken over: a product without a name, or one whose
// display name is already there in any case, such as "Editor" after "EDITOR". Entries store a bare
// pointer; for products the reference in m_owned keeps it valid. A type that is neither product
// nor general item raises an exception.
bool TServiceItemComboBox::AddServiceItem(TServiceItem* item)
{
    std::string text;
    if (item->InheritsFrom(TQuorApplication::StaticClass())) {
        if (item->Name->FToString().empty())
            return false;
        text = item->GetDisplayName();
        for (int i = 0; i < ItemCount(); ++i)
            if (dsk::AnsiLowerCase(Item(i)) == dsk::AnsiLowerCase(text))
                return false;
    } else if (item->InheritsFrom(TGeneralServiceItem::StaticClass())) {
        text = item->Name->FToString();
    } else {
        throw dsk::EQuorvani(ClassName(),
                             ".AddServiceItem: ", Fill("Ongeldig type service item: \"%s\"", item->ClassName()));
    }
    AddItem(text, item);
    // The general item lives as long as the program; the products become ours.
    if (item->InheritsFrom(TQuorApplication::StaticClass()) &&
        std::none_of(m_owned.begin(), m_owned.end(), [&](const TServiceItemRef& r) { return r.get() == item; }))
        m_owned.push_back(TServiceItemRef(item));
    return true;
}

// The entry is found by display name, not by pointer, so the item must have been listed under its
// present name or the assertion fails.
void TServiceItemComboBox::SetCurrentServiceItem(TServiceItem* item)
{
    DSK_ASSERT(item != nullptr, std::string(ClassName()) + ".SetCurrentServiceItem: ServiceItem bestaat niet.");
    if (item == GetCurrentServiceItem())
        return;
    const int i = IndexOf(item->GetDisplayName());
    DSK_ASSERT(i >= 0, std::string(ClassName()) + ".SetCurrentServiceItem: " +
                           Fill("ServiceItem '%s' niet gevonden.", item->Name->FToString()));
    SetItemIndex(i); // the layer runs Change for a change made by code
}

// The entries go first, as they hold bare pointers. Swapping into a local vector leaves m_owned
// empty before the first item is let go.
void TServiceItemComboBox::FreeItems()
{
    Clear();
    std::vector<TServiceItemRef> owned;
    owned.swap(m_owned);
    LetGo(owned);
}

// For products whose entry has left the list while m_owned still holds them: with A, B and C owned
// and only A and C listed, B is let go.
void TServiceItemComboBox::FreeUnlisted()
{
    std::vector<TServiceItemRef> kept, gone;
    for (TServiceItemRef& item : m_owned) {
        bool listed = false;
        for (int i = 0; i < ItemCount() && !listed; ++i)
            listed = ItemObject(i) == item.get();
        (listed ? kept : gone).push_back(std::move(item));
    }
    m_owned = std::move(kept);
    LetGo(gone);
}

// Drops the references first and then offers each item to FreeWhenUnused by its bare pointer. An
// item may occur only once in the vector, or it would be offered twice; the check in
// AddServiceItem sees to that.
void TServiceItemComboBox::LetGo(std::vector<TServiceItemRef>& items)
{
    // The owner's hold goes last: whatever else holds an item (a list view showing it, a
    // report, a form) keeps it until it lets go.
    std::vector<TServiceItem*> raw;
    for (const TServiceItemRef& r : items)
        raw.push_back(r.get());
    items.clear();
    for (TServiceItem* item : raw)
        TServiceItem::FreeWhenUnused(item);
}

} // namespace svc
