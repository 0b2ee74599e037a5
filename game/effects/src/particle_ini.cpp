// Particles.ini's sections; see particle_ini.hpp.
#include "game/effects/particle_ini.hpp"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plat/crt.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

void particle_colour_tokens_failed()
{
    GetAssertHandler()("tokens.Count() == a_Number", __FILE__, __LINE__, std::string());
}

namespace {

// One key of the system's section. The default's text is made only for a missing key,
// which it is written as.
int ReadInt(const CQuorSettingsFile& file, const std::string& section, const char* key, int def)
{
    if (const std::string* value = file.Find(section, key))
        return plat::atoi(*value);
    return plat::atoi(file.Read(section, key, std::to_string(def)));
}

// The text "%f" makes of a float default: a section asks the same few defaults each time,
// so each is formatted once.
std::string FloatText(float def)
{
    thread_local std::vector<std::pair<std::uint32_t, std::string>> texts;
    const auto bits = std::bit_cast<std::uint32_t>(def);
    for (const auto& [b, text] : texts)
        if (b == bits)
            return text;
    texts.emplace_back(bits, FormatString("%f", static_cast<double>(def)));
    return texts.back().second;
}

// A float key through the settings' float parser; a value that is no number gives the
// default.
float ReadFloat(const CQuorSettingsFile& file, const std::string& section, const char* key, float def)
{
    bool failed = false;
    const std::string* value = file.Find(section, key);
    const float v = value ? ParseFloat(*value, &failed) : ParseFloat(file.Read(section, key, FloatText(def)), &failed);
    return failed ? def : v;
}

std::string ReadText(const CQuorSettingsFile& file, const std::string& section, const char* key, const char* def)
{
    return file.Read(section, key, def);
}

constexpr std::size_t kColourTokens = 3;

// Three integers separated by commas or semicolons, each kept as a byte; false (after the
// assertion) when there are not three.
bool ReadColour(const CQuorSettingsFile& file, const std::string& section, const char* key, unsigned char out[3])
{
    std::vector<std::string> tokens;
    CString::Tokenize(ReadText(file, section, key, "255,255,255;"), ",;", tokens);
    const bool ok = tokens.size() == kColourTokens;
    if (!ok)
        particle_colour_tokens_failed();
    for (std::size_t i = 0; i < kColourTokens; ++i)
        out[i] = static_cast<unsigned char>(i < tokens.size() ? StringToInt(tokens[i]) : 0);
    return ok;
}

} // namespace

const char* particle_kind_section(int kind)
{
    switch (kind) {
    case 1:
        return "Sparks";
    case 2:
        return "Smoke";
    case 3:
        return "BlackSmoke";
    case 4:
        return "Fountain";
    case 5:
        return "Snow";
    case 6:
        return "Rain";
    case 10:
        return "Exhaust";
    case 11:
        return "Fruit";
    default:
        return "Custom";
    }
}

int read_particle_number(const std::string& section)
{
    const CQuorSettingsFile file(kParticlesIni);
    const int number = ReadInt(file, section, "SystemParticleNumber", 50);
    if (number > kMaxSystemParticles)
        fatal_error("%s%s, [%s] SystemParticleNumber=%d: more than %d particles", CQuorSettings::GetIniFolder().c_str(),
                    kParticlesIni, section.c_str(), number, kMaxSystemParticles);
    return number;
}

// In the order a system has always asked for them (a missing key's default is appended to
// the file in that order).
void read_particle_section(const std::string& section, ParticleSectionValues& v)
{
    // Each key read as a settings object with its default reads it, in one file object.
    const CQuorSettingsFile file(kParticlesIni);
    v.blend_mode = ReadInt(file, section, "SystemBlending", 1);
    v.direction = {ReadFloat(file, section, "SystemDirectionX", 0.0f),
                   ReadFloat(file, section, "SystemDirectionY", 1.0f),
                   ReadFloat(file, section, "SystemDirectionZ", 0.0f)};
    v.displacement = {ReadFloat(file, section, "SystemDisplacementX", 0.0f),
                      ReadFloat(file, section, "SystemDisplacementY", 0.0f),
                      ReadFloat(file, section, "SystemDisplacementZ", 0.0f)};
    v.distortion = ReadInt(file, section, "SystemDistortion", 0) != 0;
    v.generation_radius = ReadFloat(file, section, "SystemGenerationRadius", 1.0f);
    v.gravity = ReadFloat(file, section, "SystemGravity", 9.81f);
    v.life_min = ReadFloat(file, section, "SystemLifeTimeMinimum", 1.0f);
    v.life_max = ReadFloat(file, section, "SystemLifeTimeMaximum", 5.0f);
    v.positioning = ReadInt(file, section, "SystemPositioning", 0);
    v.relative_to_camera = ReadInt(file, section, "SystemRelativeToCamera", 0) != 0;
    v.render_style = ReadInt(file, section, "SystemRendering", 0);
    v.spread = ReadInt(file, section, "SystemSpread", 0) != 0;
    v.stretch_part = ReadFloat(file, section, "SystemStretchPart", 0.0f);
    v.texture_name = ReadText(file, section, "SystemTextureFilename", "S_SFX.PCX");
    v.texture_rect[0] = ReadFloat(file, section, "SystemTextureTopLeftU", 0.0f);
    v.texture_rect[1] = ReadFloat(file, section, "SystemTextureTopLeftV", 0.0f);
    v.texture_rect[2] = ReadFloat(file, section, "SystemTextureBottomRightU", 1.0f);
    v.texture_rect[3] = ReadFloat(file, section, "SystemTextureBottomRightV", 1.0f);
    v.alpha_start = ReadFloat(file, section, "ParticleAlphaStart", 255.0f);
    v.alpha_end = ReadFloat(file, section, "ParticleAlphaEnd", 0.0f);
    v.alpha_side = ReadFloat(file, section, "ParticleAlphaSide", 0.0f);
    v.angle_min = ReadFloat(file, section, "ParticleAngleMinimum", 0.0f);
    v.angle_max = ReadFloat(file, section, "ParticleAngleMaximum", 10.0f);
    v.particle_life_min = ReadFloat(file, section, "ParticleLifeTimeMinimum", 1.0f);
    v.particle_life_max = ReadFloat(file, section, "ParticleLifeTimeMaximum", 4.0f);
    v.colour_start_ok = ReadColour(file, section, "ParticleColorStart", v.colour_start);
    v.colour_end_ok = ReadColour(file, section, "ParticleColorEnd", v.colour_end);
    v.size_start = ReadFloat(file, section, "ParticleSizeStart", 1.0f);
    v.size_end = ReadFloat(file, section, "ParticleSizeEnd", 5.0f);
    v.speed_min = ReadFloat(file, section, "ParticleSpeedMinimum", 15.0f);
    v.speed_max = ReadFloat(file, section, "ParticleSpeedMaximum", 25.0f);
}
