/*
 * Sends a mail over SMTP with libcurl, or hands it to an installed sender that takes the place of
 * the network. send_mail checks the server text first and then picks one of the two paths. On the
 * SMTP path compose_mail builds the whole message in memory before a connection is opened, and
 * curl then pulls it piece by piece through read_upload. The installed sender is shared by the
 * whole process, so set it while no send is running.
 */
#include <curl/curl.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "plat/clock.hpp"
#include "plat/mail.hpp"

namespace plat {
namespace {

MailSender& installed_sender()
{
    static MailSender sender;
    return sender;
}

// Second 0 gives "Thu, 01 Jan 1970 00:00:00 +0000". gmtime_r fills in UTC, which makes the fixed
// offset true, and the tables keep the names English under any locale.
std::string rfc5322_date(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string new_message_id(const std::string& from, std::int64_t seconds)
{
    // Tells apart messages made by one process within the same second; the process id does so
    // between processes.
    static std::atomic<unsigned> counter{0};
    std::string domain = "localhost";
    const std::size_t at = from.rfind('@');
    if (at != std::string::npos && at + 1 < from.size()) {
        std::string d = from.substr(at + 1);
        bool plain = true;
        for (char c : d)
            plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-');
        if (plain)
            domain = d;
    }
    return std::to_string(seconds) + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "@" + domain;
}

// An address as the envelope gives it: in angle brackets, once.
std::string envelope_address(const std::string& address)
{
    if (!address.empty() && address.front() == '<' && address.back() == '>')
        return address;
    return "<" + address + ">";
}

struct Upload {
    // Borrowed, not copied: the message has to outlive the transfer.
    const std::string* text;
    std::size_t pos = 0;
};

// Called by curl until it returns 0, which marks the end of the message. The cap on n keeps pos
// from passing the text's size, so the subtraction cannot wrap.
std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, up->text->size() - up->pos);
    std::memcpy(buffer, up->text->data() + up->pos, n);
    up->pos += n;
    return n;
}

void global_init_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool send_over_smtp(const std::string& host, int port, const Mail& mail, const MailTimeouts& timeouts)
{
    const std::int64_t now = unix_time();
    std::string message;
    if (!compose_mail(mail, rfc5322_date(now), new_message_id(mail.from, now), message))
        return false;
    for (const std::string& r : mail.to)
        if (r.find_first_of("\r\n<>") != std::string::npos && envelope_address(r) != r)
            return false;
    if (mail.to.empty())
        return false;

    global_init_once();
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_slist* recipients = nullptr;
    for (const std::string& r : mail.to)
        recipients = curl_slist_append(recipients, envelope_address(r).c_str());
    const std::string url = "smtp://" + host + ":" + std::to_string(port);
    const std::string from = envelope_address(mail.from);
    Upload upload{&message};
    // curl copies the strings it is given here, but keeps only pointers to the recipient list and
    // the upload, so both must live until curl_easy_perform returns.
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connect_ms);
    // Limits the whole operation, connecting included, not just the time after the connection
    // stands.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeouts.transfer_ms);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}

} // namespace

// Writes host and port only on success. "mail:587" gives port 587, "mail" gives 25, and "mail:" is
// refused.
bool parse_mail_server(const std::string& server, std::string& host, int& port)
{
    std::string h = server;
    int p = 25;
    const std::size_t colon = server.find(':');
    if (colon != std::string::npos) {
        h = server.substr(0, colon);
        const std::string digits = server.substr(colon + 1);
        // Five digits at most keep p within 99999, so it cannot overflow before the range check.
        if (digits.empty() || digits.size() > 5)
            return false;
        p = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            p = p * 10 + (c - '0');
        }
        if (p < 1 || p > 65535)
            return false;
    }
    if (h.empty())
        return false;
    // Keeps characters such as '/' and '@' out of the URL that send_over_smtp builds from the
    // host.
    for (char c : h)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    host = h;
    port = p;
    return true;
}

bool send_mail(const std::string& server, const Mail& mail, const MailTimeouts& timeouts)
{
    std::string host;
    int port = 0;
    // Runs before the sender is looked at, so a malformed server fails the same way on both paths.
    if (!parse_mail_server(server, host, port))
        return false;
    if (installed_sender())
        return installed_sender()(server, mail);
    return send_over_smtp(host, port, mail, timeouts);
}

// An empty sender brings the SMTP path back.
void set_mail_sender(MailSender sender)
{
    installed_sender() = std::move(sender);
}

} // namespace plat
