#pragma once
// The lines of the menu's form-definition files, and what every form section of them
// holds besides its own lines: the captions of the quit and help buttons, whose pictures
// carry no text.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gen {

// The lines of form sections: "Control.Property=value" under a "[Class]" line.
using FormLines = std::vector<std::string>;

// Sets properties of a control: a value given again for the same control and property in
// the same section replaces the earlier one (a reader keeps a key's first value).
inline void form_add(FormLines& out, const std::string& control,
                     std::initializer_list<std::pair<const char*, std::string>> values)
{
    for (const auto& [key, value] : values) {
        const std::string name = control + "." + key + "=";
        std::size_t at = out.size();
        while (at > 0 && !(out[at - 1].size() > 0 && out[at - 1][0] == '[') && out[at - 1].rfind(name, 0) != 0)
            --at;
        if (at > 0 && out[at - 1].rfind(name, 0) == 0)
            out[at - 1] = name + value;
        else
            out.push_back(name + value);
    }
}

inline void form_pos(FormLines& out, const std::string& control, int left, int top)
{
    form_add(out, control, {{"Left", std::to_string(left)}, {"Top", std::to_string(top)}});
}

// A label's place, size and font height.
inline void form_label(FormLines& out, const std::string& control, int left, int top, int width, int height = 24,
                       int font = 16)
{
    form_add(out, control,
             {{"Left", std::to_string(left)},
              {"Top", std::to_string(top)},
              {"Width", std::to_string(width)},
              {"Height", std::to_string(height)},
              {"FontHeight", std::to_string(font)}});
}

// Radio buttons BtnRadio1.. one under another, `step` apart.
inline void form_radios(FormLines& out, int count, int left, int top, int step)
{
    for (int i = 1; i <= count; ++i)
        form_pos(out, "BtnRadio" + std::to_string(i), left, top + step * (i - 1));
}

// A carousel: three pictures (the centre one raised) and the two arrows, the one named
// "Prev" turning forward on the right, "Next" on the left; kind is "Car", "Track" ...
inline void form_carousel(FormLines& out, const std::string& kind, int top)
{
    form_pos(out, "Img" + kind + "Prev", 404, top + 10);
    form_pos(out, "Img" + kind + "Cur", 486, top);
    form_pos(out, "Img" + kind + "Next", 568, top + 10);
    form_pos(out, "Btn" + kind + "Prev", 740, top + 26);
    form_pos(out, "Btn" + kind + "Next", 352, top + 26);
}

// The text of a form-definition file with those captions added at the top of each form
// section (a section named after a form class, "[T...]").
inline std::string with_quit_and_help(const std::string& text)
{
    std::string out;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(from, next - from);
        out += line;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && (line[1] == 'T' || line[1] == 't') && line.back() == ']')
            out += (end == std::string::npos ? "\r\n" : "") +
                   std::string("BtnQuit.Caption=LT_QUIT\r\nBtnHelp.Caption=LT_HELP\r\n");
        from = next;
    }
    return out;
}

} // namespace gen
