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
    TServiceItem* ServiceItem() const { return m_item; }
    // A missing item is an assertion; another item becomes current and the list is rebuilt.
    void SetServiceItem(TServiceItem* item);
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
    void DeleteSelected();
    void PrintSelected(int copies);
    // Runs the selected service for the current item (what a double click does).
    void ExecuteSelected();

protected:
    void DblClick() override;

private:
    friend class TServiceItemComboBox;
    TServiceItemComboBox* m_combo = nullptr;
    TServiceItem* m_item = nullptr;
    TServiceCollectorRef m_collector;
};

// Owns the items it lists and frees them when it goes (the general item excepted, which
// lives as long as the program); clearing the entries frees nothing.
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
    // Frees every item listed since the last call, except those listed now.
    void FreeUnlisted();
    // Empties the entries and frees every item it owns (the list view must not show one).
    void FreeItems();
    void Change() override;

private:
    TServiceItemListView* m_listView = nullptr;
    std::vector<TServiceItem*> m_owned;
    friend class TServiceItemListView;
};

} // namespace svc
