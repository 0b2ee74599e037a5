/*
 * Builds a dialog of push and speed buttons and then brings them into fixed visual states for
 * pictures. BuildGallery sets what properties alone can express (default, disabled, held down,
 * flat), and PoseGallery adds what it drives through a shown form: focus, presses and the mouse
 * over a button. Both pick buttons by their index in the two vectors, so the order in which
 * buttons are appended must stay in step with those indices.
 */
#include "support/gallery.hpp"

namespace controls_test {

Gallery BuildGallery(dsk::TComponent* owner)
{
    Gallery g;
    g.form = new dsk::TForm(owner);
    g.form->SetName("Gallery");
    g.form->SetCaption("Knoppen");
    g.form->SetBorderStyle(dsk::bsDialog);
    g.form->SetClientSize(360, 250);
    const dsk::TQuorButtonKind pushKinds[] = {dsk::bkOK, dsk::bkSave, dsk::bkListDelete, dsk::bkHelp, dsk::bkPrint};
    const char* pushNames[] = {"Up", "Pressed", "Disabled", "Help", "FocusedDefault"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new dsk::TQuorButton(g.form);
        b->SetName(pushNames[i]);
        b->SetParent(g.form);
        b->SetLeft(8);
        b->SetTop(8 + i * 30);
        b->SetKind(pushKinds[i]);
        // Cleared after the kind is set, so button 4 ends up as the default one whatever a kind
        // brings along.
        b->SetDefault(false);
        g.buttons.push_back(b);
    }
    g.buttons[2]->SetEnabled(false);
    g.buttons[4]->SetDefault(true);
    auto* panel = new dsk::TPanel(g.form);
    panel->SetParent(g.form);
    panel->SetBounds(124, 8, 228, 234);
    panel->BevelOuter = dsk::bvNone;
    const dsk::TQuorButtonKind speedKinds[] = {dsk::bkListLargeIcons, dsk::bkListList, dsk::bkListDetails, dsk::bkCut,
                                               dsk::bkCopy,           dsk::bkPaste,    dsk::bkSearch};
    for (int i = 0; i < 7; ++i) {
        auto* s = new dsk::TQuorSpeedButton(g.form);
        s->SetName("Speed" + std::to_string(i));
        s->SetParent(panel);
        // Four to a row, 32 pixels apart: i = 5 falls in column 1 of row 1, at 40,40.
        s->SetBounds(8 + (i % 4) * 32, 8 + (i / 4) * 32, 25, 25);
        s->SetKind(speedKinds[i]);
        g.speedButtons.push_back(s);
    }
    // The first three share a group, so holding the first one down shows the group's selected
    // state.
    for (int i = 0; i < 3; ++i)
        g.speedButtons[i]->SetGroupIndex(1);
    g.speedButtons[0]->SetDown(true);
    g.speedButtons[2]->SetEnabled(false);
    for (int i = 4; i < 7; ++i)
        g.speedButtons[i]->SetFlat(true);
    // Captions beside glyphs, and every kind glyph on a speed button.
    auto* wide = new dsk::TQuorSpeedButton(g.form);
    wide->SetName("Wide");
    wide->SetParent(panel);
    wide->SetBounds(8, 72, 104, 25);
    wide->SetKind(dsk::bkNext);
    wide->SetCaption("&Volgende");
    g.speedButtons.push_back(wide);
    // Starts at 1, so kind 0 gets no glyph button. These are not appended to speedButtons, so the
    // indices used for posing stay as they are.
    for (int k = 1; k < dsk::kButtonKindCount; ++k) {
        auto* s = new dsk::TQuorSpeedButton(g.form);
        s->SetParent(panel);
        s->SetFlat(true);
        // Eleven to a row: k = 12 starts the second row at 8,124.
        s->SetBounds(8 + ((k - 1) % 11) * 20, 104 + ((k - 1) / 11) * 20, 20, 20);
        s->SetKind(static_cast<dsk::TQuorButtonKind>(k));
    }
    return g;
}

void PoseGallery(Gallery& g)
{
    g.form->Show();
    g.buttons[4]->SetFocus();
    dsk::Application().ProcessMessages();
    // The presses have no matching mouse-up, which is what leaves these buttons drawn as pressed.
    dsk::SendMouseDown(g.buttons[1], 10, 10);
    dsk::SendMouseDown(g.speedButtons[3], 10, 10);
    dsk::SendMouseEnter(g.speedButtons[5]);
    dsk::SendMouseDown(g.speedButtons[6], 10, 10);
    dsk::Application().ProcessMessages();
}

} // namespace controls_test
