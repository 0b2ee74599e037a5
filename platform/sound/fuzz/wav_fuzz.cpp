// The WAV header reader and the converter on arbitrary bytes: every output size the
// converter asks for is allocated and filled, and stays within its bound of the data.
#include <cstdint>
#include <vector>

#include "plat/sound.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::SoundWavInfo info;
    if (!plat::sound_wav_info(data, size, &info))
        return 0;
    // Convert to a few output formats, as the sound definitions do.
    static const int kTargets[][2] = {{22050, plat::kSoundStereo16}, {11025, plat::kSoundMono8}, {44100, 3}};
    const std::uint64_t bound =
        std::uint64_t{info.data_len} * static_cast<std::uint64_t>(plat::kSoundMaxRate / plat::kSoundMinRate) * 4u;
    for (const auto& t : kTargets) {
        const std::uint32_t need = plat::sound_size_processed_audio(t[0], t[1], info);
        if (need > bound)
            __builtin_trap();
        if (need == 0)
            continue;
        std::vector<std::uint8_t> out(need);
        if (plat::sound_process_audio(out.data(), need, t[0], t[1], info) != need)
            __builtin_trap();
    }
    return 0;
}
