/*
 * Sends mails with plat::send_mail to a test SMTP sink and compares what the sink recorded with
 * what was handed in: envelope, headers, MIME parts and encoded texts. The failure cases expect
 * false and an empty sink. Server texts go straight to the parser, and the last test swaps SMTP
 * for a callback, which it has to take out again before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/mail.hpp"
#include "testsupport/smtpsink.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using testsupport::mime_header;
using testsupport::mime_parts;

// The tests compare against these literals, so a change here must be repeated in their
// expectations. The second recipient is the one the failure test has refused.
plat::Mail sample_mail()
{
    plat::Mail m;
    m.from = "anna@example.org";
    m.to = {"service@example.net", "copy@example.net"};
    m.subject = "Servicerapport 12";
    // The lone "." would end the message in SMTP if sent undoubled, and the empty line could pass
    // for a separator; both must arrive as body text.
    m.body_lines = {"Beste Service Center,", "", "Zie de bijlage.", ".", "Groet"};
    return m;
}

const plat::MailTimeouts kShort{2000, 5000};

} // namespace

TEST(Mail, ArrivesWithEnvelopeHeadersBodyAndAttachment)
{
    testsupport::ScratchDir dir;
    std::string zip;
    // 37 is odd, so each full run of 256 steps yields every byte value once, NUL, CR and LF
    // included; i / 256 shifts the next run by one (i = 0 gives 0, i = 256 gives 1).
    for (int i = 0; i < 3000; ++i)
        zip += static_cast<char>((i * 37 + i / 256) & 0xFF);
    testsupport::write_text("REPORT01.ZIP", zip);
    // There is no final line break, so the exact comparison below also catches one being added.
    testsupport::write_text("notes.txt", "two\r\nlines");
    testsupport::SmtpSink sink;
    plat::Mail m = sample_mail();
    m.attachments = {(dir.path() / "REPORT01.ZIP").string(), (dir.path() / "notes.txt").string()};

    ASSERT_TRUE(plat::send_mail(sink.server(), m, kShort));

    const auto mails = sink.mails();
    // Two recipients still make one mail; the assertion also guards the indexing that follows.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "anna@example.org");
    EXPECT_EQ(mails[0].to, (std::vector<std::string>{"service@example.net", "copy@example.net"}));
    const std::string& data = mails[0].data;
    EXPECT_EQ(mime_header(data, "From"), "anna@example.org");
    EXPECT_EQ(mime_header(data, "To"), "service@example.net, copy@example.net");
    EXPECT_EQ(mime_header(data, "Subject"), "Servicerapport 12");
    EXPECT_FALSE(mime_header(data, "Date").empty());
    const std::string id = mime_header(data, "Message-ID");
    EXPECT_TRUE(id.front() == '<' && id.back() == '>' && id.find("@example.org") != std::string::npos) << id;

    const auto parts = mime_parts(data);
    // The body comes first, then the two attachments in the order given.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].headers.at("content-type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(parts[0].body, "Beste Service Center,\r\n\r\nZie de bijlage.\r\n.\r\nGroet\r\n");
    EXPECT_EQ(parts[1].headers.at("content-type"), "application/zip; name=\"REPORT01.ZIP\"");
    EXPECT_EQ(parts[1].headers.at("content-disposition"), "attachment; filename=\"REPORT01.ZIP\"");
    EXPECT_EQ(parts[1].body, zip);
    EXPECT_EQ(parts[2].headers.at("content-type"), "application/octet-stream; name=\"notes.txt\"");
    EXPECT_EQ(parts[2].body, "two\r\nlines");
}

TEST(Mail, TextsThatAreNotAsciiArriveEncodedAndDecodeBack)
{
    testsupport::SmtpSink sink;
    // These 100 bytes take 136 base64 characters, too many for one encoded word, so the sender has
    // to split them.
    const std::string long_subject =
        "Adreswijziging van " + std::string(30, 'x') + " \xC3\xA9\xC3\xA9n " + std::string(40, 'y') + " \xE2\x82\xAC";
    // The last subject is plain ASCII but looks like an encoded word; unencoded, a reader could
    // try to decode it.
    const std::vector<std::string> subjects = {"Probl\xC3\xA8me \xC3\xA9", long_subject, "=?not a word?="};
    for (const std::string& subject : subjects) {
        plat::Mail m = sample_mail();
        m.subject = subject;
        m.body_lines = {"Caf\xC3\xA9 \xE2\x82\xAC 5"};
        ASSERT_TRUE(plat::send_mail(sink.server(), m, kShort)) << subject;
        const std::string data = sink.mails().back().data;
        const std::string raw = mime_header(data, "Subject");
        EXPECT_EQ(raw.rfind("=?UTF-8?B?", 0), 0u) << raw;
        EXPECT_EQ(testsupport::decode_header_text(raw), subject);
        // Walks the space-separated words; std::min turns npos into the end of the text for the
        // last one. 75 characters is the limit for an encoded word.
        for (std::size_t start = 0; start < raw.size();) {
            const std::size_t end = std::min(raw.find(' ', start), raw.size());
            EXPECT_LE(end - start, 75u) << raw;
            start = end + 1;
        }
        EXPECT_EQ(mime_parts(data)[0].body, "Caf\xC3\xA9 \xE2\x82\xAC 5\r\n");
    }
}

TEST(Mail, FailuresGiveFalseAndDeliverNothing)
{
    testsupport::ScratchDir dir;
    struct Case {
        const char* what;
        bool refuse;
        bool drop;
        bool closed;
        std::vector<std::string> attachments;
        // The row with CRLF would otherwise start a Bcc header of its own.
        std::string subject;
    } cases[] = {
        {"refused recipient", true, false, false, {}, "s"},
        {"dropped connection", false, true, false, {}, "s"},
        {"closed port", false, false, true, {}, "s"},
        {"missing attachment", false, false, false, {(dir.path() / "gone.zip").string()}, "s"},
        {"attachment is a folder", false, false, false, {dir.path().string()}, "s"},
        {"line break in the subject", false, false, false, {}, "a\r\nBcc: x@example.com"},
    };
    for (const Case& c : cases) {
        // A fresh sink for each case keeps the emptiness check independent of earlier rows.
        testsupport::SmtpSink sink;
        // Only one of two recipients is refused, yet the whole mail must fail.
        if (c.refuse)
            sink.refuse_recipient("copy@example.net");
        sink.drop_connections(c.drop);
        plat::Mail m = sample_mail();
        m.attachments = c.attachments;
        m.subject = c.subject;
        const std::string server = c.closed ? "127.0.0.1:" + std::to_string(testsupport::closed_port()) : sink.server();
        EXPECT_FALSE(plat::send_mail(server, m, kShort)) << c.what;
        EXPECT_TRUE(sink.mails().empty()) << c.what;
    }
}

TEST(Mail, ServerTextsAreHostAndOptionalPort)
{
    // Ports 0 and 65536 lie just outside the accepted range. In rows that fail, host and port are
    // fillers and are not compared.
    struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"smtp.example.com", true, "smtp.example.com", 25},
        {"127.0.0.1:2525", true, "127.0.0.1", 2525},
        {"mail-1.example_x.net:65535", true, "mail-1.example_x.net", 65535},
        {"", false, "", 0},
        {":25", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:2a", false, "", 0},
        {"evil.example.com/path", false, "", 0},
        {"user@host", false, "", 0},
        {"host name", false, "", 0},
    };
    for (const auto& c : cases) {
        // A sentinel, to show that a refused text leaves the caller's host alone.
        std::string host = "unchanged";
        int port = -1;
        EXPECT_EQ(plat::parse_mail_server(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(host, "unchanged") << c.text;
        }
    }
}

TEST(Mail, AnInstalledSenderTakesTheMailInPlaceOfSmtp)
{
    std::vector<std::string> servers;
    // The callback's result becomes that of send_mail.
    plat::set_mail_sender([&](const std::string& server, const plat::Mail& mail) {
        servers.push_back(server + " " + mail.subject);
        return server != "refuse.example.com";
    });
    EXPECT_TRUE(plat::send_mail("smtp.example.com", sample_mail()));
    EXPECT_FALSE(plat::send_mail("refuse.example.com", sample_mail()));
    EXPECT_FALSE(plat::send_mail("bad/server", sample_mail())); // never reaches the sender
    // The callback holds a reference to the local vector, so it must be removed before this test
    // returns. The checks above are EXPECTs, which do not return early and skip this.
    plat::set_mail_sender(nullptr);
    EXPECT_EQ(servers,
              (std::vector<std::string>{"smtp.example.com Servicerapport 12", "refuse.example.com Servicerapport 12"}));
}
