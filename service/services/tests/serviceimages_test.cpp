// The services' pictures: every index has its own small and large picture on a transparent
// background; the contact sheet is left as service_pictures.png in the run folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "plat/canvas.hpp"
#include "service/serviceimages.hpp"

// Each small picture is compared with the ones before it and, pixel by pixel, with its large one,
// while the large form is drawn on the sheet.
TEST(ServicePictures, EveryIndexHasItsOwnPictureInBothSizes)
{
    // A large picture of 32 pixels with a margin of 2 on either side.
    const int cell = 36;
    plat::PixelBuffer sheet(cell * svc::kServicePictureCount, cell, 4);
    plat::Canvas canvas(sheet.View());
    canvas.BrushColor = plat::clWhite;
    canvas.FillRect({0, 0, sheet.Width(), sheet.Height()});
    // Holds the pixels of the small pictures so far; an insert that fails means two are equal.
    std::set<std::vector<std::uint32_t>> seen;
    for (int i = 0; i < svc::kServicePictureCount; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        const dsk::TBitmap small = svc::ServicePicture(index, false);
        const dsk::TBitmap large = svc::ServicePicture(index, true);
        ASSERT_EQ(small.Width(), 16) << i;
        ASSERT_EQ(small.Height(), 16) << i;
        ASSERT_EQ(large.Width(), 32) << i;
        ASSERT_EQ(large.Height(), 32) << i;
        // This colour marks the background and is not drawn.
        EXPECT_EQ(small.TransparentColor(), 0xFF00FFu) << i;
        EXPECT_EQ(small.Pixel(0, 0), 0xFF00FFu) << i << ": the corner is background";
        std::vector<std::uint32_t> pixels;
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::uint32_t p = small.Pixel(x, y);
                pixels.push_back(p);
                drawn += p != 0xFF00FFu;
                // Each small pixel fills a block of 2 by 2 in the large picture: d % 2 is the
                // column, d / 2 the row. Pixel (3, 5) covers (6, 10) to (7, 11).
                for (int d = 0; d < 4; ++d)
                    ASSERT_EQ(large.Pixel(2 * x + d % 2, 2 * y + d / 2), p) << i << " at " << x << "," << y;
                if (p != 0xFF00FFu)
                    for (int d = 0; d < 4; ++d)
                        canvas.SetPixel(i * cell + 2 + 2 * x + d % 2, 2 + 2 * y + d / 2, p);
            }
        EXPECT_GT(drawn, 60) << i;
        EXPECT_TRUE(seen.insert(pixels).second) << i << " looks like another picture";
    }
    // The count itself is the first index past the end.
    EXPECT_THROW(svc::ServicePicture(svc::kServicePictureCount, false), dsk::EAssertionFailed);
    EXPECT_TRUE(plat::SavePng(sheet.View(), "service_pictures.png"));
}
