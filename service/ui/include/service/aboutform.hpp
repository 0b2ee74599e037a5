#pragma once
// The about box: a picture the program draws, with the user's last name, the program's
// file version and the free system resources over it. A click anywhere or Escape closes it.
#include "desktop/stdctrls.hpp"
#include "desktop/versionlabel.hpp"
#include "desktop/widgets.hpp"

namespace svc {

class TfrmAbout : public dsk::TForm {
public:
    explicit TfrmAbout(dsk::TComponent* owner);
    const char* ClassName() const override { return "TfrmAbout"; }

    dsk::TImage* imgAbout = nullptr;
    dsk::TLabel* lblUserCaption = nullptr;
    dsk::TLabel* lblVersionCaption = nullptr;
    dsk::TLabel* lblResourcesCaption = nullptr;
    dsk::TLabel* lblUser = nullptr;
    dsk::TQuorVersionLabel* lblVersion = nullptr;
    dsk::TLabel* lblResources = nullptr;
};

// The about box's picture: a band of blue shades with the program's name.
plat::PixelBuffer AboutPicture(int width, int height);

// Shows the about box modally and frees it.
void ShowAbout();

} // namespace svc
