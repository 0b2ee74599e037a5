/*
 * Checks how lines of the form GLOBAL CONST name = number become a list of name and number pairs,
 * in the order of the text. Files written into a scratch directory go through ReadTopicMap, while
 * the damaged texts go from memory straight to ParseTopicMap. Refusals are mostly told apart by
 * their message, which for a faulty line carries its number, counted from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "desktop/quorobj.hpp"
#include "desktop/topicmap.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using Topics = std::vector<std::pair<std::string, int>>;

TEST(TopicMap, LinesGiveTopicsInCapitalsWithTheWholeNumber)
{
    testsupport::ScratchDir dir;
    // Mixes both line endings and both letter cases in one text. Blanks round the name and the
    // number are dropped, but the blank inside "spaced name" belongs to the name.
    testsupport::write_text("map.ghc", "REM the map\r\n\r\nglobal const hlp_a = 37\r\nGLOBAL CONST Tight=12\n"
                                       "rem lower-case remark\r\nGLOBAL CONST  spaced name  =   -4  \r\n");
    EXPECT_EQ(dsk::ReadTopicMap("map.ghc"), (Topics{{"HLP_A", 37}, {"TIGHT", 12}, {"SPACED NAME", -4}}));
}

TEST(TopicMap, FaultyLinesNameTheirLine)
{
    testsupport::ScratchDir dir;
    // The first case shows that blank lines count towards the line number. A single blank before
    // GLOBAL is enough to lose the prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"GLOBAL CONST a = 1\r\n\r\nCONST b = 2\r\n", "No prefix on line 3"},
        {"\r\nGLOBAL CONST b 2\r\n", "No separator on line 2"},
        {"GLOBAL CONST= 2\r\n", "No separator on line 1"},
        {" GLOBAL CONST a = 1\r\n", "No prefix on line 1"},
    };
    for (const auto& [text, message] : cases) {
        testsupport::write_text("bad.ghc", text);
        EXPECT_EQ(testsupport::raised_text<dsk::EAssertionFailed>([] { dsk::ReadTopicMap("bad.ghc"); }), message);
    }
    testsupport::write_text("nan.ghc", "GLOBAL CONST a = x1\r\n");
    EXPECT_THROW(dsk::ReadTopicMap("nan.ghc"), dsk::Exception);
}

// Damaged maps from memory: each is refused with its text or read as far as it says.
TEST(TopicMap, TruncatedAndCorruptMaps)
{
    // For a row with an error the topics are not compared: the exception leaves the result list
    // empty, even where earlier lines were good.
    struct {
        const char* name;
        std::string text;
        Topics topics;
        const char* error; // the exception's text; null: read
    } cases[] = {
        {"empty", "", {}, nullptr},
        {"prefix only", "GLOBAL CONST", {}, "No separator on line 1"},
        {"cut after the equals sign",
         "GLOBAL CONST A = 1\nGLOBAL CONST B =",
         {{"A", 1}},
         "'' is not a valid integer value"},
        {"cut in the number", "GLOBAL CONST A = 1\nGLOBAL CONST B = 2", {{"A", 1}, {"B", 2}}, nullptr},
        {"number past 32 bits", "GLOBAL CONST A = 2147483648", {}, "'2147483648' is not a valid integer value"},
        {"lowest number", "GLOBAL CONST A = -2147483648\r\n", {{"A", INT32_MIN}}, nullptr},
        {"NUL in the name",
         std::string("GLOBAL CONST A") + '\0' + "B = 3\n",
         {{std::string("A") + '\0' + "B", 3}},
         nullptr},
        {"lone carriage returns", "\r\r\nGLOBAL CONST A = 1", {}, "No prefix on line 1"},
        {"equals sign in the prefix", "GLOBAL=CONST A = 1", {}, "No prefix on line 1"},
        {"bytes past ASCII", "GLOBAL CONST \xE9T\xC9 = 4", {{"\xE9T\xC9", 4}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Topics read;
        std::string error;
        try {
            read = dsk::ParseTopicMap(c.text);
        } catch (const dsk::Exception& e) {
            error = e.Message();
        }
        // The text stays empty when nothing was thrown, so an unexpected exception shows up here
        // with its message.
        EXPECT_EQ(error, c.error ? c.error : "");
        if (!c.error) {
            EXPECT_EQ(read, c.topics);
        }
    }
    // A file larger than a map can be is refused before it is parsed; a missing one has no
    // topics.
    testsupport::ScratchDir dir;
    // One byte over the limit. The content is only blank lines, which would parse without
    // complaint, so the refusal can only come from the size.
    testsupport::write_text("huge.ghc", std::string(dsk::kMaxTopicMapBytes + 1, '\n'));
    EXPECT_NE(testsupport::raised_text<dsk::Exception>([] { dsk::ReadTopicMap("huge.ghc"); }).find("larger than"),
              std::string::npos);
    EXPECT_TRUE(dsk::ReadTopicMap("missing.ghc").empty());
}

} // namespace
