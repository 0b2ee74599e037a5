// ruzi_pack OUTPUT INPUT...: packs a folder, or a list of files, into a resource image
// container OUTPUT.IMG, OUTPUT.IND and OUTPUT.CHK (an extension of OUTPUT is replaced).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "respack/respack.hpp"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT FOLDER\n"
                     "       %s OUTPUT FILE...\n"
                     "Packs the files of FOLDER (by name), or the files given (in that order), into\n"
                     "OUTPUT.IMG, OUTPUT.IND and OUTPUT.CHK. Item names are the file names, at most 20\n"
                     "characters.\n",
                     argv[0], argv[0]);
        return 2;
    }
    try {
        std::vector<respack::Item> items;
        if (argc == 3 && std::filesystem::is_directory(argv[2])) {
            items = respack::items_from_folder(argv[2]);
        } else {
            std::vector<std::filesystem::path> files(argv + 2, argv + argc);
            items = respack::items_from_files(files);
        }
        respack::write_container(argv[1], respack::pack(items));
        std::printf("%zu items packed into %s\n", items.size(), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ruzi_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
