/*
 * Checks the sending of service mail: which server is chosen, which addresses are accepted, and
 * what arrives at a local SMTP server. The first test puts a recording function in the place of
 * the platform's mail sender and removes it again, because the last test needs real delivery. That
 * one reads the received messages back and compares their decoded texts and attachment bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/mail.hpp"
#include "service/mail.hpp"
#include "testsupport/smtpsink.hpp"
#include "testsupport/testsupport.hpp"

TEST(ServiceMail, TheServerFollowsTheSettingOrTheSendersProvider)
{
    ASSERT_EQ(svc::MailProviders().size(), 4u);
    // The hosts are taken from the provider table itself, so the cases depend on the order of its
    // rows and not on their names. The size is asserted first to keep both indexes valid.
    const std::string first = svc::MailProviders()[0].host;
    const std::string second = svc::MailProviders()[1].host;
    // A provider is looked for in the whole sender text without regard to case, even before the
    // "@". The setting is compared exactly: only the unchanged default gives way to a provider's
    // server.
    struct {
        const char* what;
        std::string setting;
        std::string sender;
        std::string server;
    } cases[] = {
        {"default setting, unknown provider", "smtp.example.com", "jan@elders.example", "smtp.example.com"},
        {"default setting, provider after @", "smtp.example.com", "jan@Veldlink.Example", first},
        {"provider anywhere in the sender", "smtp.example.com", "duinnet.example.fan@elders.example", second},
        {"two rows match: the earlier row", "smtp.example.com", "duinnet.example@veldlink.example", first},
        {"a changed setting is used as it stands", "mail.mijnserver.example", "jan@veldlink.example",
         "mail.mijnserver.example"},
        {"the default in other case counts as changed", "SMTP.example.com", "jan@veldlink.example", "SMTP.example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(svc::ChooseMailServer(c.setting, c.sender), c.server) << c.what;

    // The chosen server is the one the mail goes to.
    std::vector<std::string> servers;
    plat::set_mail_sender([&](const std::string& server, const plat::Mail&) {
        servers.push_back(server);
        return true;
    });
    // An EXPECT lets the test go on after a failure, so the sender is still reset below. The
    // recording function refers to a local list and must not outlive this test.
    EXPECT_TRUE(svc::SendServiceMail("jan@veldlink.example", {"service@example.net"}, "s", nullptr,
                                     svc::kDefaultMailserver, {"x"}));
    plat::set_mail_sender(nullptr);
    EXPECT_EQ(servers, std::vector<std::string>{first});
}

TEST(ServiceMail, MailAddressCheck)
{
    // The dot may stand before the "@", but one dot that is not the last character is needed. Two
    // addresses joined by a comma are refused.
    struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"jan@example.nl", true},
        {"jan.jansen@example", true}, // the only dot before the "@"
        {"a@b.c", true},
        {"jan@.example.nl", false}, // "@" directly followed by a dot
        {"jan@example.", false},    // the only dot is the last character
        {"jan@example.nl@", false}, // "@" last
        {"jan.example.nl", false},  // no "@"
        {"jan@example", false},     // no "."
        {"jan@example.nl,piet@example.nl", false},
        {"", false},
        {"@.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(svc::IsValidMailAddress(c.text), c.valid) << c.text;
}

TEST(ServiceMail, ArrivesAtTheServerWithItsTextsAndAttachments)
{
    testsupport::ScratchDir dir;
    // The length is given because the data holds a zero byte; without it the string would end
    // after four bytes. The file name is relative, so the scratch directory has to be the current
    // one.
    testsupport::write_text("REPORT01.ZIP", std::string("PK\x03\x04\x00\xFF", 6));
    testsupport::SmtpSink sink;
    const std::vector<std::string> attachments = {(dir.path() / "REPORT01.ZIP").string()};
    // The texts go in as single Windows-1252 bytes and must arrive as UTF-8: E9 becomes C3 A9, and
    // 80, the euro sign, becomes E2 82 AC.
    ASSERT_TRUE(svc::SendServiceMail("jan@example.nl", {"service@example.net"}, "Probl\xE8me caf\xE9", &attachments,
                                     sink.server(), {"Caf\xE9", "\x80 5"}));
    ASSERT_TRUE(
        svc::SendServiceMail("jan@example.nl", {"service@example.net"}, "Zonder bijlage", nullptr, sink.server(), {}));
    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].from, "jan@example.nl");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"service@example.net"});
    EXPECT_EQ(testsupport::decode_header_text(testsupport::mime_header(mails[0].data, "Subject")),
              "Probl\xC3\xA8me caf\xC3\xA9");
    const auto parts = testsupport::mime_parts(mails[0].data);
    ASSERT_EQ(parts.size(), 2u);
    // Each line of the body ends in CR LF, the last one too.
    EXPECT_EQ(parts[0].body, "Caf\xC3\xA9\r\n\xE2\x82\xAC 5\r\n");
    EXPECT_EQ(parts[1].body, std::string("PK\x03\x04\x00\xFF", 6));
    EXPECT_EQ(testsupport::mime_parts(mails[1].data).size(), 1u);

    // A refused recipient and a closed port: false, nothing delivered.
    sink.refuse_recipient("nobody@example.net");
    EXPECT_FALSE(svc::SendServiceMail("jan@example.nl", {"nobody@example.net"}, "s", nullptr, sink.server(), {}));
    // A port where nothing listens must give false as well, not an exception.
    EXPECT_FALSE(svc::SendServiceMail("jan@example.nl", {"service@example.net"}, "s", nullptr,
                                      "127.0.0.1:" + std::to_string(testsupport::closed_port()), {}));
    EXPECT_EQ(sink.mails().size(), 2u);
}
