// The menu's resource containers MENU0 and MENU1 (.IMG, .IND, .CHK in Menu/), named by
// [General] Resource0 and Resource1 of menu.ini; one item stands in both, and the first
// container serves it. The effects' waves are items of the first, the voices' and the
// music's of the second (gen/menusounds.hpp), the effects' also as files in
// Menu/Samples/Sounds. Pictures: "Logo.tga" in the first (blue; the picture folder's red
// one wins over it) and "Inside.tga" (32 bits, rows from the bottom) in the second only.
#include <cstdint>
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "gen/menupictures.hpp"
#include "gen/menusounds.hpp"
#include "gen/sound_files.hpp"
#include "menu/picfiles.hpp"
#include "respack/respack.hpp"

namespace {

std::vector<std::uint8_t> menu_res_bytes(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

void write_container(const gen::Context& ctx, const std::string& base, const std::vector<respack::Item>& items)
{
    const respack::Container c = respack::pack(items);
    const std::string path = std::string(gen::kMenuDir) + "/" + base;
    ctx.write_bytes(path + ".IMG", c.img);
    ctx.write_bytes(path + ".IND", c.ind);
    ctx.write_bytes(path + ".CHK", c.chk);
}

} // namespace

RUZI_GEN_STEP(menu_resources)
{
    std::vector<std::uint8_t> ramp(4096);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::uint8_t>(i * 7);
    const auto inside = gen::menupictures::picture(8, 8, 32, [](int x, int y) {
        return gen::menupictures::Pixel{static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 30), 77,
                                        static_cast<std::uint8_t>(x * 32)};
    });
    std::vector<respack::Item> first{
        {"both.txt", menu_res_bytes("Served from the first container.\r\n")},
        {"ramp.bin", ramp},
        {"Logo.tga", menu::picfiles::targa_file(16, 16, 24, gen::menupictures::logo(true), true, false)}};
    std::vector<respack::Item> second{{"both.txt", menu_res_bytes("Served from the second container.\r\n")},
                                      {"second.txt", menu_res_bytes("Only in the second container.\r\n")},
                                      {"Inside.tga", menu::picfiles::targa_file(8, 8, 32, inside, false, false)}};
    // The effects' waves also stand as files in Menu/Samples/Sounds, the wave reader's
    // samples (its tests and fuzz seeds).
    for (const auto& w : gen::menusounds::effects()) {
        first.push_back({std::string(w.tone.name) + ".wav", gen::sound_wav_file(w.tone)});
        ctx.write_bytes(std::string(gen::kMenuDir) + "/Samples/Sounds/" + w.tone.name + ".wav",
                        gen::sound_wav_file(w.tone));
    }
    for (const auto& list : {gen::menusounds::voices(), gen::menusounds::musics()})
        for (const auto& w : list)
            second.push_back({std::string(w.tone.name) + ".wav", gen::sound_wav_file(w.tone)});
    write_container(ctx, "MENU0", first);
    write_container(ctx, "MENU1", second);
}
