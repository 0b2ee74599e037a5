#include "service/serviceinterface.hpp"

#include <algorithm>

#include "desktop/cp1252.hpp"
#include "desktop/quormessages.hpp"
#include "desktop/quorobj.hpp"

namespace svc {

namespace {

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
    if (m_combo && m_combo->m_listView == this)
        m_combo->m_listView = nullptr;
}

void TServiceItemListView::SetServiceItem(TServiceItem* item)
{
    DSK_ASSERT(item != nullptr, std::string(ClassName()) + ".SetServiceItem: ServiceItem bestaat niet.");
    if (item == m_item)
        return;
    m_item = item;
    Rebuild();
}

void TServiceItemListView::Rebuild()
{
    ClearItems();
    if (!m_collector || !m_item)
        return;
    std::vector<TServiceRef> services;
    m_collector->CollectServices(m_item, services);
    for (const TServiceRef& s : services)
        if (s)
            AddService(s.get());
}

void TServiceItemListView::AddService(IService* service)
{
    service->AddRef(); // released by ClearItems or DeleteSelected
    AddItem(service->GetName(), service->GetImageIndex(), service->GetDescription(), service);
}

void TServiceItemListView::ClearItems()
{
    std::vector<IService*> held;
    for (int i = 0; i < ItemCount(); ++i)
        held.push_back(static_cast<IService*>(ItemData(i)));
    Clear();
    for (IService* s : held)
        s->Release();
}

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
    TServiceRef hold(service); // the service may rebuild the list while it runs
    if (service->Execute(m_item)) {
        if (RebuildOnProvided)
            Rebuild();
    } else {
        ShowServiceError("De service '%s' kon niet gestart worden.", service->GetName());
    }
}

void TServiceItemListView::DeleteSelected()
{
    IService* service = GetSelectedService();
    if (!service || !service->CanDelete())
        return;
    if (dsk::QuorMessageBox(Fill("Wilt u service '%s' verwijderen?", service->GetName()), dsk::qmtConfirmation,
                            dsk::qmbYesNo, dsk::qmdYes) != dsk::qmrYes)
        return;
    TServiceRef hold(service);
    if (!service->Delete(m_item)) {
        ShowServiceError("De service '%s' kon niet verwijderd worden.", service->GetName());
        return;
    }
    const int index = Selected();
    SetSelected(-1);
    DeleteItem(index);
    service->Release(); // the list item's reference
    if (index < ItemCount())
        Arrange();
}

void TServiceItemListView::PrintSelected(int copies)
{
    IService* service = GetSelectedService();
    if (!service || !service->CanPrint())
        return;
    TServiceRef hold(service);
    if (!service->Print(m_item, copies))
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
    for (TServiceItem* item : m_owned)
        dsk::TObject::Free(item);
}

void TServiceItemComboBox::SetListView(TServiceItemListView* listView)
{
    DSK_ASSERT(listView != nullptr, std::string(ClassName()) + ".SetListView: ListView bestaat niet.");
    if (listView == m_listView)
        return;
    m_listView = listView;
    listView->m_combo = this;
    SyncListView();
}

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
        std::find(m_owned.begin(), m_owned.end(), item) == m_owned.end())
        m_owned.push_back(item);
    return true;
}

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

void TServiceItemComboBox::FreeUnlisted()
{
    std::vector<TServiceItem*> kept;
    for (TServiceItem* item : m_owned) {
        bool listed = false;
        for (int i = 0; i < ItemCount() && !listed; ++i)
            listed = ItemObject(i) == item;
        if (listed)
            kept.push_back(item);
        else if (m_listView && m_listView->ServiceItem() == item)
            kept.push_back(item); // still shown; freed after the view moves on
        else
            dsk::TObject::Free(item);
    }
    m_owned = std::move(kept);
}

} // namespace svc
