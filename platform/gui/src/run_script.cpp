#include "plat/gui_run_script.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "plat/clock.hpp"
#include "plat/gui.hpp"
#include "plat/gui_stdctrls.hpp"
#include "plat/process.hpp"
#include "plat/window.hpp"

namespace plat::gui {
namespace {

constexpr std::uint64_t kFormTimeoutMs = 30000;

void post(GuiEvent::Kind kind, int x = 0, int y = 0, int key = 0, const std::string& text = {})
{
    GuiEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.key = key;
    e.text = text;
    Application().PostEvent(e);
}

struct Line {
    int number = 0;
    std::string text;
};

struct Script {
    std::string file;
    std::vector<Line> lines;
    std::size_t next = 0;
    std::uint64_t waitedMs = 0; // script time spent on the current line
    std::uint64_t waitUntil = 0;
    bool waiting = false;
    bool realTime = false;    // after a `realtime` line
    bool formWaiting = false; // real time: the current form line waits, since formSince
    std::uint64_t formSince = 0;
    std::unique_ptr<ManualClock> clock;
    std::function<void(bool&)> chained;

    // A script still installed when the process exits ends with it: the real clock is in
    // force again for what the exit handlers after it do (the display going away ends the
    // program through exit(), and the exception logger's note reads the clock).
    ~Script()
    {
        if (clock && &plat::clock() == clock.get())
            plat::set_clock(nullptr);
    }
};

std::unique_ptr<Script> g_script;

[[noreturn]] void fail(int line, const std::string& what)
{
    const std::string file = g_script ? g_script->file : std::string();
    std::fprintf(stderr, "run script %s line %d: %s\n", file.c_str(), line, what.c_str());
    std::fflush(stderr);
    fatal_exit(1);
}

int key_code(const std::string& name, int line)
{
    static const std::pair<const char*, int> names[] = {
        {"RETURN", VK_RETURN},   {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},
        {"SPACE", VK_SPACE},     {"TAB", VK_TAB},      {"BACK", VK_BACK},     {"BACKSPACE", VK_BACK},
        {"DELETE", VK_DELETE},   {"HOME", VK_HOME},    {"END", VK_END},       {"LEFT", VK_LEFT},
        {"RIGHT", VK_RIGHT},     {"UP", VK_UP},        {"DOWN", VK_DOWN},     {"SHIFT", VK_SHIFT},
        {"CONTROL", VK_CONTROL}, {"ALT", VK_MENU},     {"PRIOR", VK_PRIOR},   {"NEXT", VK_NEXT},
    };
    std::string up;
    for (char c : name)
        up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& [n, code] : names)
        if (up == n)
            return code;
    if (up.size() == 1 && std::isalnum(static_cast<unsigned char>(up[0])))
        return up[0];
    if (up.size() >= 2 && up[0] == 'F' && std::isdigit(static_cast<unsigned char>(up[1]))) {
        const int n = std::atoi(up.c_str() + 1);
        if (n >= 1 && n <= 12)
            return VK_F1 + n - 1;
    }
    char* end = nullptr;
    const long v = std::strtol(name.c_str(), &end, 0);
    if (!name.empty() && end && *end == 0 && v > 0 && v < 256)
        return static_cast<int>(v);
    fail(line, "unknown key " + name);
}

int number(const std::string& text, int line)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != 0)
        fail(line, "a number is needed, not \"" + text + "\"");
    return static_cast<int>(v);
}

std::string beside_script(const std::string& name)
{
    const std::filesystem::path p(name);
    if (p.is_absolute())
        return name;
    return (std::filesystem::path(g_script->file).parent_path() / p).string();
}

TControl* named_control(TCustomForm* form, const std::string& name, int line)
{
    if (!form)
        fail(line, "no form takes input");
    auto* c = dynamic_cast<TControl*>(form->FindComponent(name));
    if (!c)
        fail(line, "unknown control " + name + " on " + form->ClassName());
    if (!c->Showing())
        fail(line, "control " + name + " does not show");
    return c;
}

void write_texts_to(TCustomForm* form, const std::string& path, const std::string& file, int line)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        fail(line, "cannot write " + file);
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(form->Components(i));
        if (!c || !c->Showing())
            continue;
        std::string caption = c->Caption();
        if (auto* e = dynamic_cast<TEdit*>(c))
            caption = e->Text();
        else if (auto* m = dynamic_cast<TMemo*>(c))
            caption = m->Text();
        else if ((!c->IsWindowed() || c->Name().empty()) && caption.empty())
            continue;
        // One line per control: a line break of the text is written as "\n".
        std::string shown;
        for (std::size_t k = 0; k < caption.size(); ++k) {
            if (caption[k] == '\r' && k + 1 < caption.size() && caption[k + 1] == '\n')
                continue;
            shown += caption[k] == '\n' || caption[k] == '\r' ? std::string("\\n") : std::string(1, caption[k]);
        }
        const PixRect r = c->ScreenRect();
        out << c->Name() << "\t" << shown << "\t" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "\t"
            << c->ClassName();
        TTextLook look;
        if (!caption.empty() && c->TextLook(look)) {
            const std::uint32_t rgb = plat::ColorToRGB(look.color); // 0x00BBGGRR
            char colour[8];
            std::snprintf(colour, sizeof colour, "#%02X%02X%02X", rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
            // The room as it shows: clipped by every parent.
            PixRect room = plat::Offset(look.room, r.left, r.top);
            bool enabled = true;
            for (const TControl* p = c; p; p = p->Parent()) {
                if (p != c)
                    room = plat::Intersect(room, p->ScreenRect());
                enabled = enabled && p->Enabled();
            }
            if (room.Empty())
                room = {r.left, r.top, r.left, r.top};
            out << "\t" << colour << "\t" << room.left << "," << room.top << "," << room.right << "," << room.bottom
                << "\t" << look.width << "x" << look.height << (enabled ? "" : "\tdisabled");
        }
        out << "\n";
    }
}

// Written beside its name and renamed into place once whole, so that a test waiting for
// the file never reads it half written.
void write_texts(TCustomForm* form, const std::string& file, int line)
{
    if (!form)
        fail(line, "no form takes input");
    const std::string path = beside_script(file);
    write_texts_to(form, path + ".part", file, line);
    std::error_code ec;
    std::filesystem::rename(path + ".part", path, ec);
    if (ec)
        fail(line, "cannot write " + file);
}

// Lets time pass up to the next due timer (or 10 ms without one), at most `limit` ms.
std::uint64_t pass_time(std::uint64_t limit)
{
    Script& s = *g_script;
    const std::uint64_t now = s.clock->now_ms();
    const std::uint64_t due = Application().NextDue();
    std::uint64_t step = due > now ? due - now : 10;
    step = std::max<std::uint64_t>(1, std::min(step, limit));
    s.clock->sleep_ms(static_cast<std::uint32_t>(step));
    return step;
}

// Runs lines until one waits or input was injected (the loop handles it first). True
// when a line waits in real time: the loop then waits for input or a timer as it would
// without a script.
bool step()
{
    Script& s = *g_script;
    TApplication& app = Application();
    while (s.next < s.lines.size() && !app.Terminated()) {
        const Line& l = s.lines[s.next];
        std::istringstream in(l.text);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        const std::size_t start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? std::string() : rest.substr(start);
        std::istringstream args(rest);
        if (cmd == "form") {
            if (rest.empty())
                fail(l.number, "form needs a class name");
            TCustomForm* f = app.InputForm();
            if (f && rest == f->ClassName()) {
                s.waitedMs = 0;
                s.formWaiting = false;
                ++s.next;
                // The form is drawn before the next line acts, as a person sees it first.
                app.PaintScreen();
                continue;
            }
            if (s.realTime) {
                // Real time passes while the loop waits for input from outside.
                const std::uint64_t now = plat::clock().now_ms();
                if (!s.formWaiting) {
                    s.formWaiting = true;
                    s.formSince = now;
                }
                if (now - s.formSince >= kFormTimeoutMs)
                    fail(l.number,
                         "form " + rest + " did not come (" + (f ? f->ClassName() : "no form") + " takes input)");
                return true;
            }
            if (s.waitedMs >= kFormTimeoutMs)
                fail(l.number, "form " + rest + " did not come (" + (f ? f->ClassName() : "no form") + " takes input)");
            s.waitedMs += pass_time(kFormTimeoutMs - s.waitedMs);
            return false;
        }
        if (cmd == "wait") {
            if (!s.waiting) {
                s.waiting = true;
                // The real clock reads whole milliseconds: the line may start up to one
                // before the next reading, so a real-time wait ends a reading later to
                // last its whole time. The script's own clock starts on a whole one.
                s.waitUntil = plat::clock().now_ms() + static_cast<std::uint64_t>(std::max(0, number(rest, l.number))) +
                              (s.realTime ? 1 : 0);
            }
            if (plat::clock().now_ms() < s.waitUntil) {
                if (s.realTime)
                    return true;
                pass_time(s.waitUntil - s.clock->now_ms());
                return false;
            }
            s.waiting = false;
            ++s.next;
            continue;
        }
        if (cmd == "realtime") {
            if (!rest.empty())
                fail(l.number, "realtime takes nothing");
            s.realTime = true;
            plat::set_clock(nullptr);
            ++s.next;
            continue;
        }
        ++s.next;
        if (cmd == "click") {
            TControl* c = named_control(app.InputForm(), rest, l.number);
            const TPoint p = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
            post(GuiEvent::MouseMove, p.x, p.y);
            post(GuiEvent::MouseDown, p.x, p.y);
            post(GuiEvent::MouseUp, p.x, p.y);
            return false;
        }
        if (cmd == "key") {
            std::string name, dir, extra;
            args >> name >> dir >> extra;
            const int code = key_code(name, l.number);
            if (!extra.empty() || (!dir.empty() && dir != "down" && dir != "up"))
                fail(l.number, "key takes a key and down or up");
            if (dir != "up")
                post(GuiEvent::KeyDown, 0, 0, code);
            if (dir != "down")
                post(GuiEvent::KeyUp, 0, 0, code);
            return false;
        }
        if (cmd == "text") {
            post(GuiEvent::Text, 0, 0, 0, rest);
            return false;
        }
        if (cmd == "mouse") {
            std::string x, y, extra;
            args >> x >> y >> extra;
            if (!extra.empty())
                fail(l.number, "mouse takes X and Y");
            post(GuiEvent::MouseMove, number(x, l.number), number(y, l.number));
            return false;
        }
        if (cmd == "shot") {
            if (rest.empty())
                fail(l.number, "shot needs a file name");
            app.InvalidateScreen({0, 0, kScreenWidth, kScreenHeight});
            app.PaintScreen();
            if (!SavePng(app.Screen().View(), beside_script(rest)))
                fail(l.number, "cannot write " + rest);
            continue;
        }
        if (cmd == "texts") {
            if (rest.empty())
                fail(l.number, "texts needs a file name");
            write_texts(app.InputForm(), rest, l.number);
            continue;
        }
        if (cmd == "quit") {
            post(GuiEvent::Close);
            return false;
        }
        fail(l.number, "unknown line \"" + l.text + "\"");
    }
    return false;
}

} // namespace

void InstallRunScript(const std::string& file)
{
    g_script = std::make_unique<Script>();
    g_script->file = file;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        fail(0, "cannot be read");
    // This start's number, counted beside the script.
    const std::string counter = file + ".starts";
    int start = 0;
    {
        std::ifstream c(counter);
        c >> start;
    }
    ++start;
    {
        std::ofstream c(counter, std::ios::trunc);
        c << start << "\n";
    }
    int block = 1, number = 0;
    std::string text;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        text = text.substr(first);
        if (text == "run") {
            ++block;
            continue;
        }
        if (block == start)
            g_script->lines.push_back({number, text});
    }
    g_script->clock = std::make_unique<ManualClock>();
    set_clock(g_script->clock.get());
    TApplication& app = Application();
    g_script->chained = app.OnIdle;
    app.OnIdle = [](bool& done) {
        if (g_script->chained)
            g_script->chained(done);
        if (g_script->next >= g_script->lines.size())
            return;
        const bool realTimeWait = step();
        // Script time only: the loop comes back at once instead of waiting for the
        // backend, and the screen is painted here. A line waiting in real time lets the
        // loop wait.
        Application().PaintScreen();
        if (!realTimeWait)
            done = false;
    };
}

} // namespace plat::gui
