/*
 * Loads 3D animations from INI files into g_AnimSys, where each animation is a name with a list of
 * frames, each an object and a texture. load_anim_config sets the system up before the loaders add
 * to it, and release_anim_config shuts it down. A load runs from a key in the system settings to a
 * file name, from there to the animation names in that file's CONFIG section, and then to the
 * frames under each name. Bad entries are reported to the assert handler and mostly skipped, while
 * a missing file name is fatal.
 */
#include "game/cars/anim_main.hpp"

#include <strings.h>

#include <vector>

#include "game/cars/car_objects.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/cars/stand_ins.hpp"
#include "game/race/anim_system.hpp"
#include "game/race/config_files.hpp"
#include "game/race/race_setup.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"

namespace {

constexpr const char* kSource = "anim_main.cpp";
constexpr std::size_t kFrameArgs = 2;

void check(bool condition, const char* text, int line, const std::string& message)
{
    // When the handler returns, the caller goes on, so callers that cannot use the bad value test
    // it again themselves. The message is built before the call, even when the condition holds.
    if (!condition)
        GetAssertHandler()(text, kSource, line, message);
}

std::vector<std::string> tokens_of(const std::string& text)
{
    std::vector<std::string> tokens;
    CString::Tokenize(text, ",;", tokens);
    return tokens;
}

void check_header(const std::string& file, const std::string& header)
{
    check(header.length() > 0, "( a_Header.length() > 0 )", __LINE__,
          FormatString("%s (%d) Trying to find empty header in INI %s!", kSource, __LINE__, file.c_str()));
}

} // namespace

void load_anim_config()
{
    g_AnimSys.init(500, 100, 1000, 500);
}

void release_anim_config()
{
    g_AnimSys.exit();
}

void load_general_animations()
{
    load_3d_anims("general", "General Animations");
    load_racer_car_animations();
    // The key is the etappe number as text: etappe 3 looks up the key "3" in the "3D Anims"
    // section.
    load_3d_anims(std::to_string(g_RaceInfo.etappe), "Etappe Animations");
}

void load_3d_anims(const std::string& key, const std::string& description)
{
    // The empty default makes a missing key arrive as an empty name, which the test below turns
    // into a fatal error.
    CQuorSettings name(key, "3D Anims", "", config_files().GetFileName(kSystemSettings));
    const std::string file = name.GetString().substr(0, 63);
    if (file.empty())
        fatal_error("%s (%d) Couldn't find filename for 3D-animations!\nSearching key:%s", kSource, __LINE__,
                    key.c_str());
    // Registration must come first: load_animation_file gets only the description and asks
    // config_files() for the file name stored under it.
    config_files().Register(file, description);
    load_animation_file(description);
}

void load_animation_file(const std::string& description)
{
    const std::string file = config_files().GetFileName(description);
    CQuorSettings count("COUNT", "CONFIG", 0, file);
    // Names are numbered from 0, so a COUNT of 3 reads the keys 0, 1 and 2. A missing COUNT gives
    // 0 and loads nothing.
    const int n = count.GetInt();
    for (int i = 0; i < n; ++i) {
        CQuorSettings name(std::to_string(i), "CONFIG", "", file);
        const std::string anim = name.GetString();
        check(anim.length() > 0, "( animName.length() > 0 )", __LINE__,
              FormatString("%s (%d) Couldn't find animation name for animation %d in INI %s!", kSource, __LINE__, i,
                           file.c_str()));
        if (anim.empty())
            continue;
        load_animation(file, anim);
    }
}

void load_animation(const std::string& file, const std::string& header)
{
    check_header(file, header);
    CQuorSettings count("COUNT", header, 0, file);
    const int n = count.GetInt();
    // An animation with no frames, or with no COUNT at all, is left out without a report.
    if (n == 0)
        return;
    // A negative count never reaches add_anim; it becomes -1 and is reported like an animation
    // that could not be added.
    const int index = n < 1 ? -1 : g_AnimSys.add_anim(header.c_str(), n);
    check(0 <= index, "( 0 <= animIndex )", __LINE__, FormatString("Couldn't add animation %s.", header.c_str()));
    if (index < 0)
        return;
    for (int f = 0; f < n; ++f) {
        // The default holds two tokens, so a missing frame line passes the argument check and
        // still gives the animation a frame.
        CQuorSettings line(std::to_string(f), header, "dummy.d3d,s_sfx.pcx", file);
        const std::vector<std::string> t = tokens_of(line.GetString());
        check(t.size() == kFrameArgs, "( tokens.Count() == INI_NR_ARGS_ANIM_FRAME )", __LINE__,
              FormatString("%s (%d) Illegal number of arguments!\nFile: %s, animation: %s, frame: %d", kSource,
                           __LINE__, file.c_str(), header.c_str(), f));
        // Only too few tokens drop the frame, because t[1] would not exist. A line with three is
        // reported above, but its first two are still used.
        if (t.size() < kFrameArgs)
            continue;
        write_debug_log("File: %s, Animation: %s, Adding frame %d with object %s, texture: %s\n", file.c_str(),
                        header.c_str(), f, t[0].c_str(), t[1].c_str());
        g_AnimSys.add_frame(index, t[0].substr(0, 63).c_str(), t[1].substr(0, 63).c_str(),
                            seam_texture_detail_level(t[1]));
    }
}

// Here each numbered line is an animation of its own with a single frame:
// "crate,crate.d3d,crate.pcx" adds the animation "crate" with that object and texture. This is why
// a line needs one token more than a frame line in load_animation.
void load_object_animation_set(const std::string& file, const std::string& header)
{
    check_header(file, header);
    CQuorSettings count("COUNT", header, 0, file);
    const int n = count.GetInt();
    for (int i = 0; i < n; ++i) {
        CQuorSettings line(std::to_string(i), header, "", file);
        const std::vector<std::string> t = tokens_of(line.GetString());
        // Gaps in the numbering are allowed: a missing line reads as empty and is passed over
        // without a report.
        if (t.empty() || t[0].empty())
            continue;
        const int index = g_AnimSys.add_anim(t[0].c_str(), 1);
        check(0 <= index, "( 0 <= animIndex )", __LINE__,
              FormatString("Couldn't add animation %d for %s.", i, header.c_str()));
        check(t.size() == kFrameArgs + 1, "( tokens.Count() == INI_NR_ARGS_ANIM_FRAME+1 )", __LINE__,
              FormatString("%s (%d) Illegal number of arguments!\nFile: %s, animation: %s, frame: %d", kSource,
                           __LINE__, file.c_str(), header.c_str(), i));
        if (index < 0 || t.size() < kFrameArgs + 1)
            continue;
        write_debug_log("File: %s, Animation: %s, Adding frame %d with object %s, texture: %s\n", file.c_str(),
                        header.c_str(), i, t[1].c_str(), t[2].c_str());
        g_AnimSys.add_frame(index, t[1].substr(0, 63).c_str(), t[2].substr(0, 63).c_str(),
                            seam_texture_detail_level(t[2]));
    }
}

int seam_find_anim_name_index(const std::string& name)
{
    for (const auto& [n, a] : car_seam_values().animations)
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return a;
    // The index is looked up only when the system is set up and knows the name; otherwise the
    // answer is -1.
    return g_AnimSys.initialised() != 0 && g_AnimSys.has_anim(name.c_str())
               ? g_AnimSys.find_anim_name_index(name.c_str())
               : -1;
}
