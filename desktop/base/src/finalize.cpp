/*
 * Keeps procedures that have to run at shutdown and runs them in reverse order of activation. A
 * procedure is first registered and later switched on by AddFinalizeProcedure, once there is
 * something to clean up. Finalize then runs the active ones and drops the shared list, which
 * Instance creates on demand.
 */
#include "desktop/finalize.hpp"

#include <cstdint>
#include <cstdio>

namespace dsk {
namespace {

TFinalizationList* g_instance = nullptr;

std::string proc_text(const char* cls, TFinalizeProc proc, const char* what)
{
    char addr[32];
    // Two hex digits per pointer byte, so a 64-bit address is padded to 16 digits.
    std::snprintf(addr, sizeof addr, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(proc)));
    return std::string(cls) + ".AddFinalizeProcedure: Finalization procedure (" + addr + ") " + what +
           "\nThis address can be used to find the procedure.\n"
           "Look it up with: addr2line -f -e <program> <address>\n";
}

} // namespace

void TFinalizationInfo::Execute()
{
    if (m_active && m_proc)
        m_proc();
}

TFinalizationList& TFinalizationList::Instance()
{
    if (!g_instance)
        g_instance = new TFinalizationList();
    return *g_instance;
}

bool TFinalizationList::HasInstance()
{
    return g_instance != nullptr;
}

void TFinalizationList::RegisterFinalizeProcedure(TFinalizeProc proc)
{
    m_entries.Add(new TFinalizationInfo(m_name, proc));
}

bool TFinalizationList::IsRegistered(TFinalizeProc proc) const
{
    for (int i = 0; i < m_entries.GetCount(); ++i)
        if (static_cast<TFinalizationInfo*>(m_entries.Get(i))->IsProcedure(proc))
            return true;
    return false;
}

void TFinalizationList::AddFinalizeProcedure(TFinalizeProc proc)
{
    for (int i = 0; i < m_entries.GetCount(); ++i) {
        auto* info = static_cast<TFinalizationInfo*>(m_entries.Get(i));
        if (!info->IsProcedure(proc))
            continue;
        Assert(!info->Active(), proc_text(ClassName(), proc, "is already added to finalizationlist."));
        info->SetActive(true);
        // ExtractAt takes the entry out without freeing it. Adding it back at the end makes the
        // activation order, not the registration order, decide when it runs.
        m_entries.ExtractAt(i);
        m_entries.Add(info);
        return;
    }
    Assert(false, proc_text(ClassName(), proc, "should be registered."));
}

void TFinalizationList::FinalizeAll()
{
    // Last activated runs first, so a procedure can still use what was set up before it. An entry
    // is deleted only after its procedure has returned.
    for (int i = m_entries.GetCount() - 1; i >= 0; --i) {
        static_cast<TFinalizationInfo*>(m_entries.Get(i))->Execute();
        m_entries.Delete(i);
    }
}

void TFinalizationList::Finalize()
{
    if (!g_instance)
        return;
    try {
        g_instance->FinalizeAll();
        // Reached only when no procedure threw. The pointer is cleared before the delete, so
        // HasInstance is already false while the list is destroyed.
        g_instance->m_finalizing = true;
        TFinalizationList* list = g_instance;
        g_instance = nullptr;
        delete list;
    } catch (...) {
        if (AnnotateException("TFinalizationList", ".Finalize: ", "Error during freeing all instances."))
            throw;
    }
}

void TFinalizationList::Destroy(TFinalizationList* list)
{
    if (!list)
        return;
    Assert(list->m_finalizing || list != g_instance,
           std::string(list->ClassName()) + ".Destroy: Use class procedure Finalize instead of Destroy");
    delete list;
}

} // namespace dsk
