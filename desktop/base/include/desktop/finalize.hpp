#pragma once
// `TFinalizationList`: the process-wide registry through which every global object of
// the desktop programs is freed at program end, the object created last first.
//
// The pattern: a unit keeps a global pointer and a free procedure; it registers the
// procedure once (`RegisterFinalizeProcedure`), adds it when the object is created
// (`AddFinalizeProcedure`), and `Finalize` at program end runs the added procedures in
// reverse order of adding. A procedure registered but never added is never called.
#include <memory>
#include <string>

#include "desktop/quorobj.hpp"
#include "desktop/ulist.hpp"

namespace dsk {

using TFinalizeProc = void (*)();

class TFinalizationInfo : public TQuorObject {
public:
    TFinalizationInfo(std::string name, TFinalizeProc proc) : m_name(std::move(name)), m_proc(proc) {}
    const char* ClassName() const override { return "TFinalizationInfo"; }
    bool IsProcedure(TFinalizeProc proc) const { return m_proc == proc; }
    // Calls the procedure when active.
    virtual void Execute();
    bool Active() const { return m_active; }
    void SetActive(bool a) { m_active = a; }

private:
    std::string m_name;
    TFinalizeProc m_proc;
    bool m_active = false;
};

class TFinalizationList : public TQuorObject {
public:
    const char* ClassName() const override { return "TFinalizationList"; }

    // The one registry, created on first use.
    static TFinalizationList& Instance();
    // Runs every active procedure, the last added first, and frees the registry. An
    // exception from a procedure gets the note "<TFinalizationList.Finalize: Error during
    // freeing all instances.>" and travels on; procedures not yet run stay unrun. Without
    // a registry it does nothing.
    static void Finalize();
    // Only `Finalize` may free the registry: anything else is the assertion "...: Use
    // class procedure Finalize instead of Destroy", raised before the registry is freed.
    static void Destroy(TFinalizationList* list);
    static bool HasInstance();

    void RegisterFinalizeProcedure(TFinalizeProc proc);
    bool IsRegistered(TFinalizeProc proc) const;
    // Activates the registered entry and moves it to the end. An unregistered procedure
    // or one added twice is an assertion failure naming the procedure's address.
    void AddFinalizeProcedure(TFinalizeProc proc);
    int GetCount() const { return m_entries.GetCount(); }

private:
    TFinalizationList() : m_entries(false) {}
    ~TFinalizationList() override = default;
    void FinalizeAll();

    bool m_finalizing = false;
    TObjectList m_entries;
    std::string m_name;
};

} // namespace dsk
