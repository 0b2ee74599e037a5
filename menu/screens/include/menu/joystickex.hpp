#pragma once
// The options' joystick reader: the first joystick of the input layer, polled every 20 ms
// on the shared timer while capturing. Each poll reports, in this order, the buttons that
// changed (bit by bit), the stick as x and y in -100..100 with a dead zone below 10 (only
// when either changed), then the Z axis with the button mask.
#include <cstdint>
#include <functional>
#include <memory>

#include "menu/quortimer.hpp"
#include "plat/input.hpp"

namespace menu {

class TJoystickex : public plat::gui::TComponent {
public:
    explicit TJoystickex(plat::gui::TComponent* owner);
    ~TJoystickex() override;
    const char* ClassName() const override { return "TJoystickex"; }

    // False when the input layer lists no joystick or it cannot be opened.
    bool StartCapture();
    void StopCapture();
    bool Capturing() const { return m_device != nullptr; }
    // One poll, as the capture's timer runs it.
    void Poll();

    // The first joystick's axis ranges and buttons (0..65535 and 0 without one).
    std::int32_t XMin = 0, XMax = 65535, YMin = 0, YMax = 65535, ZMin = 0, ZMax = 65535;
    int NumButtons = 0;
    // Milliseconds between polls.
    static constexpr std::uint32_t kPollPeriod = 20;

    std::function<void(dsk::TObject*, int button, bool pressed)> OnButton;
    std::function<void(dsk::TObject*, int x, int y)> OnAxis;
    std::function<void(dsk::TObject*, int z, std::uint32_t buttons)> OnZMove;

    // A raw value to -100..100 over the range, rounded, with |value| < 10 as 0.
    static int ScaleAxis(std::int32_t raw, std::int32_t min, std::int32_t max);

private:
    void ReportButtons(std::uint32_t mask);
    std::unique_ptr<plat::InputSystem> m_system;
    std::unique_ptr<plat::InputDevice> m_device;
    TQuorTimer* m_timer = nullptr;
    std::uint32_t m_buttons = 0;
    int m_x = 0, m_y = 0;
};

} // namespace menu
