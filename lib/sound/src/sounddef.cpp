/*
 * Loads sound files into memory in a form the output can play, and caches them by name and kind.
 * Lookup returns the cached definition or creates one, loads it and adds it to the list. Loading
 * reads the whole file, decodes an .mp3 where needed and converts the result to the rate, bits and
 * channels of SoundSystem, so the output format has to be set before a definition is loaded. An
 * .mp3 stream skips the conversion and keeps its file image.
 */
#include "sound/sounddef.hpp"

#include <strings.h>

#include "plat/sound.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/soundsystem.hpp"
#include "vezaroz/fileio.hpp"

// An assertion reported with the given expression text.
#define SOUNDDEF_CHECK(cond, text, message)                                                                            \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            GetAssertHandler()(text, __FILE__, __LINE__, (message));                                                   \
    } while (0)

namespace {

// Text for the assert handler only; the test that runs in the constructor uses strcasecmp.
constexpr const char* kExtCheck = "(stricmp(m_Ext.c_str(), \".mp3\") == 0) || (stricmp(m_Ext.c_str(), \".wav\") == 0)";

bool IsMp3(const std::string& a_Ext)
{
    return strcasecmp(a_Ext.c_str(), ".mp3") == 0;
}

// Orders by name first and by kind second, so one file can stand in the list as a 2D, a 3D and a
// stream definition at once, each with its own converted data.
int CompareSoundDefName(const SoundDefKey& a_Key, CSoundDefPtr* const* a_Slot)
{
    const CSoundDef& def = ***a_Slot;
    const int byName = CompareStrings3Way(a_Key.name, def.GetName());
    if (byName != kSortEqual)
        return byName;
    const int a = static_cast<int>(a_Key.kind);
    const int b = static_cast<int>(def.Kind());
    return a < b ? kSortBefore : a == b ? kSortEqual : kSortAfter;
}

SoundDefKey KeyOfSoundDef(const CSoundDefPtr& a_Def)
{
    return {a_Def->GetName(), a_Def->Kind()};
}

} // namespace

// Cuts the extension from the last dot: "horn.wav" gives position 4 and ".wav". Without a dot
// rfind returns npos, which is above any size, so the one comparison catches that case and m_Ext
// stays empty, which LoadConverted later refuses.
CSoundDef::CSoundDef(std::string a_Name) : m_Name(std::move(a_Name))
{
    const std::size_t pos = m_Name.rfind('.');
    SOUNDDEF_CHECK(pos < m_Name.size(), "pos < m_Name.size()",
                   FormatString("Extension not found for %s", m_Name.c_str()));
    if (pos >= m_Name.size())
        return;
    m_Ext = m_Name.substr(pos);
    SOUNDDEF_CHECK(strcasecmp(m_Ext.c_str(), ".mp3") == 0 || strcasecmp(m_Ext.c_str(), ".wav") == 0, kExtCheck,
                   FormatString("%s is neither a .wav nor an .mp3 file", m_Name.c_str()));
}

CSoundDef::~CSoundDef() noexcept(false)
{
    if (m_Data)
        plat::sound_mem_free(m_Data);
}

// Returns a buffer from plat::sound_mem_alloc that the caller must release with sound_mem_free, or
// null with a_Length 0 when the file cannot be opened or the memory is not there. The file handle
// is closed on both outcomes of the allocation.
void* CSoundDef::ReadFile(std::uint32_t& a_Length)
{
    a_Length = 0;
    XvgaHandle fp = xvga_src_fopen(m_Name.c_str());
    QUOR_ASSERT(fp != 0);
    if (!fp)
        return nullptr;
    const int length = xvga_src_filelength(fp);
    void* input_sound_data = length >= 0 ? plat::sound_mem_alloc(static_cast<std::size_t>(length)) : nullptr;
    QUOR_ASSERT(input_sound_data != 0);
    if (input_sound_data && length > 0)
        xvga_src_fread(fp, input_sound_data, length, 1);
    xvga_src_fclose(fp);
    a_Length = length > 0 ? static_cast<std::uint32_t>(length) : 0;
    return input_sound_data;
}

// Works in stages: read, decode if .mp3, describe, convert. True means that the conversion
// produced at least one byte.
bool CSoundDef::LoadConverted(bool a_ForceMono)
{
    QUOR_ASSERT(!m_Name.empty());
    QUOR_ASSERT(!m_Ext.empty());
    if (m_Name.empty() || m_Ext.empty())
        return false;
    std::uint32_t length = 0;
    void* input_sound_data = ReadFile(length);
    if (!input_sound_data)
        return false;

    // For a .wav these refer to the file image itself; for an .mp3 they are redirected to the
    // separate decoded buffer, which is why there may be two buffers to free later.
    const void* wav = input_sound_data;
    std::uint32_t wav_length = length;
    void* decoded = nullptr;
    if (IsMp3(m_Ext)) {
        const int retval = plat::sound_decompress_mp3(input_sound_data, length, m_Ext.c_str(), &decoded, &wav_length);
        QUOR_ASSERT_MSG(retval != 0, FormatString("Couldn't decode file %s", m_Name.c_str()));
        wav = decoded;
    }
    plat::SoundWavInfo info;
    plat::sound_wav_info(wav, wav ? wav_length : 0, &info);

    const SoundSystem& system = SoundSystem::Instance();
    const int a_Bits = system.GetOutputBits();
    const int a_Channels = a_ForceMono ? 1 : system.GetOutputChannels();
    QUOR_ASSERT(a_Channels == 1 || a_Channels == 2);
    QUOR_ASSERT(a_Bits == 8 || a_Bits == 16);
    // Same numbering as GetSampleFormat: mono 8 bit is 0, mono 16 bit is 1, stereo 8 bit is 2 and
    // stereo 16 bit is 3.
    const int format = (a_Channels == 2 ? 2 : 0) + (a_Bits == 16 ? 1 : 0);

    // The size asked for here bounds the buffer; the conversion then reports how much it really
    // wrote, and that count becomes m_Size.
    const std::uint32_t outsize = plat::sound_size_processed_audio(system.GetOutputRate(), format, info);
    void* processed_sound = plat::sound_mem_alloc(outsize);
    QUOR_ASSERT(processed_sound != 0);
    std::uint32_t real_outsize = 0;
    if (processed_sound)
        real_outsize = plat::sound_process_audio(processed_sound, outsize, system.GetOutputRate(), format, info);
    QUOR_ASSERT_MSG(real_outsize != 0, FormatString("Couldn't process file %s", m_Name.c_str()));

    // The conversion gets its input through info alone, so the source buffers are kept until it
    // has finished.
    plat::sound_mem_free(input_sound_data);
    if (decoded)
        plat::sound_mem_free(decoded);
    // A repeated load releases the earlier result before the pointer to it is overwritten.
    if (m_Data)
        plat::sound_mem_free(m_Data);
    m_Data = processed_sound;
    m_Size = real_outsize;
    m_Rate = system.GetOutputRate();
    m_Bits = a_Bits;
    m_Channels = a_Channels;
    return real_outsize != 0;
}

// An .mp3 stays compressed, and this object takes over the buffer from ReadFile. Its rate, bits
// and channels are those of the output, not values read from the file. Other files go through the
// usual conversion, not forced to mono.
bool CSoundDefStream::Load()
{
    if (!IsMp3(m_Ext))
        return LoadConverted(false);
    QUOR_ASSERT(!m_Name.empty());
    QUOR_ASSERT(!m_Ext.empty());
    std::uint32_t length = 0;
    void* image = ReadFile(length);
    if (!image)
        return false;
    const SoundSystem& system = SoundSystem::Instance();
    if (m_Data)
        plat::sound_mem_free(m_Data);
    m_Data = image;
    m_Size = length;
    m_Rate = system.GetOutputRate();
    m_Bits = system.GetOutputBits();
    m_Channels = system.GetOutputChannels();
    return true;
}

CSoundDefManager::CSoundDefManager() : m_List(&CompareSoundDefName, &KeyOfSoundDef)
{
}

bool CSoundDefManager::Init()
{
    Clear();
    return true;
}

// Refuses while the manager is locked. The list holds heap-allocated smart pointers, so each entry
// is taken out before it is deleted and the list does not hold a dangling pointer.
void CSoundDefManager::Clear()
{
    QUOR_ASSERT(!GetIsLocked());
    if (GetIsLocked())
        return;
    while (m_List.Count() > 0) {
        CSoundDefPtr* entry = m_List[0];
        m_List.RemoveAt(0);
        delete entry;
    }
}

// The result shares its definition with the list entry, so a second call with the same name and
// kind returns the same object without reading the file again.
CSoundDefPtr CSoundDefManager::Lookup(const std::string& a_Name, SoundDefKind a_Kind)
{
    const SoundDefKey key{a_Name, a_Kind};
    bool exist = false;
    const int index = m_List.Find(key, exist);
    if (exist)
        return *m_List[index];
    CSoundDefPtr result;
    switch (a_Kind) {
    case SoundDefKind::Def2d:
        result = new CSoundDef2d(a_Name);
        break;
    case SoundDefKind::Def3d:
        result = new CSoundDef3d(a_Name);
        break;
    case SoundDefKind::Stream:
        result = new CSoundDefStream(a_Name);
        break;
    }
    QUOR_ASSERT_MSG(result.IsNotNull(),
                    FormatString("CSoundDefManager::LoadSoundDef3d( %s ): file not found", a_Name.c_str()));
    if (!result.IsNotNull())
        return result;
    result->Load();
    m_List.Add(new CSoundDefPtr(result));
    return result;
}
