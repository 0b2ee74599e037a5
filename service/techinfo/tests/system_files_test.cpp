#include <filesystem>

#include "desktop/appobj.hpp"
#include "service/infosystem.hpp"
#include "support.hpp"

using namespace svc;
using techtest::TechInfoTest;

namespace {

using Lines = std::vector<std::string>;

TEST_F(TechInfoTest, SystemFilesComeUnderTheirTitlesAndOnlyWhenPresent)
{
    // No autoexec.bat or config.sys: the maker's INI, system.ini and win.ini, in that order.
    write_file("WINDOWS/quorvani.ini", "[Quorvani]\r\nPad=C:\\{Spel}\r\n");
    write_file("ini/SYSTEM.INI", "[boot]\nshell=x\n");
    write_file("ini/win.ini", "[windows]");
    facts.environment["PATH"] = "C:\\INI";
    TSystemFilesInfo info;
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.GetInfoText(), (Lines{
                                      "\\par \\plain\\f3\\fs16\\b",
                                      "\\par quorvani.ini",
                                      "\\par \\plain\\f3\\fs16",
                                      "\\par [Quorvani]",
                                      "\\par Pad=C:\\\\\\{Spel\\}",
                                      "\\par",
                                      "\\par \\plain\\f3\\fs16\\b",
                                      "\\par system.ini",
                                      "\\par \\plain\\f3\\fs16",
                                      "\\par [boot]",
                                      "\\par shell=x",
                                      "\\par",
                                      "\\par \\plain\\f3\\fs16\\b",
                                      "\\par win.ini",
                                      "\\par \\plain\\f3\\fs16",
                                      "\\par [windows]",
                                      "\\par",
                                  }));

    // "c:\" comes first in the search; a file found again replaces its lines.
    write_file("AUTOEXEC.BAT", "@echo off\r\n");
    write_file("ini/autoexec.bat", "not this one\r\n");
    write_file("ini/system.ini", "[boot]\n");
    info.CollectInfo(nullptr);
    EXPECT_EQ(info.AutoexecBat, (Lines{"@echo off"}));
    EXPECT_EQ(info.SystemIni, (Lines{"[boot]"}));
    EXPECT_EQ(info.GetInfoText().at(7), "\\par autoexec.bat");
}

class LogFiles : public TechInfoTest {
protected:
    // Collects the section for an item with these log paths.
    Lines collect(TLogFilesInfo& info, const std::string& installLog, const std::string& programLog = "")
    {
        auto* item = dsk::TAppObj::New<TServiceItem>();
        item->InstallLog->SetAsString(installLog);
        if (!programLog.empty())
            item->ProgramLog->SetAsString(programLog);
        info.CollectInfo(item);
        dsk::TObject::Free(item);
        return info.LogLines;
    }
};

TEST_F(LogFiles, SmallLogsAreCopiedAndLargeOnesNamedWithTheNotice)
{
    write_file("logs/install.log", "regel 1\r\nregel {2}\r\n");
    write_file("logs/big.log", std::string(204799, 'x'));  // 200.0 kB
    write_file("logs/fits.LOG", std::string(203775, 'y')); // 199.0 kB
    write_file("logs/readme.txt", "not a log");
    TLogFilesInfo info;
    const Lines lines = collect(info, "C:\\LOGS\\install.log");
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
              (Lines{"", "big.log", "Bestand is groter dan 200 Kb en zal niet worden opgenomen in het rapport.", ""}));
    EXPECT_EQ(lines[5], "fits.LOG");
    EXPECT_EQ(lines[7], std::string(203775, 'y'));
    EXPECT_EQ(Lines(lines.begin() + 9, lines.end()), (Lines{"", "install.log", "", "regel 1", "regel {2}", ""}));
    // A log line is escaped in the text; an empty line stays a paragraph.
    const Lines& text = info.GetInfoText();
    EXPECT_EQ(text.front(), "\\par ");
    EXPECT_EQ(text.back(), "\\par");
    EXPECT_EQ(text[text.size() - 2], "\\par ");
    EXPECT_EQ(text[text.size() - 3], "\\par regel \\{2\\}");

    // Collecting again gives the same lines.
    EXPECT_EQ(collect(info, "C:\\LOGS\\install.log"), lines);
}

TEST_F(LogFiles, LogsOutsideTheListingAreAddedByTheirFullPath)
{
    write_file("logs/setup.log", "a");
    write_file("logs/Setup.txt", "b");
    write_file("prog/run.out", "c");
    TLogFilesInfo info;
    // The install log with another extension, the program log elsewhere; a missing program
    // log adds nothing.
    Lines lines = collect(info, "C:\\LOGS\\Setup.txt", "C:\\PROG\\run.out");
    EXPECT_EQ(lines, (Lines{"", "setup.log", "", "a", "", "", "C:\\LOGS\\Setup.txt", "", "b", "", "",
                            "C:\\PROG\\run.out", "", "c", ""}));
    lines = collect(info, "C:\\LOGS\\SETUP.LOG", "C:\\PROG\\missing.log");
    EXPECT_EQ(lines, (Lines{"", "setup.log", "", "a", ""}));

    // No install-log folder, or one that does not exist: no lines and an empty section.
    EXPECT_EQ(collect(info, "install.log"), Lines{});
    EXPECT_EQ(collect(info, "C:\\NOWHERE\\install.log"), Lines{});
    EXPECT_EQ(info.GetInfoText(), Lines{});
}

} // namespace
