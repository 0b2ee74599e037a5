/*
 * Turns service texts into a mail and hands it to plat::send_mail, together with the host that
 * ChooseMailServer picks. The texts come in as CP1252 and leave as UTF-8. An address check stands
 * apart and is not applied while sending.
 */
#include "service/mail.hpp"

#include "desktop/cp1252.hpp"
#include "plat/mail.hpp"

namespace svc {

const char* const kDefaultMailserver = "smtp.example.com";

const std::vector<TMailProvider>& MailProviders()
{
    static const std::vector<TMailProvider> providers = {
        {"VELDLINK.EXAMPLE", "smtp.veldlink.example"},
        {"DUINNET.EXAMPLE", "mail.duinnet.example"},
        {"KANAALWEB.EXAMPLE", "smtp.kanaalweb.example"},
        {"MOLENMAIL.EXAMPLE", "post.molenmail.example"},
    };
    return providers;
}

std::string ChooseMailServer(const std::string& setting, const std::string& sender)
{
    if (setting != kDefaultMailserver)
        return setting;
    const std::string upper = dsk::AnsiUpperCase(sender);
    for (const TMailProvider& p : MailProviders())
        if (upper.find(p.domain) != std::string::npos)
            return p.host;
    return setting;
}

bool SendServiceMail(const std::string& sender, const std::vector<std::string>& recipients, const std::string& subject,
                     const std::vector<std::string>* attachments, const std::string& mailserver,
                     const std::vector<std::string>& body)
{
    plat::Mail mail;
    for (const std::string& r : recipients)
        mail.to.push_back(dsk::Cp1252ToUtf8(r));
    mail.subject = dsk::Cp1252ToUtf8(subject);
    for (const std::string& line : body)
        mail.body_lines.push_back(dsk::Cp1252ToUtf8(line));
    if (attachments)
        mail.attachments = *attachments;
    mail.from = dsk::Cp1252ToUtf8(sender);
    return plat::send_mail(ChooseMailServer(mailserver, sender), mail);
}

bool IsValidMailAddress(const std::string& text)
{
    const std::size_t at = text.find('@');
    const std::size_t dot = text.find('.');
    if (at == std::string::npos || dot == std::string::npos || text.find(',') != std::string::npos)
        return false;
    if (dot == text.size() - 1 || text.back() == '@')
        return false;
    // '@' is not the last character here, so at + 1 lies inside the text. Empty text has already
    // left at the find tests, before back() could be called on it.
    return text[at + 1] != '.';
}

} // namespace svc
