#pragma once
// The Windows virtual-key codes of the keys the tests press, written out here rather than
// taken from the window layer the library uses.
namespace gui_test {

enum : int {
    VK_BACK = 0x08,
    VK_RETURN = 0x0D,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
    VK_F4 = 0x73
};

} // namespace gui_test
