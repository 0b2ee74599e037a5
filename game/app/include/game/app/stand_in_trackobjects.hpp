#pragma once
// Stand-in for the connected car parts' types: what the program calls of them until they
// are built. The code that builds them replaces this file and stand_in_trackobjects.cpp.

void seam_free_connected_object_types();
