#pragma once
// A loopback SMTP server for tests: it listens on 127.0.0.1 on a free port, speaks enough
// SMTP for libcurl (EHLO/HELO, MAIL, RCPT, DATA, RSET, NOOP, QUIT) on a thread of its own
// and records every accepted message with its envelope. It can refuse a recipient or drop
// each connection right after accepting it.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct ReceivedMail {
    std::string from;            // the envelope sender, without angle brackets
    std::vector<std::string> to; // the envelope recipients
    std::string data;            // the message as sent, dot-stuffing undone, CRLF line ends
};

class SmtpSink {
public:
    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int port() const { return m_port; }
    std::string server() const { return "127.0.0.1:" + std::to_string(m_port); }
    void refuse_recipient(const std::string& address);
    void drop_connections(bool drop);
    std::vector<ReceivedMail> mails() const;

private:
    void serve();
    void talk(int fd);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<ReceivedMail> m_mails;
    std::vector<std::string> m_refused;
    bool m_drop = false;
    std::thread m_thread;
};

// A closed loopback port (bound once, then released).
int closed_port();

// The reading side of a MIME message.
struct MimePart {
    std::map<std::string, std::string> headers; // lower-case names, unfolded values
    std::string body;                           // decoded (base64 or as it stands)
};
// The value of a header of the message's head ("" when missing), unfolded.
std::string mime_header(const std::string& message, const std::string& name);
// The parts of a multipart message, in order (the whole body as one part otherwise).
std::vector<MimePart> mime_parts(const std::string& message);
// RFC 2047 encoded words decoded (B and Q), other text as it stands.
std::string decode_header_text(const std::string& text);
std::string base64_decode(const std::string& text);

} // namespace testsupport
