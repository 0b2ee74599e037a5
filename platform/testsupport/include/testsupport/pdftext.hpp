#pragma once
// What a printed PDF shows a reader, through poppler's tools (pdfinfo, pdftotext).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// What the shell command writes to its standard output.
std::string command_output(const std::string& command);
// The text of each page as `pdftotext -layout` lays it out (columns kept as blanks); none
// when the file is no PDF.
std::vector<std::string> pdf_page_texts(const std::filesystem::path& pdf);
// The first page's size in whole points, as "420x595"; empty when the file is no PDF.
std::string pdf_page_size(const std::filesystem::path& pdf);
// The largest right edge of a word on any page, and the narrowest page's width, in points.
std::pair<double, double> pdf_rightmost_word(const std::filesystem::path& pdf);
// True when a line of the text holds `first` and, after it, `then`: a label with its value.
bool on_one_line(const std::string& text, const std::string& first, const std::string& then);

} // namespace testsupport
