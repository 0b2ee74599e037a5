#pragma once
// The module framework: a manager owns its modules and steps all of them together
// through a fixed life cycle; a module overrides the hooks of the steps it takes part in.
//
// Creation, loading, initialisation and analysis run in creation order (`Start`);
// finalisation runs in reverse order, then saving and freeing in creation order
// (`Destroy`, an explicit call because destructors must not throw). Flags pair the
// hooks: DoFinalize only after DoInitialize returned, DoSave only after DoLoad returned,
// DoDestroying only after DoCreated returned; each pair runs at most once.
#include <cstdint>
#include <memory>
#include <utility>

#include "desktop/quorobj.hpp"
#include "desktop/ulist.hpp"

namespace menu {

enum TManagerState : std::uint8_t {
    MS_CREATION,
    MS_LOADING,
    MS_INITIALIZATION,
    MS_ANALIZATION,
    MS_BROWSING,
    MS_FINALIZATION,
    MS_SAVEING,
    MS_DESTRUCTION,
};

class TModule;

class TManager : public dsk::TQuorObject {
public:
    TManager() = default;
    // Frees modules that are still listed, without hooks (Destroy runs the hooks).
    ~TManager() override;
    const char* ClassName() const override { return "TManager"; }

    // CreateModules, LoadModules, InitializeModules, AnalizeModules, Browse.
    void Start();
    // FinalizeModules, SaveModules, FreeModules. A hook that raises does not stop the
    // others: every step still runs, and then the first exception travels on.
    void Destroy();

    void AddModule(TModule* module);
    int GetCount() const;
    // Only in the states MS_INITIALIZATION to MS_FINALIZATION.
    TModule* GetModule(int index) const;
    TManagerState State() const { return m_state; }
    void SetState(TManagerState state) { m_state = state; }

    // Creates a module of class T and registers it with the manager (T's DoCreated runs).
    // A module that never got registered is freed here; a registered one belongs to the
    // manager even when its DoCreated raised.
    template <typename T, typename... Args>
    T* CreateModule(Args&&... args);

protected:
    virtual void DoCreateModules() = 0;
    void CreateModules();
    void LoadModules();
    void InitializeModules();
    void AnalizeModules();
    void Browse();
    void FinalizeModules();
    void SaveModules();
    void FreeModules();

private:
    std::unique_ptr<dsk::TObjectList> m_modules;
    TManagerState m_state = MS_CREATION;
};

class TModule : public dsk::TQuorObject {
public:
    TModule() = default;
    const char* ClassName() const override { return "TModule"; }

    // Registers with the manager, then DoCreated, then FCreated.
    void Create(TManager* manager);
    void Load();
    void Initialize();
    void Analize();
    void Finalize();
    void Save();
    // The destruction hooks; the manager's list frees the object afterwards.
    void Destroy();

    TManager* Manager() const { return m_manager; }
    bool Created() const { return m_created; }
    bool Loaded() const { return m_loaded; }
    bool Initialized() const { return m_initialized; }
    bool Registered() const { return m_registered; }

protected:
    virtual void DoAnalize() {}
    virtual void DoCreated() {}
    virtual void DoDestroying() {}
    virtual void DoFinalize() {}
    virtual void DoInitialize() {}
    virtual void DoLoad() {}
    virtual void DoSave() {}

private:
    TManager* m_manager = nullptr;
    bool m_created = false;
    bool m_loaded = false;
    bool m_initialized = false;
    bool m_registered = false;
};

template <typename T, typename... Args>
T* TManager::CreateModule(Args&&... args)
{
    auto* module = new T(std::forward<Args>(args)...);
    try {
        module->Create(this);
    } catch (...) {
        if (!module->Registered())
            delete module;
        throw;
    }
    return module;
}

} // namespace menu
