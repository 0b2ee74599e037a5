// The game's sprite images: Game/rc.img and its index Game/rc.ind, images 0 to 186 (every
// image the game's sprite-animation table names), made-up pictures of palette indexes.
#include <cstdint>
#include <vector>

#include "gen/gen.hpp"
#include "vezaroz/imagefile.hpp"

namespace {

constexpr int kLastImage = 186;
constexpr std::uint8_t kTransparent = 254;

// A small framed block: a transparent border, then a pattern that differs per image.
memimage::Image sample_image(int n)
{
    memimage::Image im;
    im.width = 8 + (n * 5) % 9;
    im.height = 6 + (n * 3) % 7;
    im.x_offset = -(im.width / 2);
    im.y_offset = -(im.height / 2);
    for (int y = 0; y < im.height; ++y) {
        for (int x = 0; x < im.width; ++x) {
            const bool border = x == 0 || y == 0 || x == im.width - 1 || y == im.height - 1;
            im.pixels.push_back(border ? kTransparent : static_cast<std::uint8_t>(16 + (n * 7 + x + 2 * y) % 200));
        }
    }
    return im;
}

} // namespace

RUZI_GEN_STEP(rcimg)
{
    std::vector<memimage::Image> images;
    for (int n = 0; n <= kLastImage; ++n)
        images.push_back(sample_image(n));
    const memimage::Files files = memimage::write_image_files(images);
    ctx.write_bytes("Game/rc.img", files.image);
    ctx.write_bytes("Game/rc.ind", files.index);
}
