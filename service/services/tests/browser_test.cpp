// The browser from the file associations, and what the started browser receives.
#include <filesystem>
#include <string>
#include <vector>

#include "service/browser.hpp"
#include "support.hpp"

using servicestest::ServicesTest;

// A percent sign goes together with the one character after it, whatever that is: in "%%1" the
// first sign takes the second along and "1" is left. A sign at the very end has nothing to take
// and stays, as in "x%".
TEST(StripPercentArguments, PlaceholdersGoWithTheirCharacter)
{
    const struct {
        const char* command;
        const char* stripped;
    } cases[] = {
        {"browser %1", "browser "},
        {"\"browser\" \"%1\"", "\"browser\" \"\""},
        {"a%1b%2c", "abc"},
        {"x%", "x%"},
        {"%", "%"},
        {"%%1", "1"},
        {"no placeholders", "no placeholders"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(svc::StripPercentArguments(c.command), c.stripped) << c.command;
}

TEST_F(ServicesTest, TheBrowserComesFromTheHtmlAssociations)
{
    // The space in the folder's name makes the quotes in the command necessary.
    const std::string quoted = (root() / "Web Browser/browser.exe").string();
    servicestest::write_script(root() / "Web Browser/browser.exe", "");
    // The classes name this one without a folder, and it must still count as available.
    servicestest::write_script(root() / "bin/webbrowser", "");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> classes;
        std::string program, parameters;
        std::vector<std::string> arguments;
        bool available;
    } cases[] = {
        {"quoted program with one parameter",
         {{".htm", "htmlfile"}, {"htmlfile\\shell\\open\\command", "\"" + quoted + "\" -nohome"}},
         quoted,
         "-nohome",
         {"-nohome"},
         true},
        {"a quoted placeholder leaves an empty pair",
         {{".htm", "htmlfile"}, {"htmlfile\\shell\\open\\command", "webbrowser -new \"%1\""}},
         "webbrowser",
         "-new \"\"",
         {"-new"},
         true},
        {"no .htm but .html",
         {{".html", "page"}, {"page\\shell\\open\\command", "webbrowser %1"}},
         "webbrowser",
         "",
         {},
         true},
        {"the extension's own command when the type has none",
         {{".htm", "bare"}, {"bare\\shell", ""}, {".htm\\shell\\open\\command", "\"" + quoted + "\""}},
         quoted,
         "",
         {},
         true},
        {"a program that is not there",
         {{".htm", "t"}, {"t\\shell\\open\\command", "/no/such/browser %1"}},
         "/no/such/browser",
         "",
         {},
         false},
        {"no association", {{".txt", "txtfile"}}, "", "", {}, false},
        {"the generated association",
         {{".htm", "htmlfile"}, {"htmlfile\\shell\\open\\command", "xdg-open \"%1\""}},
         "xdg-open",
         "\"\"",
         {},
         true},
    };
    for (const auto& c : cases) {
        // Each row replaces the classes of the row before; the row without an association relies
        // on that.
        set_classes(c.classes);
        EXPECT_EQ(svc::GetBrowserProgram(), c.program) << c.what;
        EXPECT_EQ(svc::BrowserParameters(), c.parameters) << c.what;
        // The empty pair left by a quoted placeholder stays in the parameter text but gives no
        // argument: -new "" becomes just -new.
        EXPECT_EQ(svc::BrowserArguments(), c.arguments) << c.what;
        EXPECT_EQ(svc::IsBrowserAvailable(), c.available) << c.what;
    }
    set_classes({});
    EXPECT_FALSE(svc::OpenUrlInBrowser("https://x.example/"));
}

TEST_F(ServicesTest, TheBrowserReceivesTheAddressUnchangedAsItsLastArgument)
{
    const std::filesystem::path log = root() / "browser.log";
    // The script logs each argument in brackets on its own line, so a split address would show as
    // extra lines.
    servicestest::write_script(root() / "Web Browser/browser.sh",
                               "for a in \"$@\"; do echo \"[$a]\" >> \"" + log.string() + "\"; done\n");
    set_classes({{".htm", "htmlfile"},
                 {"htmlfile\\shell\\open\\command",
                  "\"" + (root() / "Web Browser/browser.sh").string() + "\" --new-window \"%1\""}});
    // The space, ampersand, semicolon and $( ) would split the address or run a command if a shell
    // read it.
    const std::string url = "https://x.example/zoek?a=1&b=twee drie;$(touch pwned)";
    ASSERT_TRUE(svc::OpenUrlInBrowser(url));
    // The script runs as a separate process, so its log is read only after this call.
    servicestest::reap_children();
    EXPECT_EQ(servicestest::read_file(log), "[--new-window]\n[" + url + "]\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}
