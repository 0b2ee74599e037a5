#pragma once
// A person at the real `service` on a virtual X server: the program keeps its control map
// (SERVICE_CONTROL_MAP, see desktop/runscript.hpp), and the person waits for what the map
// shows, looks at the screen there and clicks and types through the X server.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/xserver.hpp"

namespace persontest {

// One line of the control map.
struct Shown {
    std::string kind; // "window", "control" or "item"
    std::string form; // the window's class (for a window: its own)
    std::string name; // the control's or list view's name
    int index = -1;   // the item's
    int x = 0, y = 0, width = 0, height = 0;
    bool active = false; // a window's
    bool enabled = true; // a control's
    std::string text;    // a window's title, a control's or item's caption
    int centerX() const { return x + width / 2; }
    int centerY() const { return y + height / 2; }
};

class ControlMap {
public:
    // An empty map when the file is not there (yet).
    static ControlMap Read(const std::filesystem::path& file);
    const std::vector<Shown>& lines() const { return m_lines; }
    // The shown window of that class; the active one when asked.
    std::optional<Shown> window(const std::string& cls, bool active = false) const;
    // The active window, whatever its class.
    std::optional<Shown> activeWindow() const;
    std::optional<Shown> control(const std::string& form, const std::string& name) const;
    // The first item of the list view whose caption begins with `prefix`.
    std::optional<Shown> item(const std::string& form, const std::string& list, const std::string& prefix) const;

private:
    std::vector<Shown> m_lines;
};

// A person's steps, each waiting (at most 30 s) until the map shows what it needs and then
// acting. Step() is the program runner's look every 20 ms: it does what is due and answers
// true when a step waited too long (the program is then ended, the test fails).
class Person {
public:
    Person(const testsupport::XServer& x, std::filesystem::path map);

    // Waits for the active window of that class.
    Person& Await(const std::string& windowClass);
    // Clicks the middle of a shown, enabled control of the active form, once the screen
    // shows something drawn there. Each click waits until the server shows the form where
    // the map places it.
    Person& Click(const std::string& form, const std::string& control, int count = 1);
    // Double-clicks the list view's item whose caption begins with the text.
    Person& DoubleClickItem(const std::string& form, const std::string& list, const std::string& prefix);
    // Clicks at a point of the item (from its left edge, in its middle): a check box.
    Person& ClickItemAt(const std::string& form, const std::string& list, const std::string& prefix, int fromLeft);
    // Waits for the item to be shown.
    Person& AwaitItem(const std::string& form, const std::string& list, const std::string& prefix);
    // Keys (xdotool's names) or text, once the window of that class is active.
    Person& Keys(const std::string& windowClass, const std::string& keys);
    Person& Type(const std::string& windowClass, const std::string& text);
    // Any step of one's own: it acts once `ready` holds.
    Person& Then(std::string what, std::function<bool(const ControlMap&)> ready,
                 std::function<void(const ControlMap&)> act);

    bool Step();
    bool Done() const { return m_next >= m_steps.size(); }
    // What the person waited for last, with the map as it was.
    std::string Stuck() const;

private:
    struct Action {
        std::string what;
        std::function<bool(const ControlMap&)> ready;
        std::function<void(const ControlMap&)> act;
    };
    // True when the screen shows at least two colours in the place.
    bool Drawn(const Shown& s) const;
    // True when the X server shows the active window of the form where the map says it is.
    // A window manager moves a window (a dialog that grew, into the screen) on the server
    // before the program learns of it and writes its map anew; a click at the map's place
    // of a control would until then land where the control no longer is.
    bool WhereTheMapSays(const ControlMap& m, const std::string& form) const;

    const testsupport::XServer& m_x;
    std::filesystem::path m_map;
    std::vector<Action> m_steps;
    std::size_t m_next = 0;
    long long m_since = -1;
    std::string m_lastMap;
    std::string m_done;
};

} // namespace persontest
