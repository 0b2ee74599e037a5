/*
 * Takes a set of modules through a fixed life cycle: creation, loading, initialising and analysing
 * on the way up, then finalising, saving and freeing on the way down. For each phase the manager
 * sets its state first and then calls the matching method of its modules, which asserts that state
 * before running its own hook, so a phase cannot run out of turn. Modules remember in flags which
 * phases they completed, and the teardown undoes just those. Start stops at the first exception,
 * while Destroy carries on through its three steps and rethrows the first one at the end.
 */
#include "menu/basemanager.hpp"

#include <exception>

#include "menu/inifiles.hpp"

namespace menu {

using dsk::Assert;

TManager::~TManager() = default;

void TManager::Start()
{
    // Each step parses an INI file once, however many modules read it.
    for (void (TManager::*fn)() :
         {&TManager::CreateModules, &TManager::LoadModules, &TManager::InitializeModules, &TManager::AnalizeModules}) {
        const TIniReadScope scope;
        (this->*fn)();
    }
    // Browse only sets the state; Start then returns, with the modules ready and GetModule still
    // usable.
    Browse();
}

void TManager::Destroy()
{
    // Holds the first failure while the later steps still run, so a module that fails to finalise
    // keeps neither the save nor the freeing from happening.
    std::exception_ptr first;
    auto step = [&](void (TManager::*fn)()) {
        const TIniReadScope scope;
        try {
            (this->*fn)();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    };
    step(&TManager::FinalizeModules);
    step(&TManager::SaveModules);
    step(&TManager::FreeModules);
    if (first)
        std::rethrow_exception(first);
}

void TManager::AddModule(TModule* module)
{
    Assert(m_modules != nullptr, "TManager.AddModule: FModules not assigned.");
    Assert(module != nullptr, "TManager.AddModule: aModule not assigned.");
    // Modules register themselves here from TModule.Create, and the order of those calls is the
    // order in which the later phases walk the list.
    Assert(m_state == MS_CREATION, "TManager.AddModule: Not in MS_CREATION state.");
    m_modules->Add(module);
}

int TManager::GetCount() const
{
    Assert(m_modules != nullptr, "TManager.GetCount: FModules not assigned.");
    return m_modules->GetCount();
}

TModule* TManager::GetModule(int index) const
{
    Assert(m_modules != nullptr, "TManager.GetModule: FModules not assigned.");
    // The range test depends on the order of the state constants. Loading, saving and destruction
    // lie outside it, which is why those loops read m_modules directly instead of calling
    // GetModule.
    Assert(m_state >= MS_INITIALIZATION && m_state <= MS_FINALIZATION,
           "TManager.GetModule: Modules are only accessible during \r\n"
           "initialization, analization, browsing and finalization.");
    return static_cast<TModule*>(m_modules->Get(index));
}

void TManager::CreateModules()
{
    SetState(MS_CREATION);
    Assert(m_modules == nullptr, "TManager.CreateModules: FModules should not be assigned yet.");
    m_modules = std::make_unique<dsk::TObjectList>(false);
    DoCreateModules();
}

void TManager::LoadModules()
{
    SetState(MS_LOADING);
    Assert(m_modules != nullptr, "TManager.LoadModules: FModules not assigned.");
    for (int i = 0; i < m_modules->GetCount(); ++i)
        static_cast<TModule*>(m_modules->Get(i))->Load();
}

void TManager::InitializeModules()
{
    SetState(MS_INITIALIZATION);
    for (int i = 0; i < GetCount(); ++i)
        GetModule(i)->Initialize();
}

void TManager::AnalizeModules()
{
    SetState(MS_ANALIZATION);
    for (int i = 0; i < GetCount(); ++i)
        GetModule(i)->Analize();
}

void TManager::Browse()
{
    SetState(MS_BROWSING);
}

// Every module is finalised even when one raises; the first exception travels on.
void TManager::FinalizeModules()
{
    SetState(MS_FINALIZATION);
    std::exception_ptr first;
    // Runs backwards, so a module finalises while those created before it are still initialised.
    for (int i = GetCount() - 1; i >= 0; --i) {
        try {
            GetModule(i)->Finalize();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void TManager::SaveModules()
{
    SetState(MS_SAVEING);
    Assert(m_modules != nullptr, "TManager.SaveModules: FModules not assigned.");
    std::exception_ptr first;
    for (int i = 0; i < m_modules->GetCount(); ++i) {
        try {
            static_cast<TModule*>(m_modules->Get(i))->Save();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// Runs every module's destruction hooks in creation order, then frees the list and all
// modules; the first exception of a hook travels on afterwards.
void TManager::FreeModules()
{
    SetState(MS_DESTRUCTION);
    Assert(m_modules != nullptr, "TManager.FreeModules: FModules not assigned.");
    std::exception_ptr first;
    for (int i = 0; i < m_modules->GetCount(); ++i) {
        try {
            static_cast<TModule*>(m_modules->Get(i))->Destroy();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    m_modules.reset();
    if (first)
        std::rethrow_exception(first);
}

void TModule::Create(TManager* manager)
{
    Assert(manager != nullptr, "TModule.Create: [aManager] not assigned.");
    m_manager = manager;
    Assert(manager->State() == MS_CREATION, "TModule.Create: Manager not in MS_CREATION state.");
    // Registers before the hook runs, so a module whose DoCreated throws is already in the list.
    // Its m_created stays unset, and Destroy then leaves out DoDestroying for it.
    manager->AddModule(this);
    m_registered = true;
    DoCreated();
    m_created = true;
}

void TModule::Load()
{
    Assert(m_manager->State() == MS_LOADING, "TModule.Load: Manager not in MS_LOADING state.");
    DoLoad();
    // Set after the hook returns: a module whose load threw is not saved, so half-loaded data does
    // not replace what is on disk.
    m_loaded = true;
}

void TModule::Initialize()
{
    Assert(m_manager->State() == MS_INITIALIZATION, "TModule.Initialize: Manager not in MS_INITIALIZATION state.");
    DoInitialize();
    m_initialized = true;
}

void TModule::Analize()
{
    Assert(m_manager->State() == MS_ANALIZATION, "TModule.Analize: Manager not in MS_ANALIZATION state.");
    // Keeps no flag, because no step of the teardown pairs with the analysis.
    DoAnalize();
}

void TModule::Finalize()
{
    Assert(m_manager->State() == MS_FINALIZATION, "TModule.Finalize: Manager not in MS_FINALIZATION state.");
    // The flag is cleared before the hook, so a hook that throws is not run again by a second
    // call, and a module that did not finish Initialize is passed over.
    if (m_initialized) {
        m_initialized = false;
        DoFinalize();
    }
}

void TModule::Save()
{
    Assert(m_manager->State() == MS_SAVEING, "TModule.Save: Manager not in MS_SAVEING state.");
    if (m_loaded) {
        m_loaded = false;
        DoSave();
    }
}

void TModule::Destroy()
{
    Assert(m_manager != nullptr && m_manager->State() == MS_DESTRUCTION,
           "TModule.Destroy: Manager not in MS_DESTRUCTION state.");
    if (m_created) {
        m_created = false;
        DoDestroying();
    }
    // After this a second Destroy fails the assertion above, which is why that one tests the
    // manager for null first.
    m_manager = nullptr;
}

} // namespace menu
