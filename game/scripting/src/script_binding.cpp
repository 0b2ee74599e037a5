// The natives of the script binding, the handle registry and loading the bonus script;
// see script_binding.hpp. The CScriptedObject natives and the events are in
// scripted_objects.cpp.
#include "game/scripting/script_binding.hpp"

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "dx3d/mesh.hpp"
#include "dx3d_core/d3dmath.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/cars/player.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/race/bonus.hpp"
#include "game/race/cameras.hpp"
#include "game/race/game_display.hpp"
#include "game/race/game_state.hpp"
#include "game/race/language.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/stand_in_damage.hpp"
#include "game/race/stand_in_effects.hpp"
#include "game/race/stand_in_sound.hpp"
#include "plat/path.hpp"
#include "quorsupport/debuglog.hpp"
#include "script/errors.hpp"
#include "scripted_natives.hpp"

using qs::ScriptArgs;
using qs::ScriptValue;

namespace {

// ---- The handle registry -------------------------------------------------------------------

struct Entry {
    ScriptObjectKind kind;
    int index;     // main-object index (or 0)
    void* address; // the test kinds only
    // The order compares all three fields because the map treats two entries as the same key when
    // neither sorts before the other. If address were left out, two test vectors, both with index
    // 0, would share one handle.
    bool operator<(const Entry& o) const
    {
        return std::tie(kind, index, address) < std::tie(o.kind, o.index, o.address);
    }
};

// The vector and the first map mirror each other: entries turns a handle into its data, handles
// turns data into its handle. Entries are only appended, since removing one would shift the later
// ones and make handles that scripts still hold name other data.
struct Registry {
    std::vector<Entry> entries; // handle - 1
    std::map<Entry, std::uint32_t> handles;
    // Nodes of a std::map stay where they are when others are added, so a reference to one of
    // these vectors survives the creation of further ones.
    std::map<int, D3DVECTOR> angles; // the zero vectors of CBonus.angle, by main object

    std::uint32_t handle(const Entry& e)
    {
        const auto it = handles.find(e);
        if (it != handles.end())
            return it->second;
        entries.push_back(e);
        // The size is taken after the push, so the first entry gets handle 1 and lies at position
        // 0, which keeps 0 free for nil.
        const auto h = static_cast<std::uint32_t>(entries.size());
        handles.emplace(e, h);
        return h;
    }
    // Gives null for nil and for numbers beyond the last handle. The pointer leads into the
    // vector, so use it before the next call of handle(), which may move the entries.
    const Entry* find(std::uint32_t h) const
    {
        if (h == 0 || h > entries.size())
            return nullptr;
        return &entries[h - 1];
    }
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The name of the native comes before the class in the call below, the reverse of this function's
// own parameters. Because it does not return, the lookups can end with it and need no return
// value.
[[noreturn]] void invalid_handle(const char* class_name, const char* name)
{
    qs::RaiseRuntimeError(kInvalidHandleError, "invalid object handle", name, class_name);
}

bool is_main_object(int index)
{
    // The two range tests must stay in front of get_used, which is then asked only about an index
    // inside the list.
    return index >= 0 && index < main_objects.size() && main_objects.get_used(index);
}

// Turns a handle into a reference to the live vector, so the setters write straight into the
// game's data. Each failed test breaks out of the switch and ends in the error at the bottom, as
// do an unknown handle and one of another kind.
D3DVECTOR& vector_of(std::uint32_t h, const char* name)
{
    const Entry* e = registry().find(h);
    if (e) {
        switch (e->kind) {
        case ScriptObjectKind::Scale:
            // The handle may be older than the object's present state, so the object is checked
            // again at each use. Once it is no longer in use, the handle raises the error instead
            // of reaching its 3D object.
            if (is_main_object(e->index))
                return d3d_get_object(main_objects[e->index].m_object3d).scale;
            break;
        case ScriptObjectKind::AngleSpeed:
            if (is_main_object(e->index))
                return main_objects[e->index].m_angular_speed;
            break;
        case ScriptObjectKind::Angle:
            // The index operator makes the zero vector at the first access. It belongs to the
            // registry and not to the main object, so this case needs no check that the object is
            // still in use.
            return registry().angles[e->index];
        case ScriptObjectKind::TestVector:
            return *static_cast<D3DVECTOR*>(e->address);
        default:
            break;
        }
    }
    invalid_handle("D3DVECTOR", name);
}

// Returns the packed colour by reference, which lets the byte setters change one channel in place
// and leave the others alone.
std::uint32_t& color_of(std::uint32_t h, const char* name)
{
    const Entry* e = registry().find(h);
    if (e) {
        if (e->kind == ScriptObjectKind::LightColor && is_main_object(e->index))
            return main_objects[e->index].m_light_color;
        if (e->kind == ScriptObjectKind::TestColor)
            return *static_cast<std::uint32_t*>(e->address);
    }
    invalid_handle("D3DCOLOR", name);
}

// ---- Arguments -----------------------------------------------------------------------------

double number_arg(const ScriptArgs& args, std::size_t i)
{
    const ScriptValue& v = args.at(i);
    // Scripts may pass whole numbers where a native wants a fraction, so an integer is widened
    // here and AsDouble is called only for the other kinds.
    return v.kind() == qs::ST_INT ? static_cast<double>(v.AsInt()) : v.AsDouble();
}

std::int32_t int_arg(const ScriptArgs& args, std::size_t i)
{
    const ScriptValue& v = args.at(i);
    // A fraction is cut towards zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
    return v.kind() == qs::ST_DOUBLE ? static_cast<std::int32_t>(v.AsDouble()) : v.AsInt();
}

std::int32_t int_value(const ScriptValue& v)
{
    // The same conversion as int_arg, for member setters, which receive a single value and no
    // argument list.
    return v.kind() == qs::ST_DOUBLE ? static_cast<std::int32_t>(v.AsDouble()) : v.AsInt();
}

double number_value(const ScriptValue& v)
{
    return v.kind() == qs::ST_INT ? static_cast<double>(v.AsInt()) : v.AsDouble();
}

ScriptValue object_value(std::uint32_t h)
{
    ScriptValue v;
    v.SetObject(h);
    return v;
}

// ---- D3DVECTOR and D3DCOLOR ----------------------------------------------------------------

void add_vector_member(qs::LinkTable& t, const char* name, float D3DVECTOR::*field)
{
    // Both lambdas run long after this call and keep copies of the name pointer and the member
    // pointer. The name therefore has to be a string that lives as long as the table, such as the
    // literals passed below.
    t.AddMember(
        "D3DVECTOR", name, [=](std::uint32_t o) { return ScriptValue(static_cast<double>(vector_of(o, name).*field)); },
        [=](std::uint32_t o, const ScriptValue& v) {
            vector_of(o, name).*field = static_cast<float>(number_value(v));
        });
}

void add_color_member(qs::LinkTable& t, const char* name, int shift)
{
    // The shift selects the channel. With the colour 0xFF336699, shift 16 reads 0x33 as red, shift
    // 8 reads 0x66 as green and shift 0 reads 0x99 as blue.
    t.AddMember(
        "D3DCOLOR", name,
        [=](std::uint32_t o) { return ScriptValue(static_cast<std::int32_t>((color_of(o, name) >> shift) & 0xFFu)); },
        [=](std::uint32_t o, const ScriptValue& v) {
            std::uint32_t& c = color_of(o, name);
            // Only the low eight bits are kept, so a value out of range wraps and cannot spill
            // into the next channel: 300 is stored as 44, and -1 as 255.
            const auto byte = static_cast<std::uint32_t>(int_value(v)) & 0xFFu;
            // Clears the channel's byte, then puts the new one in. Setting green to 44 turns
            // 0xFF336699 into 0xFF332C99.
            c = (c & ~(0xFFu << shift)) | (byte << shift);
        });
}

// ---- CBonus members shared with CScriptedObject --------------------------------------------

std::uint32_t packed_color(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a)
{
    // Alpha is the last parameter but the top byte: 255, 128, 0, 255 gives 0xFFFF8000. Nothing is
    // masked here, so each part must already lie in 0 to 255; a green of 256 would land in the
    // lowest bit of red.
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

} // namespace

ScriptValue scripted_color_get(const char* cls, std::uint32_t o)
{
    // The script gets a handle to the live light colour, not a copy. Changing a channel through it
    // writes m_light_color directly, whereas assigning a whole colour goes through
    // set_mesh_texture.
    return object_value(script_handle(ScriptObjectKind::LightColor, script_object_index(o, cls, "color")));
}

void scripted_color_set(const char* cls, std::uint32_t o, const ScriptValue& v)
{
    const int index = script_object_index(o, cls, "color");
    // The value is itself a handle and may name another object's colour. If it names no colour,
    // the error is reported against D3DCOLOR and not against the class in cls.
    main_objects[index].set_mesh_texture(color_of(v.AsObject(), "color"));
}

ScriptValue scripted_set_color(const char* cls, std::uint32_t o, const ScriptArgs& a)
{
    const int index = script_object_index(o, cls, "setcolor");
    main_objects[index].set_mesh_texture(packed_color(int_arg(a, 0), int_arg(a, 1), int_arg(a, 2), int_arg(a, 3)));
    return ScriptValue();
}

ScriptValue scripted_shademode_get(const char* cls, std::uint32_t o)
{
    const int index = script_object_index(o, cls, "shademode");
    return ScriptValue(static_cast<std::int32_t>(d3d_get_object(main_objects[index].m_object3d).alpha));
}

void scripted_shademode_set(const char* cls, std::uint32_t o, const ScriptValue& v)
{
    // The handle is resolved before the display settings are looked at, so a bad one raises the
    // error even when the write would be dropped.
    const int index = script_object_index(o, cls, "shademode");
    // Without high colour or with alpha blending switched off, the assignment is silently ignored
    // and the script reads back the old value.
    if (g_HiColourMode && g_GfxOptions.alpha_blending != 0)
        d3d_get_object(main_objects[index].m_object3d).alpha = int_value(v);
}

ScriptValue scripted_create_particles(const char* cls, std::uint32_t o, const ScriptArgs& a)
{
    const int index = script_object_index(o, cls, "CreateParticles");
    const std::string name = a.at(0).GetString();
    seam_create_particle_system(d3d_get_object(main_objects[index].m_object3d).position, index, name);
    return ScriptValue();
}

// ---- The registry's public face ------------------------------------------------------------

std::uint32_t script_handle(ScriptObjectKind kind, int index)
{
    // Game data are keyed by kind and index alone, so the address is always null here. The index
    // is not checked when the handle is made; the lookups do that when it is used.
    return registry().handle(Entry{kind, index, nullptr});
}

std::uint32_t script_test_handle(ScriptObjectKind kind, void* address)
{
    return registry().handle(Entry{kind, 0, address});
}

std::uint32_t script_event_handle(int index)
{
    return script_handle(ScriptObjectKind::EventRecord, index);
}

int script_object_index(std::uint32_t handle, const char* class_name, const char* name)
{
    const Entry* e = registry().find(handle);
    // The tests run in this order because the later ones read the entry. A caller that gets an
    // index back may use it on main_objects without a further check.
    if (!e || e->kind != ScriptObjectKind::EventRecord || !is_main_object(e->index))
        invalid_handle(class_name, name);
    return e->index;
}

void reset_script_handles_for_tests()
{
    // Numbering starts again at 1, so a handle kept from before the reset may afterwards name
    // different data.
    registry() = Registry{};
}

// ---- Registration --------------------------------------------------------------------------

void register_script_natives(qs::LinkTable& t)
{
    add_vector_member(t, "x", &D3DVECTOR::x);
    add_vector_member(t, "y", &D3DVECTOR::y);
    add_vector_member(t, "z", &D3DVECTOR::z);
    t.AddMethod("D3DVECTOR", "Set", [](std::uint32_t o, const ScriptArgs& a) {
        const auto v = static_cast<float>(number_arg(a, 0));
        // One argument fills all three components: Set(2) gives (2, 2, 2).
        vector_of(o, "Set") = D3DVECTOR{v, v, v};
        return ScriptValue();
    });
    add_color_member(t, "r", 16);
    add_color_member(t, "g", 8);
    add_color_member(t, "b", 0);
    // The shift by 24 leaves just the top byte, so no mask is needed. The setter ignores the write
    // without looking at the handle, so not even an invalid one raises an error there.
    t.AddMember(
        "D3DCOLOR", "a", [](std::uint32_t o) { return ScriptValue(static_cast<std::int32_t>(color_of(o, "a") >> 24)); },
        [](std::uint32_t, const ScriptValue&) {});

    // CPlayer: every native acts on the player, whatever object it is given.
    t.AddMember(
        "CPlayer", "damage", [](std::uint32_t) { return ScriptValue(seam_get_car_damage(g_player_object)); },
        [](std::uint32_t, const ScriptValue& v) { seam_set_car_damage(g_player_object, int_value(v)); });
    t.AddMember(
        "CPlayer", "turbo", [](std::uint32_t) { return ScriptValue(get_player_turbo()); },
        [](std::uint32_t, const ScriptValue& v) { set_player_turbo(int_value(v)); });
    t.AddMember(
        "CPlayer", "money", [](std::uint32_t) { return ScriptValue(get_player_money()); },
        [](std::uint32_t, const ScriptValue& v) { set_player_money(int_value(v)); });
    t.AddMethod("CPlayer", "MakeInvulnerable", [](std::uint32_t, const ScriptArgs& a) {
        start_invulnerable_bonus(static_cast<float>(number_arg(a, 0)));
        return ScriptValue();
    });
    t.AddMethod("CPlayer", "FreezeRacers", [](std::uint32_t, const ScriptArgs& a) {
        start_freeze_racers_bonus(static_cast<float>(number_arg(a, 0)));
        return ScriptValue();
    });
    // The first argument is the field of view to reach, the second the rate stored for the change.
    t.AddMethod("CPlayer", "ChangeFOV", [](std::uint32_t, const ScriptArgs& a) {
        set_camera_fov_target(static_cast<float>(number_arg(a, 0)));
        g_FovRate = static_cast<float>(number_arg(a, 1));
        return ScriptValue();
    });
    t.AddMethod("CPlayer", "FastForward", [](std::uint32_t, const ScriptArgs& a) {
        start_fast_forward_bonus(static_cast<float>(number_arg(a, 0)), static_cast<float>(number_arg(a, 1)));
        return ScriptValue();
    });

    // CBonus: the bonus-item fields of a main object.
    t.AddMember(
        "CBonus", "scale",
        [](std::uint32_t o) {
            // Since the handle names the 3D object's own scale, a script that sets one component
            // of it resizes the object without calling the setter below.
            return object_value(script_handle(ScriptObjectKind::Scale, script_object_index(o, "CBonus", "scale")));
        },
        [](std::uint32_t o, const ScriptValue& v) {
            const int index = script_object_index(o, "CBonus", "scale");
            // Assignment copies the three components, so the two objects do not share a vector
            // afterwards. Any D3DVECTOR handle will do as the source.
            const D3DVECTOR value = vector_of(v.AsObject(), "scale");
            d3d_get_object(main_objects[index].m_object3d).scale = value;
        });
    // Assigning a whole vector does nothing, but the components of the vector behind the handle
    // can be written and read back; they are kept in the registry's angles map.
    t.AddMember(
        "CBonus", "angle",
        [](std::uint32_t o) {
            return object_value(script_handle(ScriptObjectKind::Angle, script_object_index(o, "CBonus", "angle")));
        },
        [](std::uint32_t, const ScriptValue&) {});
    t.AddMember(
        "CBonus", "anglespeed",
        [](std::uint32_t o) {
            return object_value(
                script_handle(ScriptObjectKind::AngleSpeed, script_object_index(o, "CBonus", "anglespeed")));
        },
        [](std::uint32_t o, const ScriptValue& v) {
            const int index = script_object_index(o, "CBonus", "anglespeed");
            main_objects[index].m_angular_speed = vector_of(v.AsObject(), "anglespeed");
        });
    // The outer lambda may hold the table by reference because it is used only during
    // registration. The inner ones are stored in the table and must copy name and field, which are
    // gone once this function returns.
    const auto float_member = [&t](const char* name, float c_obj_main::*field) {
        t.AddMember(
            "CBonus", name,
            [=](std::uint32_t o) {
                return ScriptValue(static_cast<double>(main_objects[script_object_index(o, "CBonus", name)].*field));
            },
            [=](std::uint32_t o, const ScriptValue& v) {
                main_objects[script_object_index(o, "CBonus", name)].*field = static_cast<float>(number_value(v));
            });
    };
    // The script's names and the field names differ: respawntime is kept in m_inv_mass and
    // effectduration in m_restitution. Code that writes those fields on the same object also
    // changes what the script reads.
    float_member("respawntime", &c_obj_main::m_inv_mass);
    float_member("fadeouttime", &c_obj_main::m_fade_time);
    float_member("effectduration", &c_obj_main::m_restitution);
    t.AddMember(
        "CBonus", "active",
        [](std::uint32_t o) { return ScriptValue(main_objects[script_object_index(o, "CBonus", "active")].m_drawn); },
        [](std::uint32_t o, const ScriptValue& v) {
            // The flag is converted to an integer first, so a script value of 0.5 becomes 0.
            main_objects[script_object_index(o, "CBonus", "active")].m_drawn = int_value(v);
        });
    t.AddMember(
        "CBonus", "color", [](std::uint32_t o) { return scripted_color_get("CBonus", o); },
        [](std::uint32_t o, const ScriptValue& v) { scripted_color_set("CBonus", o, v); });
    t.AddMethod("CBonus", "setcolor",
                [](std::uint32_t o, const ScriptArgs& a) { return scripted_set_color("CBonus", o, a); });
    t.AddMember(
        "CBonus", "shademode", [](std::uint32_t o) { return scripted_shademode_get("CBonus", o); },
        [](std::uint32_t o, const ScriptValue& v) { scripted_shademode_set("CBonus", o, v); });
    t.AddMethod("CBonus", "CreateParticles",
                [](std::uint32_t o, const ScriptArgs& a) { return scripted_create_particles("CBonus", o, a); });

    // Functions.
    t.AddFunction("GetPlayer",
                  [](const ScriptArgs&) { return object_value(script_handle(ScriptObjectKind::Player, 0)); });
    t.AddFunction("GetSin", [](const ScriptArgs& a) {
        const double frequency = number_arg(a, 0);
        const double amplitude = number_arg(a, 1);
        // Frequency counts passes through the sine table per unit of the timer's time. The product
        // is held in 64 bits because time multiplied by the table size can outgrow 32.
        const auto step = static_cast<std::int64_t>(static_cast<double>(g_timer.get_time()) * frequency *
                                                    static_cast<double>(d3d_table_size));
        // The mask wraps the step into the table, which works only while d3d_table_size is a power
        // of two. At time 1.25 and frequency 1 the step is 1.25 table lengths, and the quarter
        // that remains picks the entry. Negative steps wrap to valid entries too.
        const auto at = static_cast<std::size_t>(step & static_cast<std::int64_t>(d3d_table_size - 1));
        return ScriptValue(amplitude * static_cast<double>(sin_table[at]));
    });
    t.AddFunction("PlaySample", [](const ScriptArgs& a) {
        seam_play_static_sample(a.at(0).GetString().c_str());
        return ScriptValue();
    });
    t.AddFunction("PrintText", [](const ScriptArgs& a) {
        const std::int32_t index = int_arg(a, 0);
        g_PendingOverlayText = index;
        // Valid indices run from 0 to one less than the text count: with 100 texts, 99 passes and
        // 100 is fatal.
        if (index < 0 || index >= get_language_text_count())
            fatal_error("%s (%d) Illegal text index found in script!\nIndex:%d, max:%d", __FILE__, __LINE__, index,
                        get_language_text_count());
        return ScriptValue();
    });
    // Scales a rate by the length of the current frame, so that movement does not depend on the
    // frame rate: 90 per second with a frame time of 0.02 gives 1.8 for this frame.
    t.AddFunction("PerSecToPerFrame", [](const ScriptArgs& a) {
        return ScriptValue(number_arg(a, 0) * static_cast<double>(g_timer.get_frame_time()));
    });

    // The calls above make up the first 31 rows, and this one continues with row 32. A native
    // added or moved above shifts the rows that follow.
    register_scripted_object_natives(t);
}

// ---- Loading -------------------------------------------------------------------------------

namespace {

// Hands out the pointer itself and not the module, so that exit_script_engine can empty it.
std::unique_ptr<qs::ScriptModule>& module_slot()
{
    static std::unique_ptr<qs::ScriptModule> m = std::make_unique<qs::ScriptModule>();
    return m;
}

} // namespace

qs::ScriptModule& script_module()
{
    auto& m = module_slot();
    // After the shut-down the slot is empty; a later call makes a new module, so the reference
    // returned here is valid in either case.
    if (!m)
        m = std::make_unique<qs::ScriptModule>();
    return *m;
}

qs::LinkTable& script_link_table()
{
    static qs::LinkTable table;
    return table;
}

void load_script(const char* name)
{
    // A null name becomes an empty string, which has no dot and so takes the early return.
    const std::string file = name ? name : "";
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return;
    if (!plat::file_exists(file))
        fatal_error("Scriptfile not found %s\n", file.c_str());
    // The script's source lies beside it under ".ds"; whether it exists changes nothing.
    (void)plat::file_exists(file.substr(0, dot) + ".ds");
    try {
        // Loading also links the script, so the natives must be in the table by now. A runtime
        // error arrives as one exception, while link errors arrive together in one list.
        script_module().Load(file, script_link_table());
    } catch (const qs::CQSRuntimeError& e) {
        fatal_error("Runtime error RE:%d:%s in (%s::%s)", e.code, e.message.c_str(), e.class_name.c_str(),
                    e.function_name.c_str());
    } catch (const qs::CQSLinkErrors& list) {
        // Each link error is logged before the fatal call, whose message carries only their number
        // and the file name.
        for (const qs::CQSLinkError& e : list.errors)
            LogDebug("Link error message: %s in (%s::%s)", e.message.c_str(), e.class_name.c_str(),
                     e.item_name.c_str());
        fatal_error("There are %d link errors in %s", static_cast<int>(list.errors.size()), file.c_str());
    }
}

void init_script_engine()
{
    register_script_natives(script_link_table());
    load_script("bonus.qso");
}

void exit_script_engine()
{
    // The slot is reset directly because script_module() would create a module if there were none.
    // The table is still full at this point, so natives called from "OnUnLoad" can be found.
    module_slot().reset();
    // Assigning an empty table keeps the same object, so references to it stay valid and a new
    // init_script_engine starts without old rows. The handle registry is left as it is.
    script_link_table() = qs::LinkTable{};
}
