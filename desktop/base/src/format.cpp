/*
 * Builds text from a format string with placeholders of the form
 * %[index:][-][width][.precision]type. One pass copies plain characters and, for each placeholder,
 * takes the next argument, checks that its type fits the letter, and prints it padded to the
 * width. The position in the argument list is shared by values, stars and explicit indexes, so
 * their order matters. A missing or unfitting argument throws EAssertionFailed, and arguments left
 * over are ignored.
 */
#include "desktop/format.hpp"

#include <cstdio>
#include <vector>

#include "desktop/quorobj.hpp"

namespace dsk {
namespace {

std::string with_thousands(std::string digits)
{
    // digits: optional '-', integer part, optional fraction
    std::size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    std::size_t end = digits.find('.');
    if (end == std::string::npos)
        end = digits.size();
    // Works from the right, so an insertion does not shift the places still to be done. For
    // -1234567.89 the commas go in at 5 and then at 2, giving -1,234,567.89. The bound on start
    // keeps a comma from landing directly behind the sign or at the front.
    for (std::size_t i = end; i > start + 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits;
}

std::string pad(std::string s, int width, bool left)
{
    if (width > 0 && static_cast<int>(s.size()) < width) {
        const std::string fill(static_cast<std::size_t>(width) - s.size(), ' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

} // namespace

std::string Format(const std::string& format, std::initializer_list<FormatArg> args)
{
    const std::vector<FormatArg> list(args);
    std::string out;
    std::size_t next = 0;
    int placeholder = 0;
    // Always throws, so the code after a call to it can rely on the check that led there.
    auto fail = [&]() {
        throw dsk::EAssertionFailed("Format: placeholder " + std::to_string(placeholder) + " of \"" + format +
                                    "\" has no fitting argument");
    };
    auto take_int = [&]() -> std::int64_t {
        if (next >= list.size() || !std::holds_alternative<std::int64_t>(list[next].value()))
            fail();
        return std::get<std::int64_t>(list[next++].value());
    };
    auto read_number = [&](std::size_t& i) -> int {
        if (i < format.size() && format[i] == '*') {
            // A star takes its number from the argument list before the value itself: "%*d" with 5
            // and 42 gives 42 behind three spaces. The result is held between 0 and 4096.
            ++i;
            const auto v = take_int();
            return v < 0 ? 0 : v > 4096 ? 4096 : static_cast<int>(v);
        }
        // -1 means that no digits were given, which differs from a given 0. Capping inside the
        // loop also keeps a long row of digits from overflowing.
        int n = -1;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            n = (n < 0 ? 0 : n) * 10 + (format[i] - '0');
            if (n > 4096)
                n = 4096;
            ++i;
        }
        return n;
    };

    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        ++placeholder;
        // optional index: digits and ':'
        std::size_t j = i;
        // The digits are read ahead with j, because only a colon after them makes them an index.
        // In "%12d" there is none, so i stays put and 12 is read again as the width.
        std::size_t index = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && index < 4096)
            index = index * 10 + static_cast<std::size_t>(format[j++] - '0');
        if (j > i && j < format.size() && format[j] == ':') {
            // Indexes count from 0, and later placeholders go on from here: "%1:s %s" uses the
            // second and then the third argument.
            next = index;
            i = j + 1;
        }
        const bool left = i < format.size() && format[i] == '-';
        if (left)
            ++i;
        const int width = read_number(i);
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            precision = read_number(i);
            if (precision < 0)
                precision = 0;
        }
        if (i >= format.size())
            fail();
        // Setting bit 0x20 folds the letter to lower case, so %D works as %d.
        const char type = static_cast<char>(format[i] | 0x20);
        if (next >= list.size())
            fail();
        const auto& v = list[next++].value();
        // 400 bytes on top of the precision hold the longest double in fixed notation, which has
        // 309 digits before the point.
        std::vector<char> buf(static_cast<std::size_t>(precision < 0 ? 0 : precision) + 400);
        std::string piece;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (!std::holds_alternative<std::int64_t>(v))
                fail();
            std::int64_t n = std::get<std::int64_t>(v);
            const int prec = precision < 0 ? 1 : precision;
            // Hex shows all 64 bits, so -1 becomes sixteen F digits. The unsigned form cuts to 32
            // bits first, so -1 becomes 4294967295.
            if (type == 'x')
                std::snprintf(buf.data(), buf.size(), "%.*llX", prec, static_cast<unsigned long long>(n));
            else if (type == 'u')
                std::snprintf(buf.data(), buf.size(), "%.*llu", prec,
                              static_cast<unsigned long long>(std::uint32_t(n)));
            else
                std::snprintf(buf.data(), buf.size(), "%.*lld", prec, static_cast<long long>(n));
            piece = buf.data();
            break;
        }
        case 'f':
        case 'e':
        case 'g':
        case 'n':
        case 'm': {
            double d = 0;
            if (std::holds_alternative<double>(v))
                d = std::get<double>(v);
            else
                fail();
            // Without a precision, 'g' gets 15 significant digits and the other types two
            // decimals.
            int prec = precision < 0 ? (type == 'g' ? 15 : 2) : precision;
            if (type == 'e')
                std::snprintf(buf.data(), buf.size(), "%.*E", prec, d);
            else if (type == 'g')
                std::snprintf(buf.data(), buf.size(), "%.*G", prec, d);
            else
                std::snprintf(buf.data(), buf.size(), "%.*f", prec, d);
            piece = buf.data();
            if (type == 'n' || type == 'm')
                piece = with_thousands(piece);
            break;
        }
        case 's': {
            if (!std::holds_alternative<std::string>(v))
                fail();
            piece = std::get<std::string>(v);
            // For text the precision is a maximum length in bytes.
            if (precision >= 0 && static_cast<std::size_t>(precision) < piece.size())
                piece.resize(static_cast<std::size_t>(precision));
            break;
        }
        default:
            fail();
        }
        out += pad(piece, width, left);
    }
    return out;
}

} // namespace dsk
