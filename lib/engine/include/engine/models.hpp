#pragma once
// Texture lookup by name and the model table: every named track-object model gets its
// mesh and texture, each loaded once.

inline constexpr int kMaxModels = 1000;
inline constexpr int kModelNameSize = 128;

struct c_model {
    char m_model_name[kModelNameSize] = {};
    int m_mesh = -1; // free while below 0
    int m_texture = -1;
};
extern c_model g_model_table[kMaxModels];

// The first used texture whose name begins, without case, with the name less its last
// four characters (the whole name when shorter); -1 when none.
int find_texture_by_name(const char* name);
// That texture, or a new one: tiled (textured 0), full (full non-zero) or memory only.
int get_texture_by_name(const char* name, int textured, int full, int dimension);
// The model's mesh and texture, loaded on its first use; a model name of 128 characters or
// more, or a full table, is fatal. Returns 1.
int get_mesh_and_texture(const char* model, const char* texture_name, const char* mesh_name, int* mesh, int* texture,
                         int textured, int full, int dimension);
// Test seam: an empty table.
void reset_model_table_for_tests();
