// Particles.ini of the game: the billboard particle systems of the kinds, the road surfaces,
// the weather and the bonuses, each section with every key written out so a race reads all
// of them and writes nothing back. The texture rectangles lie on the drawn regions of the
// effects texture S_SFX (gen/effects_kit.hpp): the smoke puff, the rain streak, the flame,
// the cloud puff and the spark.
#include <string>
#include <vector>

#include "gen/gen.hpp"

namespace {

// Builds the particle settings in two stages: sections() fills a list of Section records, and the
// generator step prints each record as a header and 36 keys. A record starts from the defaults in
// Section, so the code for a kind states mainly what differs from them. Most numbers are kept as
// text and reach the file exactly as typed here. The texture rectangles repeat coordinates that
// sfx_pixels() draws at, so a region moved there has to be moved here too.
struct Rect {
    const char *u0, *v0, *u1, *v1;
};
constexpr Rect kSmoke{"0.0", "0.5", "0.25", "0.75"};
constexpr Rect kStreak{"0.30", "0.5", "0.31", "0.75"};
constexpr Rect kFlame{"0.4", "0.5", "0.6", "0.75"};
constexpr Rect kCloud{"0.008", "0.008", "0.395", "0.327"};
constexpr Rect kSpark{"0.807", "0.0", "0.992", "0.185"};

// One section's keys in the order the systems read them.
struct Section {
    const char* name;
    // Second in the aggregate, so Section{"Snow", 200} sets the name and this number and leaves
    // the other fields at their defaults.
    int number = 50;
    int blending = 1;
    // X, Y and Z; the default points along positive Y, and Snow and Rain turn it round by setting
    // the middle element to -1.0.
    const char* direction[3] = {"0.0", "1.0", "0.0"};
    const char* displacement[3] = {"0.0", "0.0", "0.0"};
    int distortion = 0;
    const char* radius = "1.0";
    const char* gravity = "9.81";
    // Minimum, then maximum, for the system as a whole; particle_life below holds the same pair
    // for a single particle.
    const char* life[2] = {"1.0", "5.0"};
    int positioning = 0;
    int camera = 0;
    int rendering = 0;
    int spread = 0;
    const char* stretch = "0.0";
    Rect rect = kSmoke;
    // Start, end and side, in the order of the three ParticleAlpha keys. Rain alone changes the
    // side value.
    const char* alpha[3] = {"255.0", "0.0", "0.0"};
    const char* angle[2] = {"0.0", "10.0"};
    const char* particle_life[2] = {"1.0", "4.0"};
    // The closing semicolon is part of the value and is written to the file with it.
    const char* colour[2] = {"255,255,255;", "255,255,255;"};
    const char* size[2] = {"1.0", "5.0"};
    const char* speed[2] = {"15.0", "25.0"};
};

// One working record, s, is reused for the nine hand-written kinds and copied into the list by
// each push_back, so later changes to s do not touch entries already added. The two lambdas add
// seven surfaces and four bonuses, which makes 20 sections, in the order of the calls.
std::vector<Section> sections()
{
    std::vector<Section> list;
    Section s{"Sparks"};
    s.blending = 1;
    // Minimum and maximum are set together, which gives the system one fixed lifetime instead of a
    // range.
    s.life[0] = s.life[1] = "0.4";
    s.rect = kSpark;
    s.angle[1] = "60.0";
    s.particle_life[0] = "0.2";
    s.particle_life[1] = "0.6";
    s.colour[0] = "255,230,120;";
    s.colour[1] = "255,80,0;";
    s.size[0] = "0.4";
    s.size[1] = "0.1";
    s.speed[0] = "4.0";
    s.speed[1] = "9.0";
    list.push_back(s);

    // Grey puffs that stay where they were born, rise, grow and fade. The stage's unit is
    // some 8 cm (a car is about 15 units wide): a puff is born half a metre across and
    // spreads to some two metres, so that a skidding car's smoke shows round its wheels.
    s = Section{"Smoke"};
    s.blending = 2;
    s.radius = "1.5";
    // The sign is opposite to the default 9.81, in keeping with puffs that rise.
    s.gravity = "-2.0";
    s.life[0] = s.life[1] = "0.5";
    s.positioning = 2;
    s.rect = kSmoke;
    s.alpha[0] = "200.0";
    s.angle[1] = "40.0";
    s.particle_life[0] = "1.2";
    s.particle_life[1] = "2.0";
    s.colour[0] = "230,230,230;";
    s.colour[1] = "180,180,180;";
    // At about 8 cm a unit, 6.0 is some 48 cm and 24.0 some 1.9 m.
    s.size[0] = "6.0";
    s.size[1] = "24.0";
    s.speed[0] = "3.0";
    s.speed[1] = "8.0";
    list.push_back(s);

    // No fresh Section here: s still holds everything set for Smoke, so BlackSmoke differs in name
    // and colours only. Any change to Smoke above changes this kind as well, and an entry placed
    // between the two would break the link.
    s.name = "BlackSmoke";
    s.colour[0] = "60,60,60;";
    s.colour[1] = "20,20,20;";
    list.push_back(s);

    // Assigning a new Section puts every field back to its default, so nothing of the smoke
    // settings carries over.
    s = Section{"Fountain"};
    s.blending = 2;
    s.rect = kCloud;
    // The same -1.0 pair that the endless weather systems use, in place of a length of time.
    s.life[0] = s.life[1] = "-1.0";
    s.colour[0] = "160,200,255;";
    s.colour[1] = "200,220,255;";
    s.size[0] = "0.3";
    s.size[1] = "0.8";
    s.speed[0] = "6.0";
    s.speed[1] = "8.0";
    list.push_back(s);

    // The weather: endless, riding with the camera.
    s = Section{"Snow", 200};
    s.blending = 2;
    s.direction[1] = "-1.0";
    s.radius = "60.0";
    s.gravity = "0.5";
    s.life[0] = s.life[1] = "-1.0";
    s.camera = 1;
    s.positioning = 3;
    s.spread = 1;
    s.rect = kCloud;
    s.alpha[0] = "255.0";
    s.alpha[1] = "200.0";
    s.angle[1] = "20.0";
    s.particle_life[0] = "3.0";
    s.particle_life[1] = "5.0";
    s.size[0] = s.size[1] = "0.6";
    s.speed[0] = "4.0";
    s.speed[1] = "6.0";
    list.push_back(s);

    // The reset drops what Snow set, so the downward direction, the endless lifetime and the
    // camera settings have to be given again.
    s = Section{"Rain", 150};
    s.blending = 1;
    s.direction[1] = "-1.0";
    s.radius = "40.0";
    s.gravity = "9.81";
    s.life[0] = s.life[1] = "-1.0";
    s.camera = 1;
    s.positioning = 3;
    s.rendering = 1;
    s.spread = 1;
    // Together with rendering = 1 this is set for Rain alone; the other kinds keep 0 for both.
    s.stretch = "0.2";
    s.rect = kStreak;
    s.alpha[0] = "255.0";
    s.alpha[1] = "255.0";
    s.alpha[2] = "128.0";
    s.angle[1] = "3.0";
    s.particle_life[0] = "1.0";
    s.particle_life[1] = "1.4";
    s.colour[0] = s.colour[1] = "255,255,255;"; // the streak picture gives the colour
    s.size[0] = s.size[1] = "0.7";
    s.speed[0] = "40.0";
    s.speed[1] = "50.0";
    list.push_back(s);

    // Short-lived flames out of the exhaust.
    s = Section{"Exhaust"};
    s.blending = 1;
    // With X left at 0.0 the direction becomes (0.0, 0.2, -1.0): mainly along negative Z, with a
    // slight lift.
    s.direction[1] = "0.2";
    s.direction[2] = "-1.0";
    s.radius = "0.05";
    s.gravity = "0.0";
    s.life[0] = s.life[1] = "0.3";
    s.positioning = 2;
    s.rect = kFlame;
    s.angle[1] = "15.0";
    s.particle_life[0] = "0.1";
    s.particle_life[1] = "0.25";
    s.colour[0] = "255,200,80;";
    s.colour[1] = "255,60,0;";
    s.size[0] = "0.6";
    s.size[1] = "0.2";
    s.speed[0] = "3.0";
    s.speed[1] = "5.0";
    list.push_back(s);

    s = Section{"Fruit"};
    s.blending = 2;
    s.rect = kCloud;
    s.life[0] = s.life[1] = "0.5";
    s.colour[0] = "255,160,40;";
    s.colour[1] = "255,100,0;";
    s.size[0] = s.size[1] = "0.5";
    s.speed[0] = "3.0";
    s.speed[1] = "6.0";
    list.push_back(s);

    // Close to the plain defaults: 50 particles, a system life of 1.0 to 5.0 and sizes from 1.0 to
    // 5.0. A changed default in Section therefore shows up here directly.
    s = Section{"Custom"};
    s.blending = 2;
    s.rect = kCloud;
    list.push_back(s);

    // Surface dust and spray: single short bursts behind the wheels.
    const auto surface = [&](const char* name, const char* start, const char* end, const Rect& rect) {
        // A fresh record, not a copy of s, so the values left over from Custom stay out of the
        // surfaces.
        Section t{name, 3};
        t.blending = 2;
        t.radius = "0.4";
        t.gravity = "4.0";
        t.life[0] = t.life[1] = "0.2";
        t.positioning = 2;
        t.rect = rect;
        t.alpha[0] = "200.0";
        t.angle[1] = "40.0";
        t.particle_life[0] = "0.4";
        t.particle_life[1] = "0.8";
        // Just the pointers are stored, and they are read after this function has returned. The
        // arguments must therefore outlive the list, as string literals do; a temporary string's
        // c_str() would dangle.
        t.colour[0] = start;
        t.colour[1] = end;
        t.size[0] = "0.4";
        t.size[1] = "1.2";
        t.speed[0] = "1.0";
        t.speed[1] = "3.0";
        list.push_back(t);
    };
    surface("Grass1", "70,120,40;", "90,140,60;", kSmoke);
    surface("Grass2", "90,110,50;", "110,130,70;", kSmoke);
    surface("Grass3", "60,100,30;", "80,120,50;", kSmoke);
    surface("Grass4", "100,90,60;", "120,110,80;", kSmoke);
    // The two water surfaces take the cloud puff, while grass and sand take the smoke puff.
    surface("Water1", "200,220,255;", "220,235,255;", kCloud);
    surface("Water2", "180,200,240;", "210,225,250;", kCloud);
    surface("Sand", "210,180,120;", "230,200,150;", kSmoke);

    // Bonus sparkles rising from the picked-up item.
    const auto bonus = [&](const char* name, const char* colour) {
        Section t{name, 20};
        t.blending = 1;
        t.radius = "0.5";
        t.gravity = "-1.0";
        t.life[0] = t.life[1] = "0.5";
        t.positioning = 2;
        t.rect = kSpark;
        t.angle[1] = "45.0";
        t.particle_life[0] = "0.5";
        t.particle_life[1] = "1.0";
        // One colour for start and end, so a sparkle keeps its hue while its size goes from 0.6 to
        // 0.2.
        t.colour[0] = t.colour[1] = colour;
        t.size[0] = "0.6";
        t.size[1] = "0.2";
        t.speed[0] = "2.0";
        t.speed[1] = "4.0";
        list.push_back(t);
    };
    bonus("BonusBlue", "80,140,255;");
    bonus("BonusYellow", "255,230,60;");
    bonus("BonusSilver", "220,220,230;");
    bonus("BonusRed", "255,60,40;");
    return list;
}

} // namespace

RUZI_GEN_STEP(game_particles_ini)
{
    std::vector<std::string> lines = {
        "; The particle systems: one section per kind, road surface, weather type and bonus."};
    // The order of the key calls below fixes the order of the lines in the file. A field added to
    // Section is not written until it gets a call here.
    for (const Section& s : sections()) {
        const auto key = [&](const char* name, const std::string& value) {
            lines.push_back(std::string(name) + "=" + value);
        };
        lines.push_back("");
        lines.push_back(std::string("[") + s.name + "]");
        key("SystemParticleNumber", std::to_string(s.number));
        key("SystemBlending", std::to_string(s.blending));
        key("SystemDirectionX", s.direction[0]);
        key("SystemDirectionY", s.direction[1]);
        key("SystemDirectionZ", s.direction[2]);
        key("SystemDisplacementX", s.displacement[0]);
        key("SystemDisplacementY", s.displacement[1]);
        key("SystemDisplacementZ", s.displacement[2]);
        key("SystemDistortion", std::to_string(s.distortion));
        key("SystemGenerationRadius", s.radius);
        key("SystemGravity", s.gravity);
        key("SystemLifeTimeMinimum", s.life[0]);
        key("SystemLifeTimeMaximum", s.life[1]);
        key("SystemPositioning", std::to_string(s.positioning));
        key("SystemRelativeToCamera", std::to_string(s.camera));
        key("SystemRendering", std::to_string(s.rendering));
        key("SystemSpread", std::to_string(s.spread));
        key("SystemStretchPart", s.stretch);
        // The same picture for every section, so a kind chooses its look through its rectangle
        // alone.
        key("SystemTextureFilename", "S_SFX.PCX");
        key("SystemTextureTopLeftU", s.rect.u0);
        key("SystemTextureTopLeftV", s.rect.v0);
        key("SystemTextureBottomRightU", s.rect.u1);
        key("SystemTextureBottomRightV", s.rect.v1);
        key("ParticleAlphaStart", s.alpha[0]);
        key("ParticleAlphaEnd", s.alpha[1]);
        key("ParticleAlphaSide", s.alpha[2]);
        key("ParticleAngleMinimum", s.angle[0]);
        key("ParticleAngleMaximum", s.angle[1]);
        key("ParticleLifeTimeMinimum", s.particle_life[0]);
        key("ParticleLifeTimeMaximum", s.particle_life[1]);
        key("ParticleColorStart", s.colour[0]);
        key("ParticleColorEnd", s.colour[1]);
        key("ParticleSizeStart", s.size[0]);
        key("ParticleSizeEnd", s.size[1]);
        key("ParticleSpeedMinimum", s.speed[0]);
        key("ParticleSpeedMaximum", s.speed[1]);
    }
    // One comment line and 20 sections of 38 lines (blank, header, 36 keys) make 761 lines, each
    // ended with CR LF.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    ctx.write_text("Game/Ini/Particles.ini", text);
}
