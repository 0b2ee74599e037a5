#pragma once
// Inside service_ui only: how the tool's forms, built in code, place a control.
#include <string>

#include "desktop/stdctrls.hpp"
#include "desktop/widgets.hpp"

namespace svc {

// Gives the control its parent, its bounds and, when one is given, its name.
template <typename T>
T* Place(T* control, dsk::TWinControl* parent, int left, int top, int width, int height, const char* name)
{
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    if (name && *name)
        control->SetName(name);
    return control;
}

// A label of a fixed size whose caption wraps onto the lines it has.
inline dsk::TLabel* MakeLabel(dsk::TComponent* owner, dsk::TWinControl* parent, int left, int top, int width,
                              int height, const std::string& caption, const char* name = "")
{
    auto* l = Place(new dsk::TLabel(owner), parent, left, top, width, height, name);
    l->SetAutoSize(false);
    l->SetWordWrap(true);
    l->SetCaption(caption);
    return l;
}

} // namespace svc
