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
    testsupport::write_text("map.ghc", "REM the map\r\n\r\nglobal const hlp_a = 37\r\nGLOBAL CONST Tight=12\n"
                                       "rem lower-case remark\r\nGLOBAL CONST  spaced name  =   -4  \r\n");
    EXPECT_EQ(dsk::ReadTopicMap("map.ghc"), (Topics{{"HLP_A", 37}, {"TIGHT", 12}, {"SPACED NAME", -4}}));
}

TEST(TopicMap, FaultyLinesNameTheirLine)
{
    testsupport::ScratchDir dir;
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

} // namespace
