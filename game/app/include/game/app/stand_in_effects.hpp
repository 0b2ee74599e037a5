#pragma once
// Three calls of the program into the graphic effects that still go through these thin
// functions: the texture detail manager's instance and deletion and the debug lines' draw.

void seam_texture_detail_manager_instance();
void seam_delete_texture_detail_manager();

void seam_draw_debug_lines();
