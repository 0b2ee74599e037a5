/*
 * Shows a borderless modal info box with the user's name, the program version and the free system
 * resources over a picture drawn in code. ShowAbout creates the form, runs it and frees it. The
 * constructor builds the controls first and then fills in the values, so they are a snapshot taken
 * when the box opens. As there is no button or border, the box is left by a click on the picture
 * or a label, or by Escape; both work by setting the form's modal result.
 */
#include "service/aboutform.hpp"

#include <algorithm>

#include "service/infomemory.hpp"
#include "service/model.hpp"

namespace svc {

namespace {

// A picture or label of the about box: a click on it closes the box.
template <class Base>
class TClosing : public Base {
public:
    using Base::Base;

protected:
    // Form() is looked up at click time and may be null, so a control without a form ignores the
    // click.
    void MouseUp(int, unsigned, int, int) override
    {
        if (dsk::TCustomForm* f = this->Form())
            f->SetModalResult(dsk::mrOk);
    }
};

} // namespace

plat::PixelBuffer AboutPicture(int width, int height)
{
    plat::PixelBuffer pic(width, height);
    plat::Canvas c(pic.View());
    for (int y = 0; y < height; ++y) {
        // The blue part runs from 96 at the top to 216 at the bottom: with height 160, y = 159
        // gives 96 + 120 * 159 / 159. The max keeps a picture one pixel high from dividing by
        // zero.
        const int shade = 96 + 120 * y / std::max(1, height - 1);
        c.BrushColor = static_cast<plat::TColor>(shade << 16 | (shade / 2) << 8 | 0x20); // 0x00BBGGRR
        c.FillRect({0, y, width, y + 1});
    }
    c.BrushColor = 0xFFFFFF;
    c.FillRect({0, 0, width, 2});
    c.FillRect({0, height - 2, width, height});
    plat::FontSpec title;
    title.name = "Arial";
    title.height = 24;
    title.style = plat::fsBold;
    title.color = 0xFFFFFF;
    c.Font = title;
    c.BrushClear = true;
    plat::PixRect r{16, 14, width - 16, 50};
    c.DrawText("Quorvani Service", r, plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    return pic;
}

TfrmAbout::TfrmAbout(dsk::TComponent* owner) : dsk::TForm(owner)
{
    BeginLoading();
    SetName("frmAbout");
    SetCaption("Info");
    SetBorderStyle(dsk::bsNone);
    Position = dsk::poScreenCenter;
    KeyPreview = true;
    SetClientSize(320, 160);

    imgAbout = new TClosing<dsk::TImage>(this);
    imgAbout->SetParent(this);
    imgAbout->SetBounds(0, 0, 320, 160);
    imgAbout->SetName("imgAbout");
    imgAbout->Picture = AboutPicture(320, 160);

    auto label = [this](const char* name, int left, int top, dsk::TLabel* l) {
        l->SetParent(this);
        l->SetName(name);
        // Captions at left 16 get 90 pixels and so end at 106, before the values that start at 112
        // with 200 pixels.
        l->SetBounds(left, top, left < 100 ? 90 : 200, 13);
        l->SetTransparent(true);
        plat::FontSpec f = l->Font();
        f.color = 0xFFFFFF;
        l->SetFont(f);
        return l;
    };
    lblUserCaption = label("lblUserCaption", 16, 72, new TClosing<dsk::TLabel>(this));
    lblUserCaption->SetCaption("Gebruikersnaam");
    lblVersionCaption = label("lblVersionCaption", 16, 92, new TClosing<dsk::TLabel>(this));
    lblVersionCaption->SetCaption("Versie");
    lblResourcesCaption = label("lblResourcesCaption", 16, 112, new TClosing<dsk::TLabel>(this));
    lblResourcesCaption->SetCaption("Bronnen vrij");
    lblUser = label("lblUser", 112, 72, new TClosing<dsk::TLabel>(this));
    lblVersion = new TClosing<dsk::TQuorVersionLabel>(this);
    // The result is dropped here because lblVersion needs its own type for the version calls
    // below; label returns a plain TLabel.
    label("lblVersion", 112, 92, lblVersion);
    lblVersion->SetVersionResource(dsk::VR_FILE_VERSION);
    lblVersion->SetShowInfoPrefix(false);
    lblResources = label("lblResources", 112, 112, new TClosing<dsk::TLabel>(this));
    EndLoading();

    OnKeyDown = [this](dsk::TObject*, int& key, unsigned) {
        if (key == dsk::VK_ESCAPE) {
            key = 0;
            SetModalResult(dsk::mrCancel);
        }
    };

    // The user object is needed just for the name, so it is freed as soon as the caption is set.
    auto* user = dsk::TAppObj::New<TUser>();
    user->ReadFromRegistry();
    lblUser->SetCaption(user->LastName->FToString());
    dsk::TObject::Free(user);
    lblVersion->UpdateCaption();
    TMemoryInfo memory;
    memory.CollectInfo(nullptr);
    lblResources->SetCaption(memory.FreeSystemResources);
    Created();
}

void ShowAbout()
{
    auto* form = new TfrmAbout(&dsk::Application());
    form->ShowModal();
    dsk::TObject::Free(form);
}

} // namespace svc
