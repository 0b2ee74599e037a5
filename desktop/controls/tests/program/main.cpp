// The glyph buttons' gallery program:
//   quorbuttons_gallery --grab F   shows the gallery in its states and writes what it
//                                  shows to the PNG F
#include <cstring>

#include "support/gallery.hpp"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--grab") != 0)
        return 1;
    dsk::Application().SetTitle("Knoppen");
    controls_test::Gallery g = controls_test::BuildGallery(&dsk::Application());
    controls_test::PoseGallery(g);
    return g.form->Grab().SavePng(argv[2]) ? 0 : 2;
}
