// Particles.ini's sections; see particle_ini.hpp.
#include "game/effects/particle_ini.hpp"

#include <vector>

#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

void particle_colour_tokens_failed()
{
    GetAssertHandler()("tokens.Count() == a_Number", __FILE__, __LINE__, std::string());
}

namespace {

// One key of the system's section.
int ReadInt(const std::string& section, const char* key, int def)
{
    CQuorSettings s(key, section, def, kParticlesIni);
    return s.GetInt();
}

// A float key through the settings' float parser; a value that is no number gives the
// default.
float ReadFloat(const std::string& section, const char* key, float def)
{
    CQuorSettings s(key, section, def, kParticlesIni);
    bool failed = false;
    const float v = ParseFloat(s.GetString(), &failed);
    return failed ? def : v;
}

std::string ReadText(const std::string& section, const char* key, const char* def)
{
    CQuorSettings s(key, section, def, kParticlesIni);
    return s.GetString();
}

constexpr std::size_t kColourTokens = 3;

// Three integers separated by commas or semicolons, each kept as a byte; false (after the
// assertion) when there are not three.
bool ReadColour(const std::string& section, const char* key, unsigned char out[3])
{
    std::vector<std::string> tokens;
    CString::Tokenize(ReadText(section, key, "255,255,255;"), ",;", tokens);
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
    const int number = ReadInt(section, "SystemParticleNumber", 50);
    if (number > kMaxSystemParticles)
        fatal_error("%s%s, [%s] SystemParticleNumber=%d: more than %d particles", CQuorSettings::GetIniFolder().c_str(),
                    kParticlesIni, section.c_str(), number, kMaxSystemParticles);
    return number;
}

// In the order a system has always asked for them (a missing key's default is appended to
// the file in that order).
void read_particle_section(const std::string& section, ParticleSectionValues& v)
{
    v.blend_mode = ReadInt(section, "SystemBlending", 1);
    v.direction = {ReadFloat(section, "SystemDirectionX", 0.0f), ReadFloat(section, "SystemDirectionY", 1.0f),
                   ReadFloat(section, "SystemDirectionZ", 0.0f)};
    v.displacement = {ReadFloat(section, "SystemDisplacementX", 0.0f), ReadFloat(section, "SystemDisplacementY", 0.0f),
                      ReadFloat(section, "SystemDisplacementZ", 0.0f)};
    v.distortion = ReadInt(section, "SystemDistortion", 0) != 0;
    v.generation_radius = ReadFloat(section, "SystemGenerationRadius", 1.0f);
    v.gravity = ReadFloat(section, "SystemGravity", 9.81f);
    v.life_min = ReadFloat(section, "SystemLifeTimeMinimum", 1.0f);
    v.life_max = ReadFloat(section, "SystemLifeTimeMaximum", 5.0f);
    v.positioning = ReadInt(section, "SystemPositioning", 0);
    v.relative_to_camera = ReadInt(section, "SystemRelativeToCamera", 0) != 0;
    v.render_style = ReadInt(section, "SystemRendering", 0);
    v.spread = ReadInt(section, "SystemSpread", 0) != 0;
    v.stretch_part = ReadFloat(section, "SystemStretchPart", 0.0f);
    v.texture_name = ReadText(section, "SystemTextureFilename", "S_SFX.PCX");
    v.texture_rect[0] = ReadFloat(section, "SystemTextureTopLeftU", 0.0f);
    v.texture_rect[1] = ReadFloat(section, "SystemTextureTopLeftV", 0.0f);
    v.texture_rect[2] = ReadFloat(section, "SystemTextureBottomRightU", 1.0f);
    v.texture_rect[3] = ReadFloat(section, "SystemTextureBottomRightV", 1.0f);
    v.alpha_start = ReadFloat(section, "ParticleAlphaStart", 255.0f);
    v.alpha_end = ReadFloat(section, "ParticleAlphaEnd", 0.0f);
    v.alpha_side = ReadFloat(section, "ParticleAlphaSide", 0.0f);
    v.angle_min = ReadFloat(section, "ParticleAngleMinimum", 0.0f);
    v.angle_max = ReadFloat(section, "ParticleAngleMaximum", 10.0f);
    v.particle_life_min = ReadFloat(section, "ParticleLifeTimeMinimum", 1.0f);
    v.particle_life_max = ReadFloat(section, "ParticleLifeTimeMaximum", 4.0f);
    v.colour_start_ok = ReadColour(section, "ParticleColorStart", v.colour_start);
    v.colour_end_ok = ReadColour(section, "ParticleColorEnd", v.colour_end);
    v.size_start = ReadFloat(section, "ParticleSizeStart", 1.0f);
    v.size_end = ReadFloat(section, "ParticleSizeEnd", 5.0f);
    v.speed_min = ReadFloat(section, "ParticleSpeedMinimum", 15.0f);
    v.speed_max = ReadFloat(section, "ParticleSpeedMaximum", 25.0f);
}
