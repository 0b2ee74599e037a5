#pragma once
// Carousels: three pictures side by side (the previous, the current and the next item)
// and two arrow buttons that turn by one item, wrapping at both ends. The subclasses say
// what the items are and where the chosen index lives: the quick race's car, duel
// opponent and track, and the adventure's car class. Beside them the editors that
// describe the current choice: the car's property bars and the track and duel texts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu/gdibutton.hpp"
#include "menu/gdigraphic.hpp"
#include "menu/gdilabel.hpp"
#include "menu/gdimultiprogressbar.hpp"
#include "menu/menueditor.hpp"
#include "menu/targa.hpp"

namespace menu {

// A new picture in `picture` (the old one freed) with the named picture loaded through
// the graphics module; empty when there is no such picture.
void PreLoadPicture(std::unique_ptr<TTarga>& picture, const std::string& name);

class TCarouselEditor : public TMenuEditor {
public:
    // The pictures left, centre and right, the button that turns forward (index + 1) and
    // the one that turns back. The screens pass ImgXxxPrev, ImgXxxCur, ImgXxxNext,
    // BtnXxxPrev, BtnXxxNext in this order, so the button named "Prev" turns forward.
    TCarouselEditor(TGDIGraphic* left, TGDIGraphic* centre, TGDIGraphic* right, TGDIButton* forward, TGDIButton* back);
    ~TCarouselEditor() override;
    const char* ClassName() const override { return "TCarouselEditor"; }
    // The start index is read here (the subclass is whole by then).
    void InitEditor() override;
    void UpdateControls() override;

    virtual int GetCount() = 0;
    virtual std::string GetItemPicture(int index) = 0;
    virtual std::string GetEmptyPicture() = 0;
    virtual void StoreIndex(int index) = 0;
    virtual int LoadIndex() = 0;

    int Index() const { return m_index; }
    void TurnForward();
    void TurnBack();
    // The names of the pictures last shown left, centre and right.
    const std::string& ShownName(int position) const { return m_names.at(static_cast<std::size_t>(position)); }

private:
    void Show(int position, const std::string& name);
    TGDIButton* m_forward = nullptr;
    TGDIButton* m_back = nullptr;
    int m_index = 0;
    TGDIGraphic* m_images[3] = {};
    std::unique_ptr<TTarga> m_pictures[3];
    std::vector<std::string> m_names = std::vector<std::string>(3);
};

// The cars of the quick race's car type.
class TQRCarCarouselEditor : public TCarouselEditor {
public:
    using TCarouselEditor::TCarouselEditor;
    const char* ClassName() const override { return "TQRCarCarouselEditor"; }
    int GetCount() override;
    std::string GetItemPicture(int index) override;
    std::string GetEmptyPicture() override { return "PolE"; }
    void StoreIndex(int index) override;
    int LoadIndex() override;
};

// The duel's opponent: the eight clubs, or the chief of police alone.
class TQRRacerCarouselEditor : public TCarouselEditor {
public:
    using TCarouselEditor::TCarouselEditor;
    const char* ClassName() const override { return "TQRRacerCarouselEditor"; }
    // Always starts at the first club, whatever was chosen before.
    void InitEditor() override;
    void DoneEditor() override {}
    int GetCount() override;
    std::string GetItemPicture(int index) override;
    std::string GetEmptyPicture() override { return "PolE"; }
    void StoreIndex(int index) override;
    int LoadIndex() override { return 0; }
};

// The quick-race tracks of the chosen region; the label shows the track's name.
class TQRTrackCarouselEditor : public TCarouselEditor {
public:
    TQRTrackCarouselEditor(TGDIGraphic* left, TGDIGraphic* centre, TGDIGraphic* right, TGDIButton* forward,
                           TGDIButton* back, TGDILabel* name);
    ~TQRTrackCarouselEditor() override;
    const char* ClassName() const override { return "TQRTrackCarouselEditor"; }
    void UpdateControls() override;
    int GetCount() override;
    std::string GetItemPicture(int index) override;
    std::string GetEmptyPicture() override { return "PolE"; }
    void StoreIndex(int index) override;
    int LoadIndex() override;

private:
    TGDILabel* m_name = nullptr;
};

// The adventure's unlocked car classes, shown by the club's car of each.
class TADCarCarouselEditor : public TCarouselEditor {
public:
    using TCarouselEditor::TCarouselEditor;
    const char* ClassName() const override { return "TADCarCarouselEditor"; }
    // Counts the unlocked classes (an assertion for none).
    void InitEditor() override;
    int GetCount() override { return m_count; }
    std::string GetItemPicture(int index) override;
    std::string GetEmptyPicture() override { return "PolE"; }
    void StoreIndex(int index) override;
    int LoadIndex() override;

private:
    // The car type of the index-th unlocked class (-1 past the last).
    int UnlockedType(int index);
    int m_count = 0;
};

// Bars of the current car's properties: items 0 upgrade, 1 speed, 2 acceleration, 3
// grip, 4 strength, 5 damage, 6 nitro; the set says which the bar shows (bit i item i).
class TCarPropertiesEditor : public TMenuEditor {
public:
    TCarPropertiesEditor(TGDIGraphic* plate, std::uint8_t items, TGDIMultiProgressBar* bar);
    ~TCarPropertiesEditor() override;
    const char* ClassName() const override { return "TCarPropertiesEditor"; }
    void UpdateControls() override;
    int CarId() const { return m_carId; }
    const TMultiProgressItem& Item(int i) const { return m_items.at(static_cast<std::size_t>(i)); }

private:
    int m_carId = -1;
    int m_upgrade = 0;
    TGDIMultiProgressBar* m_bar = nullptr;
    std::uint8_t m_set = 0;
    std::vector<TMultiProgressItem> m_items = std::vector<TMultiProgressItem>(7);
    std::unique_ptr<TTarga> m_plate;
    TGDIGraphic* m_plateImage = nullptr;
};

// The current track's quick-race info and its car class.
class TTrackInfoTextEditor : public TMenuEditor {
public:
    TTrackInfoTextEditor(std::int32_t* track, TGDILabel* label) : m_track(track), m_label(label) {}
    ~TTrackInfoTextEditor() override;
    const char* ClassName() const override { return "TTrackInfoTextEditor"; }
    void UpdateControls() override;

private:
    std::int32_t* m_track = nullptr;
    TGDILabel* m_label = nullptr;
};

// The duel opponent's name and description, or the chief of police's text.
class TDuelInfoTextEditor : public TMenuEditor {
public:
    TDuelInfoTextEditor(std::int32_t* opponentType, TGDILabel* label) : m_type(opponentType), m_label(label) {}
    ~TDuelInfoTextEditor() override;
    const char* ClassName() const override { return "TDuelInfoTextEditor"; }
    void UpdateControls() override;

private:
    std::int32_t* m_type = nullptr;
    TGDILabel* m_label = nullptr;
};

} // namespace menu
