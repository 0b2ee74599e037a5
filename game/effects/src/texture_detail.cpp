// The texture detail manager; see texture_detail.hpp.
#include "game/effects/texture_detail.hpp"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "dx3d/device.hpp"
#include "dx3d/texture.hpp"
#include "dx3d/texture_format.hpp"
#include "game/cars/stand_in_effects.hpp"
#include "game/effects/light_fade.hpp"
#include "game/race/config_files.hpp"
#include "game/race/game_display.hpp"
#include "game/race/race_setup.hpp"
#include "plat/crt.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

namespace {

// Chooses a size for each texture so that together they fit the texture memory budget. Names
// gather in the manager through AddTexture; CalculateDetailLevels then gives square textures the
// size in their file, has subdivide_texture_memory find sizes for the others in the space left,
// and lets HandOut share them out. GetDetailLevel answers by name, also through the hook installed
// at the end. m_Textures and m_Detail run in parallel by index, so a texture added after a
// calculation has no size until the next one.
std::unique_ptr<CTextureDetailManager> g_TextureDetailManager;

constexpr const char* kPipeline1 = "CACHED_PIPELINE_1";
constexpr const char* kPipeline2 = "CACHED_PIPELINE_2";

// These two names stand for no file: they keep their spelling without an extension, and their size
// is set without reading one.
bool is_pipeline(const std::string& name)
{
    return name == kPipeline1 || name == kPipeline2;
}

// Compares without regard to case and gives the first match, or -1.
int find_name(const std::vector<std::string>& list, const std::string& name)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (plat::stricmp(list[i].c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

std::string texture_detail_key(const char* name)
{
    std::string s(name);
    if (is_pipeline(s))
        return s;
    // The path goes before the extension, so a dot in a folder name is not taken for one:
    // "maps.old/road" becomes "road.TGA", and "road.v2.pcx" becomes "road.v2.TGA".
    if (const std::size_t cut = s.find_last_of("\\/:"); cut != std::string::npos)
        s.erase(0, cut + 1);
    if (const std::size_t dot = s.find_last_of('.'); dot != std::string::npos)
        s.resize(dot);
    return s + ".TGA";
}

TextureDetailInputs texture_detail_inputs_from_game()
{
    TextureDetailInputs in;
    in.textured = g_HiColourMode;
    in.budget = g_GfxOptions.custom_texture_memory;
    in.mipmapping = g_GfxOptions.mipmapping;
    in.bytes_per_texel = d3d_texture_pixel_format().bits / 8;
    in.max_width = d3d_device.description.max_texture_width();
    in.stage = g_RaceInfo.etappe;
    // A stage number outside the list throws here instead of reading past its end.
    const StageRecord& stage = g_RaceInfo.stages.at(static_cast<std::size_t>(g_RaceInfo.etappe));
    in.stage_textures = stage.textures;
    return in;
}

// Finds the largest sizes for multi textures that fit in space. The table holds each size multi
// times in rising order, and a window of multi entries slides up it, so the chosen sizes are at
// most one step apart. With base 64, two textures, 2 bytes per texel, no mipmaps and 60000 bytes,
// {64, 64} costs 16384 and {64, 128} 40960, but {128, 128} needs 65536, so {64, 128} is taken.
bool subdivide_texture_memory(int base, int levels, int space, int multi, bool mipmapping, int bytes_per_texel,
                              std::vector<int>& window)
{
    window.clear();
    // Negative space means the single-size textures alone exceed the budget. The message adds the
    // cost of the other textures at the base size to the shortfall.
    if (space < 0)
        fatal_error("(%s):%d Not enough texture memory, at least %d bytes more required", __FILE__, __LINE__,
                    bytes_per_texel * base * base * multi - space);
    std::vector<int> table;
    table.reserve(static_cast<std::size_t>(levels) * static_cast<std::size_t>(multi));
    for (int l = 0; l < levels; ++l)
        for (int i = 0; i < multi; ++i)
            table.push_back(base << l);
    int chosen = -1;
    // The last start at which a full window still fits in the table. With no multi-size textures
    // it is 0, the cost is 0, and the result is an empty window and true.
    const int top = (levels - 1) * multi;
    for (int i = 0; i <= top; ++i) {
        long long cost = 0;
        for (int j = i; j < i + multi; ++j)
            cost += static_cast<long long>(bytes_per_texel) * table[static_cast<std::size_t>(j)] *
                    table[static_cast<std::size_t>(j)];
        // Each mipmap level has a quarter of the texels of the one before, and 1/4 + 1/16 + ...
        // comes to a third.
        if (mipmapping)
            cost += static_cast<long long>(static_cast<double>(cost) * 0.33333334f);
        write_debug_log("Checking config using %lld with %d\n", cost, space);
        // The cost never falls as the window moves up, so the first one too large ends the search.
        // If that is the very first, even the smallest sizes do not fit.
        if (cost > space) {
            if (i == 0)
                return false;
            break;
        }
        chosen = i;
    }
    window.assign(table.begin() + chosen, table.begin() + chosen + multi);
    return true;
}

// Made on first use. After DeleteInstance the next call starts a new manager with no names.
CTextureDetailManager& CTextureDetailManager::Instance()
{
    if (!g_TextureDetailManager)
        g_TextureDetailManager = std::make_unique<CTextureDetailManager>();
    return *g_TextureDetailManager;
}

bool CTextureDetailManager::HasInstance()
{
    return g_TextureDetailManager != nullptr;
}

void CTextureDetailManager::DeleteInstance()
{
    g_TextureDetailManager.reset();
}

void CTextureDetailManager::AddTexture(const char* name)
{
    // Names are stored as given, but GetDetailLevel searches for the form texture_detail_key
    // makes, so a name must be added in that form to be found.
    if (name == nullptr || find_name(m_Textures, name) >= 0)
        return;
    m_Textures.emplace_back(name);
}

void CTextureDetailManager::CalculateDetailLevels()
{
    CalculateDetailLevels(texture_detail_inputs_from_game());
}

void CTextureDetailManager::CalculateDetailLevels(const TextureDetailInputs& in)
{
    // Stored before the early return, so GetDetailLevel answers -1 for every name while textures
    // are off.
    m_Textured = in.textured;
    if (!in.textured)
        return;
    // The stage's road textures in the engine's order: first, second, fourth, third.
    for (const int i : {0, 1, 3, 2})
        AddTexture(texture_detail_key(in.stage_textures[static_cast<std::size_t>(i)].c_str()).c_str());

    write_debug_log("Creating the texture detail list already reserving space for single size textures\n");
    // -1 marks a texture as undecided. Sizes from an earlier calculation are dropped, while the
    // names stay.
    m_Detail.assign(m_Textures.size(), -1);
    for (std::size_t i = 0; i < m_Textures.size(); ++i) {
        const std::string& name = m_Textures[i];
        if (is_pipeline(name)) {
            m_Detail[i] = 256;
            continue;
        }
        int width = 0, height = 0;
        if (!read_tga_size(name.c_str(), &width, &height))
            fatal_error("(%s):%d The size of texture %s cannot be read from its file", __FILE__, __LINE__,
                        name.c_str());
        // A texture that is not square stays at -1 and so counts as one of the multi-size
        // textures.
        if (width != height)
            continue;
        // A maximum of 0 turns this check off; the level count below then stays at one, the base
        // size.
        if (in.max_width != 0 && width > in.max_width)
            fatal_error("(%s):%d The texture %s violates the maximum texture width of %d with its %d*%d dimensions",
                        __FILE__, __LINE__, name.c_str(), in.max_width, width, height);
        write_debug_log("Added single size texture %s with dimension of %d*%d\n", name.c_str(), width, width);
        m_Detail[i] = width;
    }

    write_debug_log("Calculating the bytes used by single size textures\n");
    long long single = 0;
    for (std::size_t i = 0; i < m_Textures.size(); ++i)
        if (m_Detail[i] != -1) {
            write_debug_log("Single size texture %s\n", m_Textures[i].c_str());
            // Widened before multiplying, so large sums do not overflow an int.
            single += static_cast<long long>(in.bytes_per_texel) * m_Detail[i] * m_Detail[i];
        }
    const long long left = static_cast<long long>(in.budget) - single;
    write_debug_log("Total bytes used: %lld\n", single);
    write_debug_log("Space left for the other textures with several details: %lld\n", left);

    write_debug_log("Now get the total of multisize textures, this are all non-reserved entries\n");
    int multi = 0;
    for (std::size_t i = 0; i < m_Textures.size(); ++i)
        if (m_Detail[i] == -1) {
            write_debug_log("Multisize texture: %s\n", m_Textures[i].c_str());
            ++multi;
        }
    write_debug_log("Found %d multi-size textures\n", multi);

    write_debug_log("Loading the priority list\n");
    LoadPriorityList(in.stage);

    // Counts the sizes from the base up by doubling. With a base of 64 and a maximum of 256 the
    // loop runs for 64 and 128, giving three levels: 64, 128 and 256.
    int levels = 1;
    for (int size = kBaseSize; size < in.max_width; size *= 2) {
        write_debug_log("Tested texture dimension %d to max %d\n", size, in.max_width);
        ++levels;
    }
    write_debug_log("Found a total of %d supported texture detail levels (%d)\n", levels, in.max_width);

    // A budget far below the single-size textures still reads as "not enough".
    const int space = left < INT_MIN ? INT_MIN : left > INT_MAX ? INT_MAX : static_cast<int>(left);
    std::vector<int> window;
    if (!subdivide_texture_memory(kBaseSize, levels, space, multi, in.mipmapping, in.bytes_per_texel, window))
        fatal_error("%s[%d]: Error subdividing texture memory, not enough texture memory available", __FILE__,
                    __LINE__);
    HandOut(window);
}

void CTextureDetailManager::LoadPriorityList(int stage)
{
    // Cleared before anything is read, so a stage without a list file leaves no names from the
    // last stage, and sizes then go out in the order of m_Textures.
    m_Priority.clear();
    select_config_file(kSystemSettings);
    char file[32] = {};
    read_ini_string_setting("3D Anims", std::to_string(stage).c_str(), file, sizeof file);
    if (file[0] == '\0')
        return;
    set_ini_filename(file);
    const int count = read_ini_value_setting("PRIORITY LIST", "COUNT");
    for (int i = 0; i < count; ++i) {
        char name[32] = {};
        read_ini_string_setting("PRIORITY LIST", std::to_string(i).c_str(), name, sizeof name);
        std::string entry(name);
        // The list names textures without an extension, while the names in m_Textures carry one.
        if (!is_pipeline(entry))
            entry += ".TGA";
        write_debug_log("Texture %s added to the priority list\n", entry.c_str());
        m_Priority.push_back(entry);
    }
}

void CTextureDetailManager::HandOut(const std::vector<int>& window)
{
    // Shared by both loops, so each size goes out once. The window rises, so whoever is served
    // later gets an equal or larger size: from {64, 128, 128} a single priority texture takes 64
    // and the other two 128.
    std::size_t next = 0;
    // The priority names take the smallest sizes; only a texture still undecided takes
    // one, and none past the window's end.
    for (const std::string& name : m_Priority) {
        const int i = find_name(m_Textures, name);
        if (i < 0)
            continue;
        // This also covers a name listed twice: at the second mention it already has its size and
        // uses up no other.
        if (m_Detail[static_cast<std::size_t>(i)] != -1 || next >= window.size()) {
            write_debug_log("Priority texture %s keeps its size\n", name.c_str());
            continue;
        }
        m_Detail[static_cast<std::size_t>(i)] = window[next++];
    }
    // The window has one size for each undecided texture, so none is left at -1 after this loop.
    for (std::size_t i = 0; i < m_Textures.size() && next < window.size(); ++i)
        if (m_Detail[i] == -1) {
            m_Detail[i] = window[next++];
            write_debug_log("Assigning %d\n", m_Detail[i]);
        }
    long long total = 0;
    for (std::size_t i = 0; i < m_Textures.size(); ++i) {
        // This sum only goes to the log; the sizes are already settled.
        const long long bytes = 2LL * m_Detail[i] * m_Detail[i];
        write_debug_log("Texture %s used %d*%d with bytes: %lld\n", m_Textures[i].c_str(), m_Detail[i], m_Detail[i],
                        bytes);
        total += bytes;
    }
    write_debug_log("Total bytes: %lld\n", total);
}

int CTextureDetailManager::GetDetailLevel(const char* name) const
{
    if (!m_Textured || name == nullptr)
        return -1;
    const int i = find_name(m_Textures, texture_detail_key(name));
    // The second test catches names added since the last calculation, for which m_Detail has no
    // entry yet.
    if (i < 0 || static_cast<std::size_t>(i) >= m_Detail.size())
        return -1;
    return m_Detail[static_cast<std::size_t>(i)];
}

void install_texture_detail_hooks()
{
    // The manager is looked up at each call, not held, so the hook still works after
    // DeleteInstance; it then meets a new, empty manager and gets -1.
    set_texture_detail_level_hook(
        [](const char* name) { return CTextureDetailManager::Instance().GetDetailLevel(name); });
    set_fade_object_lights_hook(fade_object_lights);
}
