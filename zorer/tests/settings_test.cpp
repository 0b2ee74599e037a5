/*
 * Checks how launcher settings are read from App.Ini and how missing entries are written back to
 * it. The first test starts without the file and compares the complete text that Read leaves
 * behind; the second starts with a full general section and expects only additions after it. Both
 * work on App.Ini on disk, so the scratch directory has to exist before Read is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "testsupport/testsupport.hpp"
#include "zorer/settings.hpp"

TEST(LauncherSettings, FirstStartWritesEveryKeyInOrder)
{
    testsupport::ScratchDir dir;
    const auto s = zorer::LauncherSettings::Read();
    EXPECT_EQ(s.first, "/FirstTime");
    EXPECT_EQ(s.resultKey, "ReturnCode");
    EXPECT_EQ(s.menuPath, "");
    // The comparison covers the whole file, so key order, CRLF line ends and the blank line
    // between sections all count. An empty default is still written, as "MenuPath=".
    EXPECT_EQ(testsupport::read_text("App.Ini"),
              "[General]\r\nFirst=/FirstTime\r\nDefault=/Default\r\nMenuPath=\r\nMenu=menu.exe\r\nMenuIni=menu.ini\r\n"
              "GamePath=\r\nGame=ruzi.exe\r\nGameIni=ruzi.ini\r\nLanguage=NL\r\nResultSect=GENERAL\r\n"
              "ResultKey=ReturnCode\r\nUpdateExe=Update.exe\r\n"
              "\r\n[TextNL]\r\nAppTitle=ZORER\r\nE2BIG=Argument list exceeds 1024 bytes\r\n"
              "EINVAL=mode argument is invalid\r\nENOENT=File or path is not found\r\n"
              "ENOEXEC=Specified file is not executable or has invalid executable-file format\r\n"
              "ENOMEM=Not enough memory is available to execute new process\r\n"
              "ENOREG=WinMain(): RegisterClass() failed\r\nENOFILE=The following file could not be found:\r\n");
}

TEST(LauncherSettings, PresentKeysWinAndAreNotRewritten)
{
    testsupport::ScratchDir dir;
    // Header and key case differ from what Read writes, to show that names match regardless of
    // case. The empty menupath counts as present and must not be added again.
    const std::string general = "[general]\r\nfirst=/F\r\nDEFAULT=/Default\r\nmenupath=\r\nMenu=menu\r\n"
                                "MenuIni=menu.ini\r\nGamePath=Game\r\nGame=ruzi\r\nGameIni=x\r\nLanguage=UK\r\n"
                                "ResultSect=General\r\nResultKey=ExitCode\r\nUpdateExe=update\r\n";
    testsupport::write_text("App.Ini", general);
    const auto s = zorer::LauncherSettings::Read();
    EXPECT_EQ(s.first, "/F");
    EXPECT_EQ(s.menuPath, "");
    EXPECT_EQ(s.language, "UK");
    EXPECT_EQ(s.appTitle, "ZORER");
    // Only the missing text section was added, under the language's name.
    const std::string after = testsupport::read_text("App.Ini");
    // Byte-for-byte equality shows that existing lines keep their spelling and order.
    EXPECT_EQ(after.substr(0, general.size()), general);
    // The 24 characters are 2 for the blank line, 10 for the header line, 9 for "AppTitle=" and 3
    // for "ZOR".
    EXPECT_EQ(after.substr(general.size(), 24), "\r\n[TextUK]\r\nAppTitle=ZOR");

    // The web addresses are read on first use and written back when missing.
    EXPECT_EQ(zorer::ReadUpdateUrl("UK"), "https://www.example.com/");
    // The file is read again because the copy in "after" was taken before ReadUpdateUrl added its
    // section.
    EXPECT_NE(testsupport::read_text("App.Ini").find("[UpdateUrl]\r\nUK=https://www.example.com/\r\n"),
              std::string::npos);
}
