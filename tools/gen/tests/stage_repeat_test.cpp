// The generator writes the sample stage byte for byte the same on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/spawn.hpp"
#include "testsupport/testsupport.hpp"

namespace fs = std::filesystem;

TEST(StageRepeat, TwoRunsGiveIdenticalStageFiles)
{
    testsupport::ScratchDir dir;
    for (const char* out : {"a", "b"})
        ASSERT_EQ(plat::spawn_and_wait(RUZI_GEN_EXE, {(dir.path() / out).string()}), 0) << out;
    for (const char* file : {"Game/E00.cmp", "Game/E00.dmp", "Game/E00.pmp", "Game/E00.rmp", "Game/E00.omp",
                             "Game/STAGE.IMG", "Game/STAGE.IND", "Game/Ini/E00_RD1.ini", "Game/Ini/E00_RD4.ini"}) {
        SCOPED_TRACE(file);
        const auto a = testsupport::read_bytes(dir.path() / "a" / file);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, testsupport::read_bytes(dir.path() / "b" / file));
        // And the same as the build's product folder.
        EXPECT_EQ(a, testsupport::read_bytes(testsupport::product_dir() / file));
    }
}
