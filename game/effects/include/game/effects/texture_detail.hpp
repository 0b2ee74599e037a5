#pragma once
// The texture detail manager: before a race's textures load it decides the size each is
// loaded at so that all fit in the texture memory the game may use. Square pictures (and
// the two cached pipelines, 256) load at their own size; the others hold several detail
// levels and share what is left, the stage's priority list taking the smallest sizes. In
// the palette modes every answer is -1 (load as stored).
#include <array>
#include <string>
#include <vector>

// What the calculation reads of the game; texture_detail_inputs_from_game gathers them.
struct TextureDetailInputs {
    bool textured = true;                      // the 16-bit modes
    int budget = 0;                            // bytes of texture memory
    bool mipmapping = false;                   // mipmaps add a third
    int bytes_per_texel = 2;                   // of the texture pixel format
    int max_width = 0;                         // the device's largest texture side (0: no limit)
    std::array<std::string, 4> stage_textures; // the stage record's four, in its order
    int stage = 0;                             // the key of RACER.INI [3D Anims]
};
TextureDetailInputs texture_detail_inputs_from_game();

class CTextureDetailManager {
public:
    static constexpr int kBaseSize = 32;

    // Made on first use.
    static CTextureDetailManager& Instance();
    static bool HasInstance();
    // Frees everything; nothing when there is no instance.
    static void DeleteInstance();

    // Adds a name unless it is null or already listed (any case).
    void AddTexture(const char* name);
    // Decides every texture's size (nothing in the palette modes); fatal when they cannot
    // fit. Once per race.
    void CalculateDetailLevels();
    void CalculateDetailLevels(const TextureDetailInputs& in);
    // The size for the texture the name refers to (folder and extension do not count),
    // or -1: not listed, not decided, or a palette mode.
    int GetDetailLevel(const char* name) const;

    const std::vector<std::string>& Textures() const { return m_Textures; }
    const std::vector<std::string>& PriorityList() const { return m_Priority; }

private:
    void LoadPriorityList(int stage);
    void HandOut(const std::vector<int>& window);

    bool m_Textured = true;
    std::vector<std::string> m_Textures;
    std::vector<int> m_Detail;
    std::vector<std::string> m_Priority;
};

// The name a texture is listed under: the cached pipelines as they are, any other name
// its file name without folder and extension, with ".TGA".
std::string texture_detail_key(const char* name);

// The window of `multi` sizes the texture memory holds: the table of `levels` sizes from
// `base` up (each `multi` times, ascending) is searched with a window of `multi`
// consecutive entries moving up one entry at a time while its cost (bytes per texel times
// the squares, a third more with mipmaps) fits in `space`. False when not even the first
// window fits; fatal when `space` is below 0.
bool subdivide_texture_memory(int base, int levels, int space, int multi, bool mipmapping, int bytes_per_texel,
                              std::vector<int>& window);

// Installs the manager's GetDetailLevel as the cars' texture-detail hook (the loaders
// below the effects ask it there) and fade_object_lights as their light-fade hook (the
// fallen car parts); init_game calls it.
void install_texture_detail_hooks();
