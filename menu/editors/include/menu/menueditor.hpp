#pragma once
// Editors bind windowless controls to one 32-bit variable that lives elsewhere (as a
// rule a field of the current player's record): an editor shows the variable in its
// controls, turns clicks into writes, and after every write all live editors of the
// program show their variables again, so several editors of one variable stay in step.
//
// Editors are made with NewEditor (which runs InitEditor, then UpdateControls, once the
// object is whole) and freed with Free (DoneEditor, then unregistration).
#include <utility>
#include <vector>

#include "desktop/quorobj.hpp"

namespace menu {

class TMenuEditor : public dsk::TQuorObject {
public:
    // Registers with the editor manager.
    TMenuEditor();
    // Unregisters (when the manager still exists).
    ~TMenuEditor() override;
    const char* ClassName() const override { return "TMenuEditor"; }

    // Shows the bound data in the controls.
    virtual void UpdateControls() {}
    // Once, after registration; the editor is whole.
    virtual void InitEditor() {}
    // Once, before unregistration.
    virtual void DoneEditor() {}
    // DoneEditor, then delete.
    void Free();

    // Every live editor shows its variable again.
    static void RefreshAll();

    TMenuEditor(const TMenuEditor&) = delete;
    TMenuEditor& operator=(const TMenuEditor&) = delete;

private:
    bool m_done = false;
};

// The program's editors in the order they were made (not owned).
class TEditorManager {
public:
    void AddEditor(TMenuEditor* e) { m_editors.push_back(e); }
    void RemoveEditor(TMenuEditor* e);
    // UpdateControls of each in order; the count is taken once.
    void RefreshAll();
    int Count() const { return static_cast<int>(m_editors.size()); }

private:
    std::vector<TMenuEditor*> m_editors;
};

// The one manager, made on first use and freed by the finalization registry at the end
// (an editor freed after that skips its unregistration).
TEditorManager* EditorManager();

template <class T, class... A>
T* NewEditor(A&&... args)
{
    T* e = new T(std::forward<A>(args)...);
    // An editor that fails to show its data goes again, so no refresh reaches it later.
    try {
        e->InitEditor();
        e->UpdateControls();
    } catch (...) {
        e->Free();
        throw;
    }
    return e;
}

} // namespace menu
