// gdi_bench: on a headless 800x600 GDI form with a grid of translucent controls, repainting
// one 100x50 translucent control (its Redraw, then the screen's paint) against repainting
// the whole form (background and every control drawn again). Prints both times and the
// ratio; exits 1 when the one control takes more than 1/20 of the whole form's time.
#include <chrono>
#include <cstdio>
#include <vector>

#include "menu/gdicontrol.hpp"
#include "menu/gdiutils.hpp"

namespace {

namespace gui = plat::gui;
constexpr int kRounds = 200;

class Glass : public menu::TGDIControl {
public:
    explicit Glass(gui::TComponent* owner) : TGDIControl(owner)
    {
        Picture.SetSize(100, 50, 32);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                std::uint8_t* p = Picture.ScanLine(y) + 4 * x;
                p[0] = static_cast<std::uint8_t>(x * 2);
                p[1] = static_cast<std::uint8_t>(y * 5);
                p[2] = 200;
                p[3] = static_cast<std::uint8_t>(60 + x);
            }
    }
    bool IsTransparent() const override { return true; }
    menu::TDIB Picture;

protected:
    void Paint() override { menu::DrawDIB(Image(), Picture, true, 255); }
};

template <class F>
double seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    auto* form = gui::Application().CreateForm<menu::TGDIForm>();
    form->SetBounds(0, 0, 800, 600);
    std::vector<Glass*> controls;
    for (int y = 0; y < 600; y += 60)
        for (int x = 0; x < 800; x += 110) {
            auto* g = new Glass(form);
            g->SetParent(form);
            g->SetBounds(x, y, 100, 50);
            controls.push_back(g);
        }
    form->Show();
    gui::Application().PaintScreen();
    Glass* one = controls[controls.size() / 2];
    const double single = seconds([&] {
        one->Redraw();
        gui::Application().PaintScreen();
    });
    const double whole = seconds([&] {
        form->InvalidateBackground();
        for (Glass* g : controls)
            g->Redraw();
        gui::Application().InvalidateScreen({0, 0, 800, 600});
        gui::Application().PaintScreen();
    });
    const double ratio = single / whole;
    std::printf("%d repaints: one 100x50 translucent control %.3f s, the whole 800x600 form %.3f s, ratio 1/%.1f "
                "(goal: at most 1/20)\n",
                kRounds, single, whole, 1.0 / ratio);
    gui::FreeApplication();
    return ratio <= 1.0 / 20 ? 0 : 1;
}
