#pragma once
// The two controls through which the tool shows its model: a drop-down list of service
// items (products and the general item) and a list view of the services of one item.
// Linked, choosing an item in the combo box shows its services.
#include <string>
#include <vector>

#include "desktop/comctrls.hpp"
#include "desktop/stdctrls.hpp"
#include "service/services.hpp"

namespace svc {

class TServiceItemComboBox;

class TServiceItemListView : public dsk::TListView {
public:
    explicit TServiceItemListView(dsk::TComponent* owner);
    ~TServiceItemListView() override;
    const char* ClassName() const override { return "TServiceItemListView"; }

    // Rebuild the list after a service ran successfully.
    bool RebuildOnProvided = false;
    TServiceItem* ServiceItem() const { return m_item.get(); }
    // A missing item is an assertion; another item becomes current and the list is rebuilt.
    // The view holds the item it shows.
    void SetServiceItem(TServiceItem* item);
    // Empties the list and lets go of its item (before the items' owner goes).
    void ReleaseServiceItem();
    const TServiceCollectorRef& Collector() const { return m_collector; }
    void SetCollector(TServiceCollectorRef collector) { m_collector = std::move(collector); }
    TServiceItemComboBox* ComboBox() const { return m_combo; }

    // The services of the current item, in the collector's order.
    void Rebuild();
    void AddService(IService* service);
    // Releases every item's service and empties the list.
    void ClearItems();
    // The selected item's service, or null.
    IService* GetSelectedService() const;
    // Asks, then deletes the selected service. The question is a window of its own: its
    // activation may rebuild the list, so the service and item are held meanwhile.
    void DeleteSelected();
    void PrintSelected(int copies);
    // Prints the service (held by the caller) for the current item.
    void PrintService(IService* service, int copies);
    // Runs the selected service for the current item (what a double click does).
    void ExecuteSelected();

protected:
    void DblClick() override;

private:
    friend class TServiceItemComboBox;
    TServiceItemComboBox* m_combo = nullptr;
    TServiceItemRef m_item;
    TServiceCollectorRef m_collector;
};

// Owns the items it lists and lets them go when it goes (the general item excepted, which
// lives as long as the program); clearing the entries frees nothing. An item let go is
// freed once nothing holds it any more (TServiceItem::FreeWhenUnused).
class TServiceItemComboBox : public dsk::TComboBox {
public:
    explicit TServiceItemComboBox(dsk::TComponent* owner);
    ~TServiceItemComboBox() override;
    const char* ClassName() const override { return "TServiceItemComboBox"; }

    TServiceItemListView* ListView() const { return m_listView; }
    void SetListView(TServiceItemListView* listView);
    void SyncListView();
    TServiceItem* GetCurrentServiceItem() const;
    // A named product under its display name unless that text is listed already (without
    // case); the general item under its name; anything else raises EQuorvani. Returns
    // whether the item was listed (and is now owned).
    bool AddServiceItem(TServiceItem* item);
    void SetCurrentServiceItem(TServiceItem* item);
    // Lets go of every item listed before, except those listed now.
    void FreeUnlisted();
    // Empties the entries and lets go of every item it owns.
    void FreeItems();
    void Change() override;

private:
    static void LetGo(std::vector<TServiceItemRef>& items);
    TServiceItemListView* m_listView = nullptr;
    std::vector<TServiceItemRef> m_owned;
    friend class TServiceItemListView;
};

} // namespace svc
