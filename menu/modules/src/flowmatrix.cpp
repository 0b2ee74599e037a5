/*
 * Holds the menu's flows, each an ordered list of screen class names read from one INI section,
 * and moves through them. The position is a flow plus an index into it. The stepping methods move
 * the index and then create and show the screen of that name, while the methods that change the
 * flow only set the position and leave showing to the caller. Init has to fill the flows before a
 * position can be used. The form last shown is remembered so that ReleaseWizard can dismiss it.
 */
#include "menu/flowmatrix.hpp"

#include <algorithm>

#include "menu/format.hpp"
#include "menu/inifiles.hpp"
#include "plat/crt.hpp"

namespace menu {

// Indexed by TFlowState in GetStateName, so the order here must follow that enumeration.
const std::array<std::string_view, FlowStateCount> kFlowStateNames = {
    "FS_DEFAULT",    "FS_QRSTANDARD", "FS_QRDUEL",         "FS_QRWIN",       "FS_QRLOOSE",
    "FS_CHSTANDARD", "FS_CHNEW",      "FS_CHDISQUALIFIED", "FS_CHQUALIFIED", "FS_CHWIN",
    "FS_ADNEW",      "FS_ADSTANDARD", "FS_ADDISQUALIFIED", "FS_ADQUALIFIED", "FS_ADWIN",
    "FS_FIRSTTIME",  "FS_QRESC",      "FS_CHESC",          "FS_ADESC",
};

// --- TFlow --------------------------------------------------------------------------

TFlow::TFlow(const std::string& iniFileName, const std::string& section)
    : m_name(section), m_list(std::make_unique<std::vector<std::string>>())
{
    TSafeIniFile(iniFileName).ReadSectionList(section, m_list.get());
}

// Ignores case and gives -1 for a name the flow does not hold. If a screen is listed twice, its
// first place is returned.
int TFlow::FindIndexWizard(const std::string& className) const
{
    dsk::Assert(m_list != nullptr, "[TFlow.FindIndexWizard], FList was not created!");
    for (std::size_t i = 0; i < m_list->size(); ++i)
        if (plat::iequals((*m_list)[i], className))
            return static_cast<int>(i);
    return -1;
}

int TFlow::GetIndexWizard(const std::string& className) const
{
    const int i = FindIndexWizard(className);
    dsk::Assert(i >= 0, "[TFlow.GetIndexWizard] Could not find wizard [" + className + "]!");
    return i;
}

const std::string& TFlow::GetNameWizard(int index) const
{
    dsk::Assert(m_list != nullptr, "[TFlow.GetNameWizard], FList was not created!");
    dsk::Assert(index >= 0 && index < GetCount(),
                Format("[%s] Illegal position %d given!", {"TFlow.GetNameWizard", index}));
    return (*m_list)[static_cast<std::size_t>(index)];
}

int TFlow::GetCount() const
{
    dsk::Assert(m_list != nullptr, "[TFlow.GetCount], FList was not created!");
    return static_cast<int>(m_list->size());
}

// --- TFlowMatrix --------------------------------------------------------------------

TFlowMatrix::TFlowMatrix() : m_flows(std::make_unique<std::vector<std::unique_ptr<TFlow>>>())
{
}

TFlowMatrix::~TFlowMatrix() = default;

void TFlowMatrix::Init(const std::string& iniFileName)
{
    dsk::Assert(m_flows != nullptr, "[TFlowMatrix.Init], FList was not assigned!");
    std::vector<std::string> names;
    TSafeIniFile(iniFileName).ReadSectionList("FS_Definition", &names);
    // An empty FS_Definition keeps the flows of an earlier Init; on a first call there are none,
    // and the count check below fails.
    if (!names.empty()) {
        m_flows->clear();
        for (const std::string& name : names)
            m_flows->push_back(std::make_unique<TFlow>(iniFileName, name));
    }
    dsk::Assert(static_cast<int>(m_flows->size()) == FlowStateCount,
                Format("[TFlowMatrix.Init] Not all states found, only %d of %d",
                       {static_cast<int>(m_flows->size()), FlowStateCount}));
    m_state = FS_DEFAULT;
    m_index = 0;
}

TFlow& TFlowMatrix::GetFlow(TFlowState state) const
{
    dsk::Assert(m_flows != nullptr, "[TFlowMatrix.GetFlow], FList was not assigned!");
    // The state is the index, so the lines of FS_Definition must stand in the order of TFlowState.
    dsk::Assert(state < m_flows->size(), "[TFlowMatrix.GetFlow], FList is not complete!");
    return *(*m_flows)[state];
}

std::string TFlowMatrix::GetStateName(TFlowState state)
{
    dsk::Assert(state < FlowStateCount, " Parameter 'aState'has an illegal value");
    return std::string(kFlowStateNames[state]);
}

bool TFlowMatrix::IsLastWizard() const
{
    return m_index == GetFlow(m_state).GetCount() - 1;
}

void TFlowMatrix::ShowWizard()
{
    const std::string name = GetFlow(m_state).GetNameWizard(m_index);
    plat::gui::TApplication& app = plat::gui::Application();
    plat::gui::TCustomForm* form = app.CreateFormByClassName(name, &app);
    // A form is created by name alone, so the cast makes sure it is a wizard screen. One that is
    // not gets released before the assertion throws, or it would stay behind.
    auto* screen = dynamic_cast<TWizardScreen*>(form);
    if (!screen) {
        form->Release();
        dsk::Assert(false, "[TFlowMatrix.ShowWizard] " + name + " is no wizard screen!");
    }
    // Stored before the screen runs its own ShowWizard, so a ReleaseWizard called from in there
    // already finds this form.
    m_shown = form;
    screen->ShowWizard();
}

void TFlowMatrix::ShowNextWizard()
{
    dsk::Assert(!IsLastWizard(), "[TFlowMatrix.ShowNextWizard] There are no next states!");
    ++m_index;
    ShowWizard();
}

void TFlowMatrix::ShowPreviousWizard()
{
    dsk::Assert(!IsFirstWizard(), "[TFlowMatrix.ShowPreviousWizard] There are no previous states!");
    --m_index;
    ShowWizard();
}

void TFlowMatrix::SkipWizards(int n)
{
    const int count = GetFlow(m_state).GetCount();
    dsk::Assert(count > 0, "[TFlowMatrix.SkipWizards] There are no wizards to skip!");
    // Added in 64 bits so that a large n cannot overflow before the clamp. In a flow of 5 screens
    // at index 3, n = 4 gives 7 and lands on 4, and n = -9 gives -6 and lands on 0.
    const long long target = static_cast<long long>(m_index) + n;
    m_index = static_cast<int>(std::clamp<long long>(target, 0, count - 1));
    ShowWizard();
}

void TFlowMatrix::ChangeFlow(TFlowState state)
{
    // Keeps the user on the same screen while the flow around it changes: a screen at index 2 here
    // and index 0 there makes the index 0. A flow without that screen is an assertion, raised
    // before either member changes.
    const std::string name = GetFlow(m_state).GetNameWizard(m_index);
    const int index = GetFlow(state).GetIndexWizard(name);
    m_state = state;
    m_index = index;
}

void TFlowMatrix::SetFlowAndIndex(TFlowState state, int index)
{
    m_state = state;
    // The index is checked later, by GetNameWizard when the screen is shown.
    m_index = index;
}

void TFlowMatrix::SetFlowAndWizard(TFlowState state, const std::string& className)
{
    // Looked up first, so an unknown class name leaves the old position as it was.
    const int index = GetFlow(state).GetIndexWizard(className);
    m_state = state;
    m_index = index;
}

void TFlowMatrix::ReleaseWizard()
{
    plat::gui::TCustomForm* shown = m_shown;
    m_shown = nullptr;
    // A screen may have released itself already and be gone.
    const auto& forms = plat::gui::Application().Forms();
    // The search compares addresses only and has to come before Released(), which would otherwise
    // read a form that is gone.
    if (shown && std::find(forms.begin(), forms.end(), shown) != forms.end() && !shown->Released())
        shown->Release();
}

} // namespace menu
