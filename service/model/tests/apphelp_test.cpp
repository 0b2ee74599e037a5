/*
 * Checks how help topic names are turned into context numbers read from a text file of constants.
 * The first test takes the generated product file through the whole life of the table: not loaded,
 * loaded, refused a second time, and released by finalization. The second writes small files of
 * its own, first damaged ones and then a good one. The table is shared state that holds one file
 * at a time, so the order of the calls matters.
 */
#include <string>

#include "desktop/finalize.hpp"
#include "service/apphelp.hpp"
#include "support.hpp"

using namespace svc;
using svctest::ModelTest;
using testsupport::raised_text;

namespace {

TEST_F(ModelTest, TheGeneratedHelpContextsLoadAndAnswerWithoutCase)
{
    EXPECT_EQ(raised_text<dsk::Exception>([] { HelpContextOf("hw_Welcome"); }), "No help context file set");
    LoadHelpContextFile("ServiceHelp.ghc", (testsupport::product_dir() / "Service").string());
    EXPECT_EQ(HelpContextOf("hw_Welcome"), 1);
    EXPECT_EQ(HelpContextOf("HW_WELCOME"), 1);
    EXPECT_EQ(HelpContextOf("hlp_quorvanionline"), 33);
    EXPECT_EQ(HelpContextOf("hh_ProblemSolver_OtherProgram"), 11);
    EXPECT_EQ(HelpContextOf("no_such_topic"), 0);
    EXPECT_EQ(raised_text<dsk::Exception>(
                  [] { LoadHelpContextFile("ServiceHelp.ghc", (testsupport::product_dir() / "Service").string()); }),
              "Help context file already set");
    // Freed at the end of the run.
    dsk::TFinalizationList::Finalize();
    EXPECT_EQ(raised_text<dsk::Exception>([] { HelpContextOf("hw_Welcome"); }), "No help context file set");
}

TEST_F(ModelTest, FaultyHelpContextFiles)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Line numbers in the messages start at one and count empty and REM lines too: in the last
    // case the indented fourth line is the faulty one.
    const Case cases[] = {
        {"REM contexts\r\nGLOBAL CONST a = 1\r\nCONST b = 2\r\n", "No prefix on line 3"},
        {"\r\nGLOBAL CONST b 2\r\n", "No separator on line 2"},
        {"GLOBAL CONST a = 1\r\n\r\nREM x\r\n  GLOBAL CONST c = 3\r\n", "No prefix on line 4"},
    };
    // A failed load must leave the table unset, or the next load would report "already set"
    // instead of its own fault.
    for (const Case& c : cases) {
        testsupport::write_text(root() / "bad.ghc", c.text);
        EXPECT_EQ(raised_text<dsk::Exception>([&] { LoadHelpContextFile("bad.ghc", root().string()); }), c.message);
    }
    EXPECT_EQ(raised_text<dsk::Exception>([&] { LoadHelpContextFile("missing.ghc", root().string()); }),
              "Help context file not found");
    testsupport::write_text(root() / "good.ghc", "global const Tight=12\r\nGLOBAL CONST Wide =   7  \r\n");
    LoadHelpContextFile("good.ghc", root().string());
    EXPECT_EQ(HelpContextOf("tight"), 12);
    EXPECT_EQ(HelpContextOf("WIDE"), 7);
}

} // namespace
