/*
 * Ties single controls to 32-bit integers that live outside the editors. UpdateControls carries
 * the integer to the control; the click and change handlers carry the control's state back and
 * call RefreshAll, so that other editors can follow the new value. The picture and text editors
 * only read their integer, while the page editor keeps its selection in its own m_current. The
 * integers are held by pointer and must stay valid for as long as an editor can be refreshed.
 */
#include "menu/simpleeditors.hpp"

#include <algorithm>

#include "menu/mdltranslation.hpp"
#include "menu/menumanager.hpp"
#include "menu/soundcalls.hpp"

namespace menu {

// --- TRadioButtonEditor -----------------------------------------------------------

TRadioButtonEditor::TRadioButtonEditor(std::int32_t* data, std::vector<TGDIRadioButton*> buttons)
{
    Setdata(data);
    m_buttons = std::move(buttons);
    // The button's position in the list is the value it stands for, so reordering the list changes
    // what gets stored. The captured this is why the destructor clears the handlers, which needs
    // the buttons to outlive the editor.
    for (TGDIRadioButton* b : m_buttons)
        b->OnClick = [this](dsk::TObject* sender) { ButtonClick(sender); };
}

TRadioButtonEditor::~TRadioButtonEditor()
{
    for (TGDIRadioButton* b : m_buttons)
        b->OnClick = nullptr;
    m_buttons.clear();
    m_data = nullptr;
}

void TRadioButtonEditor::Setdata(std::int32_t* data)
{
    dsk::Assert(data != nullptr, "TRadioButtonEditor.Setdata, Could not handle unassigned data");
    m_data = data;
}

void TRadioButtonEditor::UpdateControls()
{
    if (!m_data)
        return;
    // A value that matches no position, such as -1, leaves all the buttons unchecked.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->SetChecked(static_cast<std::int32_t>(i) == *m_data);
}

void TRadioButtonEditor::ButtonClick(dsk::TObject* sender)
{
    if (!m_data)
        return;
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), sender);
    if (it == m_buttons.end())
        return;
    sound::PlayPlayerEffect(SNDFX_RADIO);
    *m_data = static_cast<std::int32_t>(it - m_buttons.begin());
    RefreshAll();
}

// --- TImageEditor -----------------------------------------------------------------

TImageEditor::TImageEditor(std::int32_t* data, std::vector<TTarga*> pictures, TGDIGraphic* image)
    : m_data(data), m_image(image), m_pictures(std::move(pictures))
{
    dsk::Assert(m_data != nullptr, "TImageEditor.Create, Unable to create editor without Data");
    // The conversion to unsigned lets one comparison catch both ends: -1 becomes 4294967295 and
    // fails the size check below, as does any index in an empty list.
    m_shown = static_cast<std::uint32_t>(*m_data);
    dsk::Assert(m_shown < m_pictures.size(), "TImageEditor.Create, current index is larger than the list");
    Show(m_shown);
}

void TImageEditor::Show(std::uint32_t index)
{
    // The index is not checked here; both callers compare it with the list size first. m_shown is
    // recorded even without an image control.
    m_shown = index;
    if (!m_image)
        return;
    m_image->LinkedGraphic().Assign(m_pictures[index]);
    m_image->HostChanged();
}

void TImageEditor::UpdateControls()
{
    if (!m_data)
        return;
    const auto v = static_cast<std::uint32_t>(*m_data);
    // Unlike the constructor, a refresh tolerates a value outside the list and keeps the last
    // picture. The second test avoids assigning the same picture again at every refresh.
    if (v < m_pictures.size() && v != m_shown)
        Show(v);
}

// --- TInfoTextEditor --------------------------------------------------------------

TInfoTextEditor::TInfoTextEditor(std::int32_t* data, std::vector<TLanguageText> texts, TGDILabel* label)
    : m_label(label), m_texts(std::move(texts))
{
    SetData(data);
}

void TInfoTextEditor::SetData(std::int32_t* data)
{
    dsk::Assert(data != nullptr, "TInfoTextEditor.SetData, Could not handle unassigned data");
    m_data = data;
}

void TInfoTextEditor::UpdateControls()
{
    if (!m_data || !m_label)
        return;
    const auto v = static_cast<std::uint32_t>(*m_data);
    // A negative value turns into a large unsigned one and stops here too, so the previous caption
    // stays.
    if (v >= m_texts.size())
        return;
    // Stays empty when there is no translation module, in which case the label is cleared.
    std::string text;
    if (GlobalMenuManager && GlobalMenuManager->TranslationModule())
        GlobalMenuManager->TranslationModule()->GetText(m_texts[v], text);
    m_label->SetCaption(text);
}

// --- TCheckBoxEditor --------------------------------------------------------------

TCheckBoxEditor::TCheckBoxEditor(std::int32_t* data, TGDICheckBox* box, TGDILabel* caption)
    : m_box(box), m_caption(caption), m_data(data)
{
    if (m_box)
        m_box->OnClick = [this](dsk::TObject*) { BoxClick(); };
    if (m_caption)
        m_caption->OnClick = [this](dsk::TObject*) {
            // A click on the caption has to flip the box itself before BoxClick, which stores
            // whatever state the box has by then.
            m_box->SetChecked(!m_box->Checked());
            BoxClick();
        };
}

TCheckBoxEditor::~TCheckBoxEditor()
{
    if (m_box)
        m_box->OnClick = nullptr;
    if (m_caption)
        m_caption->OnClick = nullptr;
    m_data = nullptr;
}

void TCheckBoxEditor::UpdateControls()
{
    if (!m_data || !m_box)
        return;
    // Any nonzero value counts as checked. A stored 5 shows a checked box and stays 5 until a
    // click, which writes only 0 or 1.
    if (m_box->Checked() != (*m_data != 0))
        m_box->SetChecked(*m_data != 0);
}

void TCheckBoxEditor::BoxClick()
{
    sound::PlayPlayerEffect(SNDFX_RADIO);
    if (m_data)
        *m_data = m_box->Checked() ? 1 : 0;
    RefreshAll();
}

// --- TSliderEditor ----------------------------------------------------------------

TSliderEditor::TSliderEditor(std::int32_t* data, TGDISlider* slider) : m_slider(slider), m_data(data)
{
    if (m_slider)
        m_slider->OnChange = [this](dsk::TObject*) { SliderChange(); };
}

TSliderEditor::~TSliderEditor()
{
    if (m_slider)
        m_slider->OnChange = nullptr;
    m_slider = nullptr;
    m_data = nullptr;
}

void TSliderEditor::UpdateControls()
{
    if (!m_data || !m_slider)
        return;
    if (m_slider->Position() != *m_data)
        m_slider->SetPosition(*m_data);
}

void TSliderEditor::SliderChange()
{
    // The new position is stored before OnChange runs, so a handler that reads the integer sees
    // the current value, and anything it changes is in place for the refresh that follows.
    if (m_data)
        *m_data = m_slider->Position();
    if (OnChange)
        OnChange(this);
    RefreshAll();
}

// --- TComboBoxEditor --------------------------------------------------------------

TComboBoxEditor::TComboBoxEditor(std::int32_t* data, plat::gui::TComboBox* box) : m_box(box), m_data(data)
{
    if (m_box)
        m_box->OnChange = [this](dsk::TObject*) { BoxChange(); };
}

TComboBoxEditor::~TComboBoxEditor()
{
    if (m_box)
        m_box->OnChange = nullptr;
    m_box = nullptr;
    m_data = nullptr;
}

void TComboBoxEditor::UpdateControls()
{
    if (!m_data || !m_box)
        return;
    // With three items only 0 to 2 are applied; any other value leaves the selection alone and is
    // not corrected in the data.
    if (*m_data >= 0 && *m_data < m_box->ItemCount() && *m_data != m_box->ItemIndex())
        m_box->SetItemIndex(*m_data);
}

void TComboBoxEditor::BoxChange()
{
    // A negative index means nothing is selected, and the stored value is then kept.
    if (m_box->ItemIndex() < 0)
        return;
    if (m_data)
        *m_data = m_box->ItemIndex();
    RefreshAll();
}

// --- TPageControlEditor -----------------------------------------------------------

TPageControlEditor::TPageControlEditor(std::vector<TGDIRadioButton*> buttons, std::vector<TGDIPanel*> pages)
{
    // Buttons and pages are paired by position, and UpdateControls indexes both lists by the
    // button count, so unequal sizes are refused. The check comes before the moves because it
    // reads the sizes of the parameters.
    dsk::Assert(buttons.size() == pages.size(),
                "[TPageControlEditor.Create] The number of elements in arrays do not match!\\nNrButtons = " +
                    std::to_string(buttons.size()) + "\\nNrPanels  = " + std::to_string(pages.size()) + "\\n");
    m_buttons = std::move(buttons);
    m_pages = std::move(pages);
    for (TGDIRadioButton* b : m_buttons)
        b->OnClick = [this](dsk::TObject* sender) { ButtonClick(sender); };
    ArrangeButtons();
}

TPageControlEditor::~TPageControlEditor()
{
    for (TGDIRadioButton* b : m_buttons)
        b->OnClick = nullptr;
}

void TPageControlEditor::ArrangeButtons()
{
    // Each button is placed from the one before it, which has already been moved, with a gap of
    // one: left 10 and width 80 put the next at 91.
    for (std::size_t i = 1; i < m_buttons.size(); ++i) {
        const TGDIRadioButton* prev = m_buttons[i - 1];
        m_buttons[i]->SetBounds(prev->Left() + prev->Width() + 1, prev->Top(), m_buttons[i]->Width(),
                                m_buttons[i]->Height());
    }
}

void TPageControlEditor::UpdateControls()
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const bool current = static_cast<int>(i) == m_current;
        m_buttons[i]->SetChecked(current);
        // Visibility is set by index, so each button needs a panel of its own; a panel listed
        // twice would end up with the state of its last entry.
        m_pages[i]->SetVisible(current);
    }
}

void TPageControlEditor::ButtonClick(dsk::TObject* sender)
{
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), sender);
    // A sender that is not in the list changes nothing and plays no sound.
    if (it == m_buttons.end())
        return;
    sound::PlayPlayerEffect(SNDFX_OK);
    m_current = static_cast<int>(it - m_buttons.begin());
    RefreshAll();
}

} // namespace menu
