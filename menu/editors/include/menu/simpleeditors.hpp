#pragma once
// Editors of one variable over one kind of control: radio buttons (the index of the
// checked one), a picture control (the index of the picture shown), a label (the index
// of the text shown), a slider (its position), a check box (1 checked, 0 not), a combo
// box (the chosen item's index), and the page control (tab buttons that show one panel
// each).
#include <cstdint>
#include <vector>

#include "menu/gdibutton.hpp"
#include "menu/gdigraphic.hpp"
#include "menu/gdilabel.hpp"
#include "menu/gdislider.hpp"
#include "menu/languagetext.hpp"
#include "menu/menueditor.hpp"
#include "menu/targa.hpp"
#include "plat/combobox.hpp"

namespace menu {

class TRadioButtonEditor : public TMenuEditor {
public:
    TRadioButtonEditor(std::int32_t* data, std::vector<TGDIRadioButton*> buttons);
    ~TRadioButtonEditor() override;
    const char* ClassName() const override { return "TRadioButtonEditor"; }
    // Binds another variable (an assertion for none).
    void Setdata(std::int32_t* data);
    void UpdateControls() override;

private:
    void ButtonClick(dsk::TObject* sender);
    std::vector<TGDIRadioButton*> m_buttons;
    std::int32_t* m_data = nullptr;
};

class TImageEditor : public TMenuEditor {
public:
    // The pictures belong to the caller; the variable must index one of them.
    TImageEditor(std::int32_t* data, std::vector<TTarga*> pictures, TGDIGraphic* image);
    const char* ClassName() const override { return "TImageEditor"; }
    void UpdateControls() override;
    int IndexShown() const { return m_shown; }

private:
    void Show(std::uint32_t index);
    std::int32_t* m_data = nullptr;
    TGDIGraphic* m_image = nullptr;
    std::uint32_t m_shown = 0;
    std::vector<TTarga*> m_pictures;
};

class TInfoTextEditor : public TMenuEditor {
public:
    TInfoTextEditor(std::int32_t* data, std::vector<TLanguageText> texts, TGDILabel* label);
    const char* ClassName() const override { return "TInfoTextEditor"; }
    // Binds another variable (an assertion for none).
    void SetData(std::int32_t* data);
    void UpdateControls() override;

private:
    std::int32_t* m_data = nullptr;
    TGDILabel* m_label = nullptr;
    std::vector<TLanguageText> m_texts;
};

class TCheckBoxEditor : public TMenuEditor {
public:
    TCheckBoxEditor(std::int32_t* data, TGDICheckBox* box, TGDILabel* caption);
    ~TCheckBoxEditor() override;
    const char* ClassName() const override { return "TCheckBoxEditor"; }
    void UpdateControls() override;

private:
    void BoxClick();
    TGDICheckBox* m_box = nullptr;
    TGDILabel* m_caption = nullptr;
    std::int32_t* m_data = nullptr;
};

// The slider's position. A move writes the variable, runs the editor's own OnChange (the
// sender is the editor) and refreshes every editor; no sound.
class TSliderEditor : public TMenuEditor {
public:
    TSliderEditor(std::int32_t* data, TGDISlider* slider);
    ~TSliderEditor() override;
    const char* ClassName() const override { return "TSliderEditor"; }
    void UpdateControls() override;
    plat::gui::TNotifyEvent OnChange;

private:
    void SliderChange();
    TGDISlider* m_slider = nullptr;
    std::int32_t* m_data = nullptr;
};

// The combo box's chosen item. A change that leaves no item chosen writes nothing.
class TComboBoxEditor : public TMenuEditor {
public:
    TComboBoxEditor(std::int32_t* data, plat::gui::TComboBox* box);
    ~TComboBoxEditor() override;
    const char* ClassName() const override { return "TComboBoxEditor"; }
    void UpdateControls() override;

private:
    void BoxChange();
    plat::gui::TComboBox* m_box = nullptr;
    std::int32_t* m_data = nullptr;
};

class TPageControlEditor : public TMenuEditor {
public:
    // Button i shows page i; unequal counts are an assertion naming both.
    TPageControlEditor(std::vector<TGDIRadioButton*> buttons, std::vector<TGDIPanel*> pages);
    ~TPageControlEditor() override;
    const char* ClassName() const override { return "TPageControlEditor"; }
    void UpdateControls() override;
    // Each button from the second on right of the one before it (1 pixel apart).
    virtual void ArrangeButtons();
    int CurrentPage() const { return m_current; }

private:
    void ButtonClick(dsk::TObject* sender);
    std::vector<TGDIRadioButton*> m_buttons;
    std::vector<TGDIPanel*> m_pages;
    int m_current = 0;
};

} // namespace menu
