/*
 * Keeps the list of live menu editors and updates them together. An editor joins the list when
 * constructed and leaves it when destroyed; the manager is created on first use and deleted by a
 * finalization procedure.
 */
#include "menu/menueditor.hpp"

#include <algorithm>

#include "desktop/finalize.hpp"

namespace menu {
namespace {

TEditorManager* g_manager = nullptr;

void free_manager()
{
    delete g_manager;
    g_manager = nullptr;
}

} // namespace

TEditorManager* EditorManager()
{
    if (!g_manager) {
        g_manager = new TEditorManager();
        dsk::TFinalizationList& registry = dsk::TFinalizationList::Instance();
        if (!registry.IsRegistered(free_manager))
            registry.RegisterFinalizeProcedure(free_manager);
        registry.AddFinalizeProcedure(free_manager);
    }
    return g_manager;
}

void TEditorManager::RemoveEditor(TMenuEditor* e)
{
    m_editors.erase(std::remove(m_editors.begin(), m_editors.end(), e), m_editors.end());
}

void TEditorManager::RefreshAll()
{
    // The count is fixed at the start, so editors added during the pass wait for the next one; the
    // second test covers a list that shrinks.
    const std::size_t count = m_editors.size();
    for (std::size_t i = 0; i < count && i < m_editors.size(); ++i)
        m_editors[i]->UpdateControls();
}

TMenuEditor::TMenuEditor()
{
    if (TEditorManager* m = EditorManager())
        m->AddEditor(this);
}

TMenuEditor::~TMenuEditor()
{
    // Uses g_manager directly, because EditorManager() would create a new manager after
    // finalization.
    if (g_manager)
        g_manager->RemoveEditor(this);
}

// Ends in delete this, so the editor must come from new and must not be touched afterwards.
void TMenuEditor::Free()
{
    if (!m_done) {
        m_done = true;
        DoneEditor();
    }
    delete this;
}

void TMenuEditor::RefreshAll()
{
    if (g_manager)
        g_manager->RefreshAll();
}

} // namespace menu
