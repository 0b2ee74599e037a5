// mp3 decoding from memory on arbitrary bytes; a decoded image must read back as a WAV.
#include <cstdint>

#include "plat/sound.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    void* wav = nullptr;
    std::uint32_t bytes = 0;
    if (!plat::sound_decompress_mp3(data, static_cast<std::uint32_t>(size), ".mp3", &wav, &bytes))
        return 0;
    plat::SoundWavInfo info;
    if (!plat::sound_wav_info(wav, bytes, &info) || info.bits != 16)
        __builtin_trap();
    plat::sound_mem_free(wav);
    return 0;
}
