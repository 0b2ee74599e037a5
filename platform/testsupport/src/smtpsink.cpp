/*
 * Accepts mail over a minimal SMTP dialogue on loopback and keeps it for tests, and offers helpers
 * that take such messages apart. A server thread in serve hands one connection at a time to talk,
 * which builds up a mail from the commands and stores it when its data is complete. The mails,
 * refused addresses and drop flag are shared with the test's thread under m_mutex. The MIME
 * helpers are independent of the server: split_message separates headers from body, and mime_parts
 * applies it to the message and again to each part.
 */
#include "testsupport/smtpsink.hpp"
#include "loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testsupport {
namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string angle_free(std::string s)
{
    const std::size_t open = s.find('<');
    const std::size_t close = s.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        s = s.substr(open + 1, close - open - 1);
    return s;
}

// Turns the byte stream into lines. Bytes behind the first CRLF stay in m_buffer for the next
// call, since one receive may bring several commands or only part of one.
class LineConn {
public:
    explicit LineConn(int fd) : m_fd(fd) {}
    // One line without its CRLF; false when the peer went.
    bool line(std::string& out)
    {
        for (;;) {
            const std::size_t end = m_buffer.find("\r\n");
            if (end != std::string::npos) {
                out = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 2);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    void say(const std::string& text)
    {
        const std::string all = text + "\r\n";
        std::size_t done = 0;
        while (done < all.size()) {
            // MSG_NOSIGNAL makes a send to a departed client fail with an error instead of raising
            // SIGPIPE, which would end the test program.
            const ssize_t n = ::send(m_fd, all.data() + done, all.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

private:
    int m_fd;
    std::string m_buffer;
};

} // namespace

// The listener is opened first because the thread polls it from its first step.
SmtpSink::SmtpSink()
{
    m_port = loopback::open_listener(m_listen, m_wake, "SmtpSink");
    m_thread = std::thread([this] { serve(); });
}

SmtpSink::~SmtpSink()
{
    loopback::wake(m_wake);
    m_thread.join();
    loopback::close_listener(m_listen, m_wake);
}

// Stored in lower case and compared with the lower-cased recipient in talk, so case makes no
// difference.
void SmtpSink::refuse_recipient(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    m_refused.push_back(lower(address));
}

// The flag is read once for each accepted connection, so a change does not affect a dialogue
// already under way.
void SmtpSink::drop_connections(bool drop)
{
    std::lock_guard lock(m_mutex);
    m_drop = drop;
}

std::vector<ReceivedMail> SmtpSink::mails() const
{
    std::lock_guard lock(m_mutex);
    return m_mails;
}

void SmtpSink::serve()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        bool drop = false;
        {
            std::lock_guard lock(m_mutex);
            drop = m_drop;
        }
        // A dropped client does get connected, but sees the connection close without a greeting.
        if (!drop)
            talk(fd);
        ::close(fd);
    }
}

void SmtpSink::talk(int fd)
{
    LineConn conn(fd);
    conn.say("220 sink.test ESMTP");
    ReceivedMail mail;
    std::string line;
    while (conn.line(line)) {
        // Only the four-letter verb is lower-cased; the addresses in the rest of the line keep
        // their case.
        const std::string verb = lower(line.substr(0, 4));
        if (verb == "ehlo") {
            // The hyphen after the code says that more lines follow, and the space in the next
            // reply marks the last one.
            conn.say("250-sink.test");
            conn.say("250 8BITMIME");
        } else if (verb == "helo") {
            conn.say("250 sink.test");
        } else if (verb == "mail") {
            // A new MAIL discards the sender and recipients gathered so far.
            mail = ReceivedMail{};
            // The address starts after the colon, or right behind the verb if there is none.
            mail.from = angle_free(line.substr(line.find(':') == std::string::npos ? 4 : line.find(':') + 1));
            conn.say("250 OK");
        } else if (verb == "rcpt") {
            const std::string to =
                angle_free(line.substr(line.find(':') == std::string::npos ? 4 : line.find(':') + 1));
            bool refused = false;
            {
                std::lock_guard lock(m_mutex);
                refused = std::find(m_refused.begin(), m_refused.end(), lower(to)) != m_refused.end();
            }
            if (refused) {
                conn.say("550 No such user");
            } else {
                mail.to.push_back(to);
                conn.say("250 OK");
            }
        } else if (verb == "data") {
            // When every recipient was refused, or none was given, the client gets no go-ahead and
            // the loop returns to reading commands.
            if (mail.to.empty()) {
                conn.say("554 No valid recipients");
                continue;
            }
            conn.say("354 End data with <CR><LF>.<CR><LF>");
            std::string data;
            bool ended = false;
            while (conn.line(line)) {
                if (line == ".") {
                    ended = true;
                    break;
                }
                // The sender doubles a leading dot so that a text line cannot look like the end
                // mark. Removing one turns "..x" back into ".x".
                if (!line.empty() && line[0] == '.')
                    line.erase(0, 1);
                data += line + "\r\n";
            }
            // The connection ended before the closing dot, so the incomplete mail is not recorded.
            if (!ended)
                return;
            mail.data = std::move(data);
            {
                // Stored before the reply goes out, so a client that has read "250 OK queued" can
                // rely on mails() containing it.
                std::lock_guard lock(m_mutex);
                m_mails.push_back(mail);
            }
            conn.say("250 OK queued");
        } else if (verb == "rset") {
            mail = ReceivedMail{};
            conn.say("250 OK");
        } else if (verb == "noop") {
            conn.say("250 OK");
        } else if (verb == "quit") {
            conn.say("221 Bye");
            return;
        } else {
            conn.say("502 Command not implemented");
        }
    }
}

// Lets the system assign a port and releases it without ever listening, so a connection there is
// refused as long as nobody else takes the port.
int closed_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Collects six bits per character and emits a byte whenever eight are there. "TQ==" gives 19 and
// 16, together 1232; shifted right by the 4 spare bits that is 77, 'M'. Line breaks, padding and
// other foreign characters are skipped.
std::string base64_decode(const std::string& text)
{
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// Decodes encoded words of the form =?charset?kind?payload?= and copies the text around them. The
// charset is not applied, so the result holds the bytes as they were encoded.
std::string decode_header_text(const std::string& text)
{
    std::string out;
    std::size_t i = 0;
    bool last_was_word = false;
    while (i < text.size()) {
        const std::size_t start = text.find("=?", i);
        std::size_t q1 = start == std::string::npos ? start : text.find('?', start + 2);
        std::size_t q2 = q1 == std::string::npos ? q1 : text.find('?', q1 + 1);
        // The search starts behind the second question mark; otherwise a payload beginning with
        // '=', as in "=?UTF-8?Q?=41?=", would seem to end at once.
        std::size_t end = q2 == std::string::npos ? q2 : text.find("?=", q2 + 1);
        // No complete encoded word is left, so the remainder is copied as it is.
        if (end == std::string::npos) {
            out += text.substr(i);
            break;
        }
        std::string between = text.substr(i, start - i);
        // White space between two encoded words is dropped.
        if (!(last_was_word && between.find_first_not_of(" \t\r\n") == std::string::npos))
            out += between;
        const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text[q1 + 1])));
        const std::string payload = text.substr(q2 + 1, end - q2 - 1);
        if (kind == 'B') {
            out += base64_decode(payload);
        } else {
            // In this form '_' stands for a space and '=' precedes two hex digits, so "=41"
            // becomes 'A'. An '=' with fewer than two characters after it is copied literally.
            for (std::size_t k = 0; k < payload.size(); ++k) {
                if (payload[k] == '_')
                    out += ' ';
                else if (payload[k] == '=' && k + 2 < payload.size()) {
                    out += static_cast<char>(std::stoi(payload.substr(k + 1, 2), nullptr, 16));
                    k += 2;
                } else
                    out += payload[k];
            }
        }
        last_was_word = true;
        i = end + 2;
    }
    return out;
}

namespace {

// Splits head and body at the first empty line; header names lower-case, values unfolded.
void split_message(const std::string& message, std::map<std::string, std::string>& headers, std::string& body)
{
    std::size_t sep = message.find("\r\n\r\n");
    const std::string head = message.substr(0, sep);
    body = sep == std::string::npos ? std::string() : message.substr(sep + 4);
    std::string name;
    std::size_t pos = 0;
    while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        const std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        // A line starting with white space continues the previous header. It is appended with that
        // white space, so "Subject: a" followed by " b" gives "a b".
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            if (!name.empty())
                headers[name] += line;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        name = lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        // For a value of nothing but spaces the search returns npos, and erase then empties it.
        value.erase(0, value.find_first_not_of(' '));
        headers[name] = value;
    }
}

std::string decoded_body(const std::map<std::string, std::string>& headers, const std::string& body)
{
    const auto it = headers.find("content-transfer-encoding");
    if (it != headers.end() && lower(it->second) == "base64")
        return base64_decode(body);
    return body;
}

} // namespace

// The value comes back unfolded but still encoded; decode_header_text handles encoded words. A
// missing header and an empty one both give an empty string.
std::string mime_header(const std::string& message, const std::string& name)
{
    std::map<std::string, std::string> headers;
    std::string body;
    split_message(message, headers, body);
    const auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

// A message that is not multipart, or has no quoted boundary, comes back as a single part with the
// message's own headers. Nested multiparts are not opened: they stay as the body of their part.
std::vector<MimePart> mime_parts(const std::string& message)
{
    std::map<std::string, std::string> headers;
    std::string body;
    split_message(message, headers, body);
    // operator[] adds an empty entry when the header is missing, and that entry also appears in
    // the single part returned below.
    const std::string type = headers["content-type"];
    const std::size_t b = type.find("boundary=\"");
    if (lower(type).rfind("multipart/", 0) != 0 || b == std::string::npos)
        return {MimePart{headers, decoded_body(headers, body)}};
    const std::string boundary = "--" + type.substr(b + 10, type.find('"', b + 10) - b - 10);
    std::vector<MimePart> parts;
    // Starting at the first boundary skips any preamble before it.
    std::size_t pos = body.find(boundary);
    while (pos != std::string::npos) {
        pos += boundary.size();
        // Two hyphens directly behind the boundary mark the closing one, and text after it is
        // ignored.
        if (body.compare(pos, 2, "--") == 0)
            break;
        pos += 2; // CRLF after the boundary line
        // The CRLF before a boundary belongs to the boundary, so it is left out of the part's
        // text.
        const std::size_t next = body.find("\r\n" + boundary, pos);
        const std::string text = body.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        MimePart part;
        std::string part_body;
        split_message(text, part.headers, part_body);
        part.body = decoded_body(part.headers, part_body);
        parts.push_back(std::move(part));
        // Steps over that CRLF so pos stands on the boundary itself, as the top of the loop
        // expects.
        pos = next == std::string::npos ? next : next + 2;
    }
    return parts;
}

} // namespace testsupport
