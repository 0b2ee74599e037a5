/*
 * Plays a user's steps against a running program, guided by a text file in which that program
 * lists its shown windows, controls and items. Calls such as Click or Keys only queue a step, made
 * of a readiness test and an action; nothing reaches the X server until Step is called. Each Step
 * reads the file anew, tries the current step's test and, once it holds, acts and moves on. Test
 * and action get the same parsed map, so an action may use without checking what its test has
 * found. Progress and the last map text are kept for Stuck to report.
 */
#include "person.hpp"

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

namespace persontest {

namespace {

// The steady clock never goes back, so setting the system time cannot shorten or stretch a wait.
// Only differences between two values mean anything.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Holds for each step by itself, as the clock restarts after every step done.
constexpr long long kStepLimitMs = 30000;

} // namespace

// The fields are split at blanks, so only the text at the end may contain them. For example,
// "control F ok 10 20 80 24 1 OK" gives an enabled control whose middle is at 50, 32, with the
// text "OK".
ControlMap ControlMap::Read(const std::filesystem::path& file)
{
    ControlMap map;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Shown s;
        words >> s.kind;
        if (s.kind == "window") {
            int active = 0;
            words >> s.form >> active >> s.x >> s.y >> s.width >> s.height;
            s.active = active != 0;
        } else if (s.kind == "control") {
            // Starts at 0, so a line that breaks off before the flag counts as disabled and is not
            // clicked.
            int enabled = 0;
            words >> s.form >> s.name >> s.x >> s.y >> s.width >> s.height >> enabled;
            s.enabled = enabled != 0;
        } else if (s.kind == "item") {
            words >> s.form >> s.name >> s.index >> s.x >> s.y >> s.width >> s.height;
        } else {
            // Empty lines and unknown kinds are passed over.
            continue;
        }
        std::getline(words, s.text);
        // The rest of the line still begins with the separating blank. Just that one is removed,
        // so a caption's own leading blanks stay.
        if (!s.text.empty() && s.text.front() == ' ')
            s.text.erase(0, 1);
        map.m_lines.push_back(s);
    }
    return map;
}

std::optional<Shown> ControlMap::window(const std::string& cls, bool active) const
{
    for (const Shown& s : m_lines)
        if (s.kind == "window" && s.form == cls && (!active || s.active))
            return s;
    return std::nullopt;
}

std::optional<Shown> ControlMap::activeWindow() const
{
    for (const Shown& s : m_lines)
        if (s.kind == "window" && s.active)
            return s;
    return std::nullopt;
}

std::optional<Shown> ControlMap::control(const std::string& form, const std::string& name) const
{
    for (const Shown& s : m_lines)
        if (s.kind == "control" && s.form == form && s.name == name)
            return s;
    return std::nullopt;
}

std::optional<Shown> ControlMap::item(const std::string& form, const std::string& list, const std::string& prefix) const
{
    // Searching backwards from position 0 can match only at the start, which makes this a "begins
    // with" test. An empty prefix takes the list's first item.
    for (const Shown& s : m_lines)
        if (s.kind == "item" && s.form == form && s.name == list && s.text.rfind(prefix, 0) == 0)
            return s;
    return std::nullopt;
}

// The server is kept by reference and must outlive the person.
Person::Person(const testsupport::XServer& x, std::filesystem::path map) : m_x(x), m_map(std::move(map))
{
}

Person& Person::Then(std::string what, std::function<bool(const ControlMap&)> ready,
                     std::function<void(const ControlMap&)> act)
{
    // Both functions run later, from Step, so whatever they capture by reference must still exist
    // then.
    m_steps.push_back({std::move(what), std::move(ready), std::move(act)});
    return *this;
}

bool Person::Drawn(const Shown& s) const
{
    const testsupport::ScreenImage shot = m_x.grab({s.x, s.y, s.width, s.height});
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : shot.pixels) {
        // The mask drops the top 8 bits, so pixels that differ only there count as one colour. The
        // loop stops at the second colour.
        colours.insert(p & 0xFFFFFF);
        if (colours.size() > 1)
            return true;
    }
    return false;
}

bool Person::WhereTheMapSays(const ControlMap& m, const std::string& form) const
{
    const auto w = m.window(form, true);
    if (!w)
        return false;
    // Titles need not be unique, so a window counts only if its position and size match the map
    // exactly.
    for (const testsupport::XServer::Placed& p : m_x.windows_titled(w->text))
        if (p.window.x == w->x && p.window.y == w->y && p.window.width == w->width && p.window.height == w->height)
            return true;
    return false;
}

Person& Person::Await(const std::string& windowClass)
{
    return Then(
        "the active window " + windowClass,
        [windowClass](const ControlMap& m) { return m.window(windowClass, true).has_value(); },
        [](const ControlMap&) {});
}

Person& Person::Click(const std::string& form, const std::string& control, int count)
{
    // The step's functions hold this object's address, so the person must stay in place once steps
    // are queued.
    return Then(
        "a click on " + form + "." + control,
        [this, form, control](const ControlMap& m) {
            // The order matters: the control must be found before it is dereferenced, and the
            // screen is grabbed only when the cheaper tests have passed.
            const auto c = m.control(form, control);
            return c && c->enabled && WhereTheMapSays(m, form) && Drawn(*c);
        },
        [this, form, control, count](const ControlMap& m) {
            const Shown c = *m.control(form, control);
            m_x.click(c.centerX(), c.centerY(), count);
        });
}

Person& Person::DoubleClickItem(const std::string& form, const std::string& list, const std::string& prefix)
{
    return Then(
        "a double click on the item " + prefix + " of " + form + "." + list,
        [this, form, list, prefix](const ControlMap& m) {
            const auto i = m.item(form, list, prefix);
            return i && WhereTheMapSays(m, form) && Drawn(*i);
        },
        [this, form, list, prefix](const ControlMap& m) {
            const Shown i = *m.item(form, list, prefix);
            m_x.click(i.centerX(), i.centerY(), 2);
        });
}

Person& Person::ClickItemAt(const std::string& form, const std::string& list, const std::string& prefix, int fromLeft)
{
    return Then(
        "a click in the item " + prefix + " of " + form + "." + list,
        [this, form, list, prefix](const ControlMap& m) {
            const auto i = m.item(form, list, prefix);
            return i && WhereTheMapSays(m, form) && Drawn(*i);
        },
        [this, form, list, prefix, fromLeft](const ControlMap& m) {
            const Shown i = *m.item(form, list, prefix);
            // With an item at x 200 and fromLeft 10, the click lands at x 210, halfway down the
            // item.
            m_x.click(i.x + fromLeft, i.centerY());
        });
}

Person& Person::AwaitItem(const std::string& form, const std::string& list, const std::string& prefix)
{
    return Then(
        "the item " + prefix + " of " + form + "." + list,
        [form, list, prefix](const ControlMap& m) {
            return m.window(form, true) && m.item(form, list, prefix).has_value();
        },
        [](const ControlMap&) {});
}

Person& Person::Keys(const std::string& windowClass, const std::string& keys)
{
    // A line edit's completion list (a popup list view) may come up over the window while
    // a path is typed, slower or faster with the machine's load: a person closes it with
    // Escape and goes on in the window.
    const auto completing = [windowClass](const ControlMap& m) {
        const auto active = m.activeWindow();
        // The window itself need only be listed here, not active, because the popup has taken the
        // activation from it.
        return m.window(windowClass).has_value() && active && active->form == "QListView";
    };
    return Then(
        "the keys " + keys + " in " + windowClass,
        [windowClass, completing](const ControlMap& m) {
            return m.window(windowClass, true).has_value() || completing(m);
        },
        [this, keys, completing](const ControlMap& m) {
            if (completing(m))
                m_x.key("Escape");
            // Sent in the same step as the Escape, without waiting for a new map in between.
            m_x.key(keys);
        });
}

Person& Person::Type(const std::string& windowClass, const std::string& text)
{
    return Then(
        "typing \"" + text + "\" in " + windowClass,
        [windowClass](const ControlMap& m) { return m.window(windowClass, true).has_value(); },
        [this, text](const ControlMap&) { m_x.type(text); });
}

bool Person::Step()
{
    if (Done())
        return false;
    const long long now = NowMs();
    // The first call starts the clock, so time spent between queuing the steps and running the
    // program is not counted.
    if (m_since < 0)
        m_since = now;
    const ControlMap map = ControlMap::Read(m_map);
    {
        // A second read of the file, kept as raw text for Stuck; it can be newer than the map the
        // test sees.
        std::ifstream in(m_map);
        std::stringstream text;
        text << in.rdbuf();
        m_lastMap = text.str();
    }
    // A reference into the vector: a step's functions must not queue further steps, as growing the
    // vector could invalidate it.
    Action& a = m_steps[m_next];
    if (a.ready(map)) {
        m_done += std::to_string(now - m_since) + " ms: " + a.what + "\n";
        a.act(map);
        ++m_next;
        // Taken before the action ran, so the action's own duration counts towards the next step's
        // wait. At most one step is done per call, so the next one sees a fresh map.
        m_since = now;
        return false;
    }
    return now - m_since > kStepLimitMs;
}

std::string Person::Stuck() const
{
    // Also guards the index below, which is past the end once every step is done.
    if (Done())
        return "";
    return "the steps done, each after its wait:\n" + m_done + "waited for " + m_steps[m_next].what + " (step " +
           std::to_string(m_next + 1) + " of " + std::to_string(m_steps.size()) + "); the map:\n" + m_lastMap;
}

} // namespace persontest
