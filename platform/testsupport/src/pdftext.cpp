/*
 * Inspects PDF files by running the pdfinfo and pdftotext command-line tools through the shell and
 * picking values out of their output. command_output captures standard output, and the other
 * functions search it for fixed labels. A tool that cannot run yields empty text, which the
 * callers turn into empty or default results.
 */
#include "testsupport/pdftext.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace testsupport {

namespace {

// Wraps the path in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and reopens it, so it's becomes 'it'\''s'.
std::string quoted(const std::filesystem::path& p)
{
    std::string out = "'";
    for (char c : p.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

// The exit status is dropped, so a failed command looks the same as one that printed nothing.
std::string command_output(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::vector<std::string> pdf_page_texts(const std::filesystem::path& pdf)
{
    std::vector<std::string> pages;
    const std::string info = command_output("pdfinfo " + quoted(pdf) + " 2>/dev/null");
    const std::size_t at = info.find("Pages:");
    // stoi skips the padding after the label and stops at the line end. Without the label the
    // count is 0 and no page is read.
    const int count = at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
    for (int p = 1; p <= count; ++p)
        pages.push_back(command_output("pdftotext -layout -f " + std::to_string(p) + " -l " + std::to_string(p) + " " +
                                       quoted(pdf) + " -"));
    return pages;
}

std::string pdf_page_size(const std::filesystem::path& pdf)
{
    const std::string info = command_output("pdfinfo " + quoted(pdf) + " 2>/dev/null");
    const std::size_t at = info.find("Page size:");
    if (at == std::string::npos)
        return {};
    // "595.276 x 841.89 pts" is read as number, word, number and rounded to "595x842".
    std::istringstream in(info.substr(at + 10));
    double w = 0, h = 0;
    std::string by;
    in >> w >> by >> h;
    return std::to_string(std::lround(w)) + "x" + std::to_string(std::lround(h));
}

// Returns the largest right edge of any word in the document and the width of the narrowest page,
// so comparing the two covers all pages at once. With no output the result is 0 and 1e9.
std::pair<double, double> pdf_rightmost_word(const std::filesystem::path& pdf)
{
    const std::string box = command_output("pdftotext -bbox " + quoted(pdf) + " -");
    double right = 0, page = 1e9;
    for (std::size_t at = box.find("<page width=\""); at != std::string::npos; at = box.find("<page width=\"", at + 1))
        page = std::min(page, std::stod(box.substr(at + 13)));
    for (std::size_t at = box.find("xMax=\""); at != std::string::npos; at = box.find("xMax=\"", at + 1))
        right = std::max(right, std::stod(box.substr(at + 6)));
    return {right, page};
}

bool on_one_line(const std::string& text, const std::string& first, const std::string& then)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The search for the second text starts behind the first match, so the order counts and
        // the two cannot overlap.
        const std::size_t at = line.find(first);
        if (at != std::string::npos && line.find(then, at + first.size()) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace testsupport
