/*
 * Builds a form with sixteen named controls and paints the two that draw themselves. The
 * constructor makes the form the owner of each control, while the parent decides where a control
 * sits: PageEdit lies on the second tab sheet, the others on the form or the page control. Ten
 * windowed controls get enter and exit handlers and the two buttons get click handlers. These
 * handlers append to the form's one Log, so its entries stand in the order the events fired.
 */
#include "testform.hpp"

namespace widgets_test {

void Swatch::Paint(plat::Canvas& c)
{
    // Colours are 0x00BBGGRR, so the first band, 0x0000C0, is red and reads 0xC00000 in a grab,
    // which holds RGB.
    const plat::TColor bands[] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0};
    for (int i = 0; i < 4; ++i) {
        c.BrushColor = bands[i];
        // Multiplying before dividing makes neighbouring bands share an edge and the last one end
        // at Width(): 96 wide gives 0, 24, 48, 72, 96.
        c.FillRect({i * Width() / 4, 0, (i + 1) * Width() / 4, Height() / 2});
    }
    c.Font.color = plat::clBlack;
    plat::PixRect r{0, Height() / 2, Width(), Height()};
    c.DrawText("Velorne", r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
}

void HalfPlate::Paint(plat::Canvas& c)
{
    c.BrushColor = 0x2050A0;
    // A plate 40 wide is filled from x 0 to 19; the parent stays visible from 20 on.
    c.FillRect({0, 0, Width() / 2, Height()});
}

TestForm::TestForm(dsk::TComponent* owner) : TForm(owner)
{
    SetName("TestForm");
    SetCaption("Testvenster");
    SetClientSize(420, 300);
    auto logged = [this](dsk::TWinControl* c) {
        // The name is read when the event fires, not here. A test that assigns its own OnEnter or
        // OnExit replaces this logging.
        c->OnEnter = [this, c](dsk::TObject*) { Log.push_back("enter " + c->Name()); };
        c->OnExit = [this, c](dsk::TObject*) { Log.push_back("exit " + c->Name()); };
    };
    // Returns the pointer with its own type, so the result can go straight into the matching
    // field.
    auto place = [&](auto* c, const char* name, dsk::TWinControl* parent, int x, int y, int w, int h) {
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    };
    NameLabel = place(new dsk::TLabel(this), "NameLabel", this, 8, 12, 40, 13);
    NameLabel->SetCaption("&Naam");
    // Made in one order, tabbed in another: Edit2 comes before Edit1.
    Edit1 = place(new dsk::TEdit(this), "Edit1", this, 60, 8, 120, 21);
    Edit2 = place(new dsk::TEdit(this), "Edit2", this, 190, 8, 120, 21);
    Edit2->SetTabOrder(0);
    NameLabel->FocusControl = Edit1;
    MaskEdit1 = place(new dsk::TMaskEdit(this), "MaskEdit1", this, 60, 36, 60, 21);
    MaskEdit1->SetEditMask("!90:00;1;_");
    Memo1 = place(new dsk::TMemo(this), "Memo1", this, 60, 64, 160, 60);
    Check1 = place(new dsk::TCheckBox(this), "Check1", this, 230, 64, 120, 17);
    Check1->SetCaption("Terugbellen");
    Combo1 = place(new dsk::TComboBox(this), "Combo1", this, 230, 88, 120, 21);
    Combo1->SetStyle(dsk::csDropDownList);
    for (const char* item : {"Ochtend", "Middag", "Avond"})
        Combo1->AddItem(item);
    Pages = place(new dsk::TPageControl(this), "Pages", this, 8, 132, 300, 100);
    Sheet1 = new dsk::TTabSheet(this);
    Sheet1->SetName("Sheet1");
    Sheet1->SetCaption("Algemeen");
    Sheet1->SetPageControl(Pages);
    Sheet2 = new dsk::TTabSheet(this);
    Sheet2->SetName("Sheet2");
    Sheet2->SetCaption("Details");
    Sheet2->SetPageControl(Pages);
    // Sheet2 is not the page shown at the start, so PageEdit begins hidden; the tab order and page
    // tests rely on this.
    PageEdit = place(new dsk::TEdit(this), "PageEdit", Sheet2, 8, 8, 100, 21);
    Panel1 = place(new dsk::TPanel(this), "Panel1", this, 316, 132, 96, 40);
    Panel1->SetCaption("Paneel");
    Swatch1 = place(new Swatch(this), "Swatch1", this, 316, 180, 96, 40);
    Plate1 = new HalfPlate(this);
    Plate1->SetName("Plate1");
    Plate1->SetParent(this);
    Plate1->SetBounds(316, 228, 40, 20);
    OK = place(new dsk::TButton(this), "OK", this, 250, 266, 75, 25);
    OK->SetCaption("OK");
    OK->SetDefault(true);
    OK->ModalResult = dsk::mrOk;
    Cancel = place(new dsk::TButton(this), "Cancel", this, 333, 266, 75, 25);
    Cancel->SetCaption("Annuleren");
    Cancel->Cancel = true;
    Cancel->ModalResult = dsk::mrCancel;
    for (dsk::TWinControl* c : std::initializer_list<dsk::TWinControl*>{Edit1, Edit2, MaskEdit1, Memo1, Check1, Combo1,
                                                                        Pages, PageEdit, OK, Cancel})
        logged(c);
    OK->OnClick = [this](dsk::TObject*) { Log.push_back("click OK"); };
    Cancel->OnClick = [this](dsk::TObject*) { Log.push_back("click Cancel"); };
}

} // namespace widgets_test
