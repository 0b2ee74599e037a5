#pragma once
// Sending one mail over SMTP. Texts are UTF-8. The server is "host" or "host:port" (port
// 25 without one); the message is MIME: From, To, Subject (an encoded word when it is not
// ASCII), Date, Message-ID, a text part of the body lines and each attachment in base64
// under its file name. STARTTLS is used when the server offers it. Nothing is shown: the
// caller learns true or false.
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct Mail {
    std::string from;            // envelope sender and the From header
    std::vector<std::string> to; // envelope recipients and the To header
    std::string subject;
    std::vector<std::string> body_lines;
    std::vector<std::string> attachments; // file paths, sent in this order
};

struct MailTimeouts {
    long connect_ms = 20000;   // reaching the server
    long transfer_ms = 120000; // the whole exchange
};

// The MIME text of the mail with the given date header value and message id (without the
// angle brackets). False (and `out` untouched) when an attachment cannot be read or an
// address or the subject holds a line break.
bool compose_mail(const Mail& mail, const std::string& date, const std::string& message_id, std::string& out);

// "host" or "host:port" split into its parts; false for an empty host, a host with other
// characters than letters, digits, '.', '-' and '_', or a port outside 1..65535.
bool parse_mail_server(const std::string& server, std::string& host, int& port);

// Composes the mail (date and message id from the clock) and hands it to the server. True
// when the server accepted it for every recipient.
bool send_mail(const std::string& server, const Mail& mail, const MailTimeouts& timeouts = {});

// The seam: a sender installed here gets every send_mail call (after the server text was
// checked) in place of SMTP; an empty function puts SMTP back.
using MailSender = std::function<bool(const std::string& server, const Mail& mail)>;
void set_mail_sender(MailSender sender);

// The RFC 2047 form of a header text: itself when it is printable ASCII, else UTF-8
// base64 encoded words of at most 75 characters, folded onto continuation lines.
std::string encode_header_text(const std::string& text);

std::string base64_encode(const std::string& bytes, std::size_t line_length = 76);

} // namespace plat
