#pragma once
// The start-up check of the stage's files: every mesh and texture that the stage INI's
// object lines and the general and stage 3D animation files name must exist in a resource
// container or on disk; the existing textures are registered for texture detail. Anything
// missing ends the game with the list.

#include <map>
#include <string>

// The missing files found: file name in lower case to the first INI file naming it, in
// ascending order of the name.
struct CAnimationCheck {
    std::map<std::string, std::string> textures;
    std::map<std::string, std::string> meshes;

    void AddMissingTexture(const std::string& file, const std::string& ini);
    void AddMissingMesh(const std::string& file, const std::string& ini);
    // The message: up to ten lines of missing files under their titles (every line goes
    // to the debug log), then a pointer to the log when there were more; "" when none.
    std::string Report() const;
};

// Returns only when nothing is missing.
void init_game_info();
