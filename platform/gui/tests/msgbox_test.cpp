// The message box's layout against the desktop: the text wrapped to the room, the box on
// the desktop whatever its size and wherever the program's window lies, its buttons in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plat/canvas.hpp"
#include "plat/gui.hpp"

namespace {

namespace gui = plat::gui;

std::string words_of(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n')
            out += c;
    return out;
}

TEST(GuiMessageBox, TheTextWrapsToTheRoomAndAPathGoesOnLinesOfItsOwn)
{
    plat::PixelBuffer pixels(1, 1);
    plat::Canvas c(pixels.View());
    const std::string path = "/home/someone/Games/Velorne Racer/Menu/Help/a-rather-long-file-name-for-help.htm";
    const std::string text = "No program could open the help file\n" + path +
                             "\nOpen it with a web browser to read the help.\n\n- a part that starts again";
    for (const int room : {120, 200, 400, 2000}) {
        SCOPED_TRACE(room);
        const auto lines = gui::WrapMessageText(c, text, room);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(c.TextWidth(line), room) << line;
            joined += line;
        }
        // Nothing lost, nothing added, the order kept.
        EXPECT_EQ(words_of(joined), words_of(text));
        // The empty line stays; a line break of the text is always one of the lines'.
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string()), lines.end());
        EXPECT_EQ(lines.front().rfind("No program", 0), 0u);
        EXPECT_EQ(lines.back().rfind("- a part", 0), 0u);
        // The path broken after a folder's slash where it does not fit.
        const bool brokenAfterSlash =
            std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("/"); });
        EXPECT_EQ(brokenAfterSlash,
                  std::max(c.TextWidth("/home/someone/Games/Velorne"),
                           c.TextWidth("Racer/Menu/Help/a-rather-long-file-name-for-help.htm")) > room);
    }
    // A word without a slash that is wider than the room is broken where the room ends.
    const auto long_word = gui::WrapMessageText(c, std::string(300, 'W'), 100);
    EXPECT_GT(long_word.size(), 5u);
    for (const std::string& line : long_word)
        EXPECT_LE(c.TextWidth(line), 100);
}

TEST(GuiMessageBox, TheBoxLiesOnTheDesktopWithItsButtonsInIt)
{
    const std::string folder = "/home/a-person-with-a-long-name/Games/Velorne Racer/Menu";
    std::string six = "The saved data of player \"Sample\" was damaged:";
    for (const char* part :
         {"the championship of the standard cars starts again", "the championship of the ATVs starts again",
          "the adventure starts again", "the quick-race settings are back to their first values",
          "the game chosen is the quick race again", "the steering wheel buttons are back to their first settings"})
        six += std::string("\n- ") + part;
    six += "\nThe saved settings of this computer were damaged:\n- the resolution is 640 x 480 again\nThe file as it "
           "was is kept as:\n" +
           folder + "/menu.VEL.damaged";
    const std::vector<std::string> texts = {
        "No program could open the help file \"" + folder +
            "/Help/MENU.HTM\". Open it with a web browser to read the "
            "help.",
        six, std::string(2000, 'x'), std::string(200, '\n'), // taller than any desktop
    };
    plat::PixelBuffer pixels(1, 1);
    plat::Canvas c(pixels.View());
    c.Font.height = 13; // the box's text
    struct Desktop {
        const char* what;
        plat::PixRect desktop, parent;
    };
    const std::vector<Desktop> desktops = {
        {"640x480, the window covering it", {0, 0, 640, 480}, {0, 0, 640, 480}},
        {"800x600, the window covering it", {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"1024x768, the window centred", {0, 0, 1024, 768}, {112, 84, 912, 684}},
        {"1024x768 below a panel, the window half off the desktop", {0, 24, 1024, 768}, {700, -200, 1500, 400}},
        {"640x480, no window", {0, 0, 640, 480}, {}},
    };
    for (const Desktop& d : desktops)
        for (std::size_t t = 0; t < texts.size(); ++t)
            for (const std::size_t buttons : {std::size_t{1}, std::size_t{3}}) {
                SCOPED_TRACE(std::string(d.what) + ", text " + std::to_string(t) + ", " + std::to_string(buttons) +
                             " buttons");
                const gui::MessageBoxLayout l =
                    gui::LayoutMessageBox("Velorne Racer", texts[t], buttons, d.desktop, d.parent);
                EXPECT_GE(l.box.left, d.desktop.left);
                EXPECT_GE(l.box.top, d.desktop.top);
                EXPECT_LE(l.box.right, d.desktop.right);
                EXPECT_LE(l.box.bottom, d.desktop.bottom);
                ASSERT_EQ(l.buttons.size(), buttons);
                for (const plat::PixRect& b : l.buttons) {
                    EXPECT_GE(b.left, 0);
                    EXPECT_GE(b.top, l.text.bottom);
                    EXPECT_LE(b.right, l.box.Width());
                    EXPECT_LE(b.bottom, l.box.Height());
                }
                EXPECT_LE(l.text.right, l.box.Width());
                EXPECT_EQ(l.text.Height(), static_cast<int>(l.lines.size()) * l.lineHeight);
                // Every line fits the text's room in the box's font.
                for (const std::string& line : l.lines)
                    EXPECT_LE(c.TextWidth(line), l.text.Width()) << line;
                // Centred over the program's window where it fits there.
                if (!d.parent.Empty() && d.parent.left >= 0 && d.parent.top >= d.desktop.top &&
                    l.box.Height() <= d.parent.Height()) {
                    EXPECT_EQ(l.box.left, d.parent.left + (d.parent.Width() - l.box.Width()) / 2);
                }
            }
    // The repair of six parts: a part a line, every word shown.
    const gui::MessageBoxLayout l = gui::LayoutMessageBox("Velorne Racer", six, 1, {0, 0, 640, 480}, {0, 0, 640, 480});
    std::string joined;
    for (const std::string& line : l.lines)
        joined += line;
    EXPECT_EQ(words_of(joined), words_of(six));
    EXPECT_EQ(
        std::count_if(l.lines.begin(), l.lines.end(), [](const std::string& line) { return line.starts_with("- "); }),
        7);
}

} // namespace
