#pragma once
// The tool's mail to the service centre: one routine that sends a mail through the user's
// mail-server setting (or, while that is the default server, the server of the sender's
// Internet provider), and the address check the forms use before sending. Texts are code
// page 1252.
#include <string>
#include <vector>

namespace svc {

// The built-in default mail server, the user's `Mailserver` until it is changed.
extern const char* const kDefaultMailserver;

struct TMailProvider {
    const char* domain; // in capitals
    const char* host;   // its SMTP server
};
// The known providers, in the order they are tried.
const std::vector<TMailProvider>& MailProviders();

// The server a mail from `sender` goes through: the setting when it differs from the
// default server (exact comparison); else the host of the first provider whose domain
// occurs anywhere in the sender in capitals; else the setting.
std::string ChooseMailServer(const std::string& setting, const std::string& sender);

// Sends one mail; true when the server took it. Shows nothing; `attachments` may be null.
bool SendServiceMail(const std::string& sender, const std::vector<std::string>& recipients, const std::string& subject,
                     const std::vector<std::string>* attachments, const std::string& mailserver,
                     const std::vector<std::string>& body);

// True when the text holds "@" and "." and no ",", its first "." is not its last
// character, it does not end in "@" and the character after its first "@" is not ".".
bool IsValidMailAddress(const std::string& text);

} // namespace svc
