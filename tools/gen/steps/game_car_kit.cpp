// The sample cars: CARS.INI with one line per car of the shared vehicle table, each
// with its seven-frame animation, an empty object-animation set and the positions of its
// wheels, lights, police lights and exhaust; the meshes and pictures of the cars and of
// the general car animations (shadow, window reflection, police lights) in the container
// Game/CARS.IMG/.IND/.CHK; the general and the stage's 3D animation files; and the 100
// vehicle dynamics records VDYNS\VDYNS0.DAT .. VDYNS99.DAT.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dx3d/picture_files.hpp"
#include "gen/car_kit.hpp"
#include "gen/damage_kit.hpp"
#include "gen/effects_kit.hpp"
#include "gen/gen.hpp"
#include "gen/mesh_faces.hpp"
#include "gen/parts_kit.hpp"
#include "gen/race_hud_timeline_kit.hpp"
#include "plat/bytes.hpp"
#include "respack/respack.hpp"
#include "vdyns/vehicle_dynamics_file.hpp"
#include "vehicletable/sample_vehicles.hpp"
#include "vezaroz/picfile.hpp"

namespace {

std::string ini_lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// A plain road car: the physics vehicle's own defaults for engine, gearbox, brakes and
// suspension, the first grip preset on both axles, a front drive share moving from 0.6 to
// 0.3 between 20% and 80% of the top speed. The wheel radius is in game units (3.3 =
// 0.33 m); the top speed the wheels allow then lies just above the 180 km/h of the record.
vdyns::vehicle_dynamics_data sample_record()
{
    vdyns::vehicle_dynamics_data d;
    d.mass = 1200.0f;
    d.max_steer_angle_low = 0.6108652f;
    d.max_steer_angle_high = 30.0f;
    d.body_extra_gravity = 1.5f;
    d.handbrake_power = 10.5f;
    for (int level = 0; level < vdyns::kLevels; ++level) {
        const auto l = static_cast<std::size_t>(level);
        d.front_brake_power[l] = 0.5f;
        d.rear_brake_power[l] = 1.5f;
        d.number_of_gears[l] = 5;
        d.engine_hp[l] = 120.0f;
        d.max_rpm[l] = 4000.0f;
        d.min_rpm[l] = 1500.0f;
        d.max_speed[l] = 180.0f;
        d.front_drive_share[l] = 0.6f;
        d.axle_ratio[l] = 3.8f;
        d.gear_ratio[l] = {2.8f, 2.2f, 1.3f, 1.0f, 0.8f, 0.0f};
        d.front_par_a[l] = d.rear_par_a[l] = 0.01f;
        d.front_par_b[l] = d.rear_par_b[l] = 0.18f;
        d.front_par_c[l] = d.rear_par_c[l] = 0.8f;
        d.front_par_d[l] = d.rear_par_d[l] = 0.5f;
        d.front_factor[l] = d.rear_factor[l] = 1.0f;
        d.front_spring[l] = d.rear_spring[l] = 15000.0f;
        d.front_dampening[l] = d.rear_dampening[l] = 8000.0f;
        d.front_stabilizer[l] = d.rear_stabilizer[l] = 10000.0f;
    }
    d.wheel_radius = 3.3f;
    d.drive_low_speed_ratio = 0.6f;
    d.drive_high_speed_ratio = 0.3f;
    d.speed_start_change_ratio = 0.2f;
    d.speed_end_change_ratio = 0.8f;
    return d;
}

using dx3d_files::MeshFile;
using dx3d_files::MeshVertex;
using namespace gen::car_kit;

using gen::add_face;
using gen::box;
using gen::P3;
using gen::solid_pcx;

// A wheel: an eight-sided prism of radius kWheelRadius about the x axis, centred on the
// origin, its tread and two side faces.
MeshFile wheel()
{
    MeshFile m;
    const float pi = 3.14159265f;
    const float hw = kWheelWidth / 2.0f;
    for (int i = 0; i < 8; ++i) {
        const float a0 = 2.0f * pi * static_cast<float>(i) / 8.0f;
        const float a1 = 2.0f * pi * static_cast<float>(i + 1) / 8.0f;
        const float am = (a0 + a1) / 2.0f;
        const P3 p0{0, kWheelRadius * std::cos(a0), kWheelRadius * std::sin(a0)};
        const P3 p1{0, kWheelRadius * std::cos(a1), kWheelRadius * std::sin(a1)};
        add_face(m, {{{-hw, p0.y, p0.z}, {hw, p0.y, p0.z}, {hw, p1.y, p1.z}, {-hw, p1.y, p1.z}}},
                 {0, std::cos(am), std::sin(am)});
    }
    for (const float side : {-hw, hw}) {
        // Each side as a fan from the hub.
        const auto hub = static_cast<std::uint16_t>(m.vertices.size());
        MeshVertex c;
        c.x = side;
        c.nx = side < 0 ? -1.0f : 1.0f;
        c.u = c.v = 0.5f;
        m.vertices.push_back(c);
        for (int i = 0; i < 8; ++i) {
            const float a = 2.0f * pi * static_cast<float>(i) / 8.0f;
            MeshVertex v = c;
            v.y = kWheelRadius * std::cos(a);
            v.z = kWheelRadius * std::sin(a);
            v.u = 0.5f + 0.5f * std::cos(a);
            v.v = 0.5f + 0.5f * std::sin(a);
            m.vertices.push_back(v);
        }
        for (int i = 0; i < 8; ++i) {
            const auto a = static_cast<std::uint16_t>(hub + 1 + i);
            const auto b = static_cast<std::uint16_t>(hub + 1 + (i + 1) % 8);
            if (side < 0)
                m.triangles.push_back({hub, a, b});
            else
                m.triangles.push_back({hub, b, a});
        }
    }
    return m;
}

// A quad across x at height y, depth z, facing +z (front) or -z; texture coordinates up
// to us, vs.
MeshFile quad(float half_w, float y0, float y1, float z, bool facing_front, float us = 1.0f, float vs = 1.0f)
{
    MeshFile m;
    if (facing_front)
        add_face(m, {{{half_w, y1, z}, {-half_w, y1, z}, {-half_w, y0, z}, {half_w, y0, z}}}, {0, 0, 1}, us, vs);
    else
        add_face(m, {{{-half_w, y1, z}, {half_w, y1, z}, {half_w, y0, z}, {-half_w, y0, z}}}, {0, 0, -1}, us, vs);
    return m;
}

// A flat quad on the ground (the shadow), facing up.
MeshFile ground_quad(float half_w, float half_l)
{
    MeshFile m;
    add_face(m, {{{-half_w, 0, -half_l}, {-half_w, 0, half_l}, {half_w, 0, half_l}, {half_w, 0, -half_l}}}, {0, 1, 0});
    return m;
}

// The pictures: one solid colour each, 64 x 64 (the smallest texture the device takes), as TGA and as 8-bit PCX (the
// texture source of the display mode picks one).
struct Picture {
    const char* name; // without extension
    std::uint32_t argb;
};
constexpr Picture kPictures[] = {
    {"CARRED", 0xFFC02020u},   {"CARBLUE", 0xFF2040C0u},  {"CARGREEN", 0xFF20A040u}, {"CARYELL", 0xFFE0C020u},
    {"CARWHITE", 0xFFF0F0F0u}, {"CARBLACK", 0xFF202020u}, {"CARWHEEL", 0xFF303030u}, {"CARWIN", 0xFF80A0C0u},
    {"GLOWF", 0xFFFFF0C0u},    {"GLOWR", 0xFFFF2010u},    {"S_SHADOW", 0xFF404040u}, {"REFLECT", 0xFFC0D0E0u},
    {"COPRED", 0xFFFF0000u},   {"COPBLUE", 0xFF0000FFu},
};

std::string vec_text(const std::vector<float>& values)
{
    std::string out;
    for (float v : values) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
        out += (out.empty() ? "" : ",") + std::string(text);
    }
    return out;
}

void write_cars_ini(const gen::Context& ctx, const std::vector<vehicletable::Vehicle>& cars)
{
    std::vector<std::string> lines = {"[cars]", "COUNT=" + std::to_string(cars.size())};
    for (std::size_t i = 0; i < cars.size(); ++i)
        lines.push_back(std::to_string(i) + "=" + cars[i].cars_ini_line());

    static constexpr const char* kColours[] = {"CARRED", "CARBLUE", "CARGREEN", "CARYELL", "CARBLACK"};
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const vehicletable::Vehicle& car = cars[i];
        const bool police = car.name.find("Police") != std::string::npos || car.name == "COP" ||
                            car.name == "P" + std::string(vehicletable::kLocalCopCar);
        const std::string body = police ? "CARWHITE.TGA" : std::string(kColours[i % 5]) + ".TGA";
        lines.insert(lines.end(), {"", "[" + car.animation() + "]", "COUNT=7", "0=CARBODY.D3D," + body,
                                   "1=CARWHEEL.D3D,CARWHEEL.TGA", "2=CARWIN.D3D,CARWIN.TGA", "3=GLOWF.D3D,GLOWF.TGA",
                                   "4=GLOWR.D3D,GLOWR.TGA", "5=CARDMG1.D3D," + body, "6=CARDMG2.D3D," + body});
        lines.insert(lines.end(), {"", "[" + car.name + "]", "COUNT=0"});
    }
    const struct {
        const char* section;
        std::vector<float> values;
    } positions[] = {
        {"WHEEL_POSITIONS", {kWheelX, kWheelY, kFrontWheelZ, kWheelX, kWheelY, kRearWheelZ}},
        {"LIGHT_POSITIONS", {kLightX, kLightY, kBodyFrontZ, kLightX, kLightY, kBodyRearZ}},
        {"COP_LIGHTS_POSITIONS", {kCopLightX, kBodyTopY, kCopLightZ}},
        {"EXHAUST_POSITION", {kExhaustX, kExhaustY, kBodyRearZ}},
    };
    for (const auto& p : positions) {
        lines.insert(lines.end(), {"", std::string("[") + p.section + "]"});
        for (const vehicletable::Vehicle& car : cars)
            lines.push_back(std::to_string(car.car_type) + "=" + vec_text(p.values));
    }
    for (const std::string& line : gen::parts_kit::cars_ini_lines())
        lines.push_back(line);
    ctx.write_text("Game/Ini/CARS.INI", ini_lines(lines));
}

void write_car_container(const gen::Context& ctx)
{
    std::vector<respack::Item> items = {
        {"CARBODY.D3D", dx3d_files::encode_mesh(
                            box(-kBodyHalfWidth, kBodyBottomY, kBodyRearZ, kBodyHalfWidth, kBodyTopY, kBodyFrontZ))},
        {"CARDMG1.D3D", dx3d_files::encode_mesh(box(-kBodyHalfWidth, kBodyBottomY, kBodyRearZ, kBodyHalfWidth,
                                                    kBodyTopY, kBodyFrontZ, 2.0f))},
        {"CARDMG2.D3D", dx3d_files::encode_mesh(box(-kBodyHalfWidth, kBodyBottomY, kBodyRearZ, kBodyHalfWidth,
                                                    kBodyTopY, kBodyFrontZ, 5.0f))},
        {"CARWHEEL.D3D", dx3d_files::encode_mesh(wheel())},
        // The windscreen: its picture repeats twice across and once and a half down.
        {"CARWIN.D3D", dx3d_files::encode_mesh(quad(kBodyHalfWidth - 1.0f, kBodyTopY - 3.0f, kBodyTopY - 0.5f,
                                                    kBodyFrontZ - 12.0f, true, 2.0f, 1.5f))},
        {"GLOWF.D3D", dx3d_files::encode_mesh(quad(1.5f, -1.0f, 1.0f, 0.0f, true))},
        {"GLOWR.D3D", dx3d_files::encode_mesh(quad(1.5f, -1.0f, 1.0f, 0.0f, false))},
        {"COPLIGHT.D3D", dx3d_files::encode_mesh(quad(1.0f, 0.0f, 1.5f, 0.0f, true))},
        {"SHADOW.D3D", dx3d_files::encode_mesh(ground_quad(kBodyHalfWidth + 1.0f, kBodyFrontZ + 1.0f))},
    };
    for (const Picture& p : kPictures) {
        items.push_back({std::string(p.name) + ".TGA",
                         dx3d_files::encode_tga(64, 64, std::vector<std::uint32_t>(64 * 64, p.argb), false, false)});
        items.push_back({std::string(p.name) + ".PCX", solid_pcx(p.argb)});
    }
    for (respack::Item& item : gen::effects_kit::items())
        items.push_back(std::move(item));
    for (respack::Item& item : gen::damage_kit::items())
        items.push_back(std::move(item));
    for (respack::Item& item : gen::parts_kit::items())
        items.push_back(std::move(item));
    const respack::Container c = respack::pack(items);
    ctx.write_bytes("Game/CARS.IMG", c.img);
    ctx.write_bytes("Game/CARS.IND", c.ind);
    ctx.write_bytes("Game/CARS.CHK", c.chk);
}

// The general 3D animation file (the car shadow, the window reflection, the two frames of
// the police lights, the HUD's animations, the particle animations of the effects); the
// stage's comes with its track objects (stage_objects).
void write_animation_files(const gen::Context& ctx)
{
    std::vector<std::string> lines = {
        "[CONFIG]", "COUNT=12", "0=S_SHADOW", "1=CAR_REFLECT", "2=COPLIGHTS", "3=HUD_LAYER", "4=HUD_LAMP", "5=HUD_BAR",
        "6=HUD_NEEDLE", "7=HUD_DIAL", "8=HUD_DIGIT1", "9=HUD_DIGIT2", "10=HUD_DIGIT3", "11=HUD_GO", "12=HUD_METER",
        "13=HUD_ARROW_TURN", "14=HUD_ARROW_LEFT", "15=HUD_ARROW_RIGHT", "16=HUD_ARROW_BOTH", "17=HUD_ARROW_ZIGZAG",
        "18=HUD_METER_BACK", "19=HUD_BACKING", "", "[S_SHADOW]", "COUNT=1", "0=SHADOW.D3D,S_SHADOW.PCX", "",
        "[CAR_REFLECT]", "COUNT=1", "0=CARWIN.D3D,REFLECT.TGA", "", "[COPLIGHTS]", "COUNT=2",
        "0=COPLIGHT.D3D,COPRED.TGA", "1=COPLIGHT.D3D,COPBLUE.TGA",
        // The HUD's animations (the HUD container, hud_content): the fade layer, the
        // progress lamp and bar, the dashboard's needle and dial, the countdown,
        // whose frames name the font sheets, so the fonts find their textures loaded (the
        // small font's sheet holds the plain bands the other items are drawn from).
        "", "[HUD_LAYER]", "COUNT=1", "0=HUDLAYER.D3D,HUDSHEET.PCX", "", "[HUD_LAMP]", "COUNT=1",
        "0=HUDLAMP.D3D,HUDSHEET.PCX", "", "[HUD_BAR]", "COUNT=1", "0=HUDBAR.D3D,HUDSHEET.PCX", "", "[HUD_NEEDLE]",
        "COUNT=1", "0=HUDNEEDL.D3D,HUDSHEET.PCX", "", "[HUD_DIAL]", "COUNT=1", "0=HUDDIAL.D3D,HUDDIAL.TGA", "",
        "[HUD_DIGIT1]", "COUNT=1", "0=HUDDIG1.D3D,FONT.PCX", "", "[HUD_DIGIT2]", "COUNT=1", "0=HUDDIG2.D3D,FONT.PCX",
        "", "[HUD_DIGIT3]", "COUNT=1", "0=HUDDIG3.D3D,FONT.PCX", "", "[HUD_GO]", "COUNT=1", "0=HUDGO.D3D,FONT.PCX",
        // The dashboard's bars and the direction arrows.
        "", "[HUD_METER]", "COUNT=1", "0=HUDMETER.D3D,HUDSHEET.PCX", "", "[HUD_ARROW_TURN]", "COUNT=1",
        "0=HUDARRT.D3D,HUDSHEET.PCX", "", "[HUD_ARROW_LEFT]", "COUNT=1", "0=HUDARRL.D3D,HUDSHEET.PCX", "",
        "[HUD_ARROW_RIGHT]", "COUNT=1", "0=HUDARRR.D3D,HUDSHEET.PCX", "", "[HUD_ARROW_BOTH]", "COUNT=1",
        "0=HUDARRB.D3D,HUDSHEET.PCX", "", "[HUD_ARROW_ZIGZAG]", "COUNT=1", "0=HUDARRZ.D3D,HUDSHEET.PCX", "",
        "[HUD_METER_BACK]", "COUNT=1", "0=HUDMBACK.D3D,HUDSHEET.PCX",
        // The black behind the centre lines.
        "", "[HUD_BACKING]", "COUNT=1", "0=HUDBACK.D3D,HUDSHEET.PCX"};
    // The particle animations join the [CONFIG] list after the entries above.
    std::vector<std::string> particles = gen::effects_kit::animation_names();
    for (const std::string& name : gen::damage_kit::animation_names())
        particles.push_back(name);
    for (const std::string& name : gen::race_hud_timeline::animation_names())
        particles.push_back(name);
    for (const std::string& name : gen::parts_kit::animation_names())
        particles.push_back(name);
    int count = 20;
    for (const std::string& name : particles) {
        lines.insert(lines.begin() + 2 + count, std::to_string(count) + "=" + name);
        ++count;
    }
    lines[1] = "COUNT=" + std::to_string(count);
    for (const std::string& line : gen::effects_kit::animation_lines())
        lines.push_back(line);
    for (const std::string& line : gen::damage_kit::animation_lines())
        lines.push_back(line);
    for (const std::string& line : gen::race_hud_timeline::animation_lines())
        lines.push_back(line);
    for (const std::string& line : gen::parts_kit::animation_lines())
        lines.push_back(line);
    ctx.write_text("Game/Ini/ANIMGEN.INI", ini_lines(lines));
}

} // namespace

RUZI_GEN_STEP(game_car_kit)
{
    write_cars_ini(ctx, vehicletable::sample_vehicles());
    write_car_container(ctx);
    write_animation_files(ctx);

    plat::ByteWriter w;
    vdyns::write_vehicle_dynamics(w, sample_record());
    for (int n = 0; n < 100; ++n)
        ctx.write_bytes("Game/VDYNS/VDYNS" + std::to_string(n) + ".DAT", w.data());
}
