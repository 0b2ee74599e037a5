#pragma once
// What the parts of the application layer share inside the library.
#include <algorithm>
#include <vector>

#include "plat/gui.hpp"

namespace plat::gui::detail {

// The application when one exists (controls made before it or outlived by it see none).
inline TApplication* existing_app()
{
    return HasApplication() ? &Application() : nullptr;
}

template <typename T>
void erase_value(std::vector<T*>& v, const T* x)
{
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// See DropTypeAhead: a form was shown; the screen was drawn (true when that makes the next
// screen ready once the events pending now are handled: the caller takes them from the
// backend into the posted queue and tells their count); one posted event was handled.
void type_ahead_form_shown();
bool type_ahead_drawn();
void type_ahead_pending(std::size_t count);
void type_ahead_handled();
// No key press held back nor dropped (a new application).
void reset_key_presses();

// Every windowed control below `w` that can take the focus, in tab order.
void collect_tab_stops(const TWinControl* w, std::vector<TWinControl*>& out);
// The raised push button's frame and face in `r` (with the dark frame of the default
// button around it when `isDefault`); `r` becomes the rectangle inside that frame.
void draw_push_button(plat::Canvas& canvas, plat::PixRect& r, bool isDefault);

template <typename F>
TControl* find_descendant(const TWinControl* w, F pred)
{
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl* c = w->Controls(i);
        if (pred(c))
            return c;
        if (c->IsWindowed())
            if (TControl* r = find_descendant(static_cast<const TWinControl*>(c), pred))
                return r;
    }
    return nullptr;
}

} // namespace plat::gui::detail
