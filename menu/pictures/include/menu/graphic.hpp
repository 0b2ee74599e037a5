#pragma once
// A picture of any kind that can draw itself onto a canvas: what a TDIB takes its pixels
// from when it is assigned something that is no TDIB (see TDIB::Assign).
#include "desktop/quorobj.hpp"
#include "plat/canvas.hpp"

namespace menu {

class TGraphic : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TGraphic"; }
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Transparent() const = 0;
    // Draws the picture stretched to the rectangle.
    virtual void Draw(plat::Canvas& canvas, const plat::PixRect& rect) const = 0;
};

} // namespace menu
