// The Linux provider's printers: the print system's (CUPS) destinations with their default
// options, in the shape of the printer records the printers section reads.
#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "diskfacts.hpp"

namespace svc {

namespace {

// An absent option and an empty one both come back as "", so callers can compare or parse the
// result without a null check.
std::string option(const cups_dest_t& dest, const char* name)
{
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// A state reason without its "-error", "-warning" or "-report" ending.
std::string bare_reason(std::string reason)
{
    // The endings are tried in this order and cutting goes on after a hit: "x-warning-error"
    // becomes "x-warning" and then "x". The size test is strict, so a reason that is nothing but
    // an ending stays whole.
    for (const char* end : {"-error", "-warning", "-report"}) {
        const std::size_t n = std::strlen(end);
        if (reason.size() > n && reason.compare(reason.size() - n, n, end) == 0)
            reason.resize(reason.size() - n);
    }
    return reason;
}

// The media name's paper size number; 0 for one of no size the report knows.
int paper_of_media(const std::string& media)
{
    // Several media names may share one number, as "na_letter" and "letter" do, but each name
    // stands here once, in lower case.
    static const std::pair<const char*, int> kMedia[] = {
        {"na_letter", 1},
        {"letter", 1},
        {"na_ledger", 4},
        {"ledger", 4},
        {"tabloid", 3},
        {"na_legal", 5},
        {"legal", 5},
        {"na_invoice", 6},
        {"statement", 6},
        {"na_executive", 7},
        {"executive", 7},
        {"iso_a3", 8},
        {"a3", 8},
        {"iso_a4", 9},
        {"a4", 9},
        {"iso_a5", 11},
        {"a5", 11},
        {"iso_b4", 12},
        {"jis_b4", 12},
        {"b4", 12},
        {"iso_b5", 13},
        {"jis_b5", 13},
        {"b5", 13},
        {"na_foolscap", 14},
        {"folio", 14},
        {"na_quarto", 15},
        {"quarto", 15},
        {"na_10x14", 16},
        {"na_11x17", 17},
        {"na_number-9", 19},
        {"na_number-10", 20},
        {"com10", 20},
        {"na_number-11", 21},
        {"na_number-12", 22},
        {"na_number-14", 23},
        {"na_c", 24},
        {"na_d", 25},
        {"na_e", 26},
        {"iso_dl", 27},
        {"dl", 27},
        {"iso_c5", 28},
        {"c5", 28},
        {"iso_c3", 29},
        {"iso_c4", 30},
        {"iso_c6", 31},
        {"iso_c6c5", 32},
        {"iso_b4-envelope", 33},
        {"iso_b5-envelope", 34},
        {"iso_b6", 35},
        {"om_italian", 36},
        {"na_monarch", 37},
        {"monarch", 37},
        {"na_personal", 38},
        {"na_fanfold-us", 39},
        {"na_fanfold-eur", 40},
        {"na_foolscap-german", 41},
    };
    std::string name;
    for (char c : media)
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "iso_a4_210x297mm": the name before the size.
    const std::size_t size = name.find_last_of('_');
    // The tail is cut only when a digit follows the last underscore. "iso_a4_210x297mm" becomes
    // "iso_a4", while "na_letter" has an 'l' there and stays as it is.
    const std::string self =
        size != std::string::npos && size + 1 < name.size() && name[size + 1] >= '0' && name[size + 1] <= '9'
            ? name.substr(0, size)
            : name;
    for (const auto& [key, paper] : kMedia)
        if (self == key)
            return paper;
    return 0;
}

} // namespace

// Appends to out without clearing it. The answer is true even when there are no destinations, in
// which case nothing is added.
bool LinuxPrinters(std::vector<TPrinterFacts>& out)
{
    // CUPS allocates this array, and it must go back through cupsFreeDests with the same count.
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& d = dests[i];
        TPrinterFacts p;
        // A saved instance of a printer is a destination of its own; "Laser" with instance "draft"
        // becomes "Laser/draft", which keeps it apart from the plain "Laser".
        p.name = d.instance ? std::string(d.name) + "/" + d.instance : d.name;
        p.ports = option(d, "device-uri");
        if (d.is_default)
            p.attributes |= 0x4;
        if (option(d, "printer-is-shared") == "true")
            p.attributes |= 0x8;
        // The state arrives as text. Without one atoi gives 0, which sets neither of the bits
        // below.
        const int state = std::atoi(option(d, "printer-state").c_str());
        if (state == 5)
            p.status |= 0x1; // stopped
        if (state == 4)
            p.status |= 0x400; // processing
        static const std::pair<const char*, std::uint32_t> kReasons[] = {
            {"media-jam", 0x8},     {"media-empty", 0x10},    {"offline", 0x80},
            {"toner-low", 0x20000}, {"toner-empty", 0x40000}, {"door-open", 0x400000},
        };
        // The added comma lets the loop treat the last reason like the others.
        // "media-jam-error,door-open" gives two passes and sets 0x8 and 0x400000; a missing option
        // gives one empty reason that matches nothing.
        const std::string reasons = option(d, "printer-state-reasons") + ",";
        for (std::size_t at = 0, comma; (comma = reasons.find(',', at)) != std::string::npos; at = comma + 1) {
            const std::string reason = bare_reason(reasons.substr(at, comma - at));
            for (const auto& [name, bit] : kReasons)
                if (reason == name)
                    p.status |= bit;
        }
        p.hasDeviceMode = true;
        p.paperSize = paper_of_media(option(d, "media"));
        // Only "4", landscape in IPP, gives 2; any other value, or none, counts as portrait.
        p.orientation = option(d, "orientation-requested") == "4" ? 2 : 1;
        const std::string resolution = option(d, "printer-resolution");
        if (!resolution.empty()) {
            char* end = nullptr;
            // "600x1200dpi" stops the first number at 'x' and gives 600 and 1200. "600dpi" stops
            // at 'd', so the one figure serves both directions.
            p.printQuality = static_cast<int>(std::strtol(resolution.c_str(), &end, 10));
            p.yResolution = *end == 'x' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : p.printQuality;
        } else {
            const std::string quality = option(d, "print-quality");
            // Negative values are quality words, not dots per inch: draft is -1, high is -4, and
            // normal or no answer is -3.
            p.printQuality = quality == "3" ? -1 : quality == "5" ? -4 : -3;
        }
        const std::string sides = option(d, "sides");
        // 0 means that the option is absent, 1 that it names something other than the two
        // double-sided modes, such as "one-sided".
        p.duplex = sides == "two-sided-long-edge" ? 2 : sides == "two-sided-short-edge" ? 3 : sides.empty() ? 0 : 1;
        // The colour mode, else the printer's kind: CUPS_PRINTER_COLOR in printer-type.
        const std::string colour = option(d, "print-color-mode");
        const long type = std::strtol(option(d, "printer-type").c_str(), nullptr, 10);
        // A colour mode that is present decides alone, so "monochrome" on a colour printer gives
        // 1. The type bit counts only without one.
        p.color = (colour.empty() ? (type & CUPS_PRINTER_COLOR) != 0 : colour == "color") ? 2 : 1;
        out.push_back(p);
    }
    // Comes after the loop because d refers into this array.
    cupsFreeDests(count, dests);
    return true;
}

} // namespace svc
