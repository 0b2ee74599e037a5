/*
 * Builds a complete multipart MIME message as one string, with the text body and the attachments
 * in base64. compose_mail drives the rest: it refuses line breaks in header values, reads the
 * attachments, and only then writes headers and parts in order. Header text that is not plain
 * ASCII goes through encode_header_text, which shares base64_encode with the parts. No state is
 * kept between calls.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "plat/mail.hpp"

namespace plat {
namespace {

bool has_line_break(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Control characters, tab included, count as not plain, so such a text is sent encoded.
bool is_plain_ascii(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    // A text that looks like an encoded word is encoded too, so it reads back as itself.
    return text.find("=?") == std::string::npos;
}

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t utf8_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    // Bytes from 0xF8 up also arrive here and give 1, like a stray continuation byte.
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool read_file_bytes(const std::string& path, std::string& out)
{
    std::error_code ec;
    // A directory can be opened as a stream on some platforms, so the type is checked first. With
    // ec, a missing path gives false instead of an exception.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A file name as a quoted header parameter: quotes, backslashes and control characters
// become '_'; a name that is not ASCII goes as an encoded word.
std::string file_name_parameter(const std::string& name)
{
    // Cleaning comes before encoding, so the quotes added around the result are the only ones:
    // a"b.txt becomes "a_b.txt".
    std::string clean;
    for (unsigned char c : name)
        clean += (c < 0x20 || c == 0x7F || c == '"' || c == '\\') ? '_' : static_cast<char>(c);
    return "\"" + encode_header_text(clean) + "\"";
}

std::string content_type_of(const std::string& name)
{
    std::string ext = std::filesystem::path(name).extension().string();
    // Folds only A to Z, so "LOG.ZIP" is a zip file whatever the locale.
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".zip" ? "application/zip" : "application/octet-stream";
}

} // namespace

// Turns each 3 bytes into 4 digits and pads the last group with '='. The single byte "M" (0x4D)
// gives n = 0x4D0000, digits 19 and 16, hence "TQ==". Empty input gives an empty string.
std::string base64_encode(const std::string& bytes, std::size_t line_length)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t on_line = 0;
    auto put = [&](char c) {
        // The break goes in before the next character, not after a full line, so the output never
        // ends in one and callers add their own. A line_length of 0 means no breaks.
        if (line_length && on_line == line_length) {
            out += "\r\n";
            on_line = 0;
        }
        out += c;
        ++on_line;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        const std::size_t left = bytes.size() - i;
        if (left > 1)
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            n |= static_cast<unsigned char>(bytes[i + 2]);
        put(digits[(n >> 18) & 63]);
        put(digits[(n >> 12) & 63]);
        put(left > 1 ? digits[(n >> 6) & 63] : '=');
        put(left > 2 ? digits[n & 63] : '=');
    }
    return out;
}

// Splits long text into several encoded words, each on its own folded line. Cuts fall between
// UTF-8 sequences, so every word of valid UTF-8 decodes on its own.
std::string encode_header_text(const std::string& text)
{
    if (is_plain_ascii(text))
        return text;
    // "=?UTF-8?B?" + base64 of at most 45 bytes (60 characters) + "?=" stays within 75.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size()) {
            const std::size_t len = utf8_length(static_cast<unsigned char>(text[end]));
            // With 44 bytes taken, a two-byte character would make 46, so it moves to the next
            // word. A sequence is 4 bytes at most, so each word takes at least one and the outer
            // loop moves on.
            if (end + len - i > 45)
                break;
            end += len;
        }
        // A sequence cut off at the end of the text can push end past it.
        end = std::min(end, text.size());
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64_encode(text.substr(i, end - i), 0) + "?=";
        i = end;
    }
    return out;
}

// Assigns out only at the very end, so a failure leaves the caller's string as it was.
bool compose_mail(const Mail& mail, const std::string& date, const std::string& message_id, std::string& out)
{
    // A break inside one of these values would end its header line and start another.
    if (has_line_break(mail.from) || has_line_break(mail.subject) || has_line_break(message_id))
        return false;
    std::string to;
    for (const std::string& r : mail.to) {
        if (has_line_break(r))
            return false;
        to += (to.empty() ? "" : ", ") + r;
    }
    // All attachments are read before anything is written, so one unreadable file stops the whole
    // mail.
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    for (const std::string& path : mail.attachments) {
        std::string bytes;
        if (!read_file_bytes(path, bytes))
            return false;
        files.emplace_back(std::filesystem::path(path).filename().string(), std::move(bytes));
    }
    // Base64 holds no '_' and '=' only at the end of a part, so no part can hold this line.
    const std::string boundary = "=_part_" + message_id;
    std::string m;
    m += "From: " + mail.from + "\r\n";
    m += "To: " + to + "\r\n";
    m += "Subject: " + encode_header_text(mail.subject) + "\r\n";
    m += "Date: " + date + "\r\n";
    m += "Message-ID: <" + message_id + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    // Stands before the first boundary, where mail readers that know MIME do not show it.
    m += "\r\nThis is a message in MIME format.\r\n";
    std::string body;
    for (const std::string& line : mail.body_lines)
        body += line + "\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64_encode(body) + "\r\n";
    for (const auto& [name, bytes] : files) {
        m += "--" + boundary + "\r\n";
        m += "Content-Type: " + content_type_of(name) + "; name=" + file_name_parameter(name) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=" + file_name_parameter(name) + "\r\n\r\n";
        m += base64_encode(bytes) + "\r\n";
    }
    // The two dashes after the boundary mark the end of the last part.
    m += "--" + boundary + "--\r\n";
    out = std::move(m);
    return true;
}

} // namespace plat
