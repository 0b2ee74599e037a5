/*
 * Opens the sample animations in the product folder with the loader the factory selects for each,
 * then checks their properties and steps through their frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/finalize.hpp"
#include "menu/animloader.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace menu;

// The generated sample animations of Menu/Samples/Anim, read as the menu reads them.
TEST(AnimSamples, GeneratedQadsAndVideosOpen)
{
    const std::string dir = (testsupport::product_dir() / "Menu" / "Samples" / "Anim").string() + "/";
    struct Case {
        const char* file;
        std::uint32_t frames;
        int width, height;
        bool loop;
    };
    const Case cases[] = {
        {"strip300.qad", 4, 75, 50, false}, {"strip301.qad", 4, 75, 50, false},  {"targas.qad", 3, 16, 16, false},
        {"bitmaps.qad", 3, 16, 16, true},   {"paletted8.avi", 6, 32, 18, false}, {"true32.avi", 6, 32, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Selects a loader directly instead of through GetLoader, so no ReleaseLoader call
        // follows.
        auto loader = TQuorAnimationLoaderFactory::Instance().SelectAnimationLoader(dir + c.file);
        const TQuorAnimationProperties& p = loader->Properties();
        EXPECT_EQ(p.FrameCount, c.frames);
        EXPECT_EQ(p.FrameWidth, c.width);
        EXPECT_EQ(p.FrameHeight, c.height);
        EXPECT_EQ(p.Loop.HasLoop, c.loop);
        // Every frame differs from the one before.
        std::uint32_t previous = 0xFFFFFFFF;
        // The start value has its top byte set, which a 0x00BBGGRR colour never has, so frame 0
        // passes. Only the middle pixel is compared, 37, 25 in a 75x50 frame, so the samples must
        // change there from frame to frame.
        for (std::uint32_t i = 0; i < c.frames; ++i) {
            TDIB& f = loader->GetFrame(i);
            ASSERT_FALSE(f.Empty());
            const std::uint32_t now = f.PixelColor(f.Width() / 2, f.Height() / 2);
            EXPECT_NE(now, previous) << i;
            previous = now;
        }
    }
    // There is no fixture here, so the test runs the finalizers itself.
    dsk::TFinalizationList::Finalize();
}

} // namespace
