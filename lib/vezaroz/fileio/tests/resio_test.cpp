// The shared library resio as the menu program sees it: eight C functions, nothing else.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "respack/respack.hpp"
#include "testsupport/testsupport.hpp"
#include "vezaroz/fileio.hpp"

namespace {

// The names of the functions that the library exports (nm -D --defined-only).
std::set<std::string> exported_functions(const std::string& library)
{
    std::set<std::string> names;
    const std::string cmd = "nm -D --defined-only '" + library + "'";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << cmd;
        return names;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string address, type, name;
        if (!(in >> address >> type >> name))
            continue;
        // T/t text, W/w weak, i indirect functions; data and version nodes are not functions.
        if (type == "T" || type == "t" || type == "W" || type == "w" || type == "i")
            names.insert(name);
    }
    EXPECT_EQ(pclose(p), 0) << cmd;
    return names;
}

} // namespace

TEST(Resio, ExportsExactlyTheEightFunctionsOfTheMenu)
{
    const std::string library = RESIO_LIBRARY_FILE;
    EXPECT_NE(library.find("/product/Menu/"), std::string::npos) << library;
    const std::set<std::string> expected = {"xvga_init_fileio", "xvga_exit_fileio",   "xvga_file_exist",
                                            "xvga_src_fopen",   "xvga_src_fclose",    "xvga_src_fseek",
                                            "xvga_src_fread",   "xvga_src_filelength"};
    EXPECT_EQ(exported_functions(library), expected);
}

// The menu's way of reading: register with both names, check the item, take its length,
// read it as one element, and seek to the end and back for the size.
TEST(Resio, MenuStyleStreamThroughTheSharedLibrary)
{
    testsupport::ScratchDir dir;
    const std::vector<std::uint8_t> picture(5000, 0x42);
    respack::write_container("menu", respack::pack({{"title.tga", picture}, {"click.wav", {1, 2, 3}}}));
    xvga_exit_fileio();
    ASSERT_TRUE(xvga_init_fileio("menu.ind", "menu.img"));
    ASSERT_EQ(xvga_file_exist("Title.TGA"), 1);
    XvgaHandle h = xvga_src_fopen("Title.TGA");
    ASSERT_NE(h, nullptr);
    const int size = xvga_src_filelength(h);
    ASSERT_EQ(size, 5000);
    EXPECT_EQ(xvga_src_fseek(h, 0, 2), 10); // RES_END_OF_ITEM, which the menu accepts
    EXPECT_EQ(xvga_src_fseek(h, 0, 0), 0);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    EXPECT_EQ(xvga_src_fread(h, out.data(), size, 1), 0);
    EXPECT_EQ(out, picture);
    xvga_src_fclose(h);
    EXPECT_EQ(xvga_src_fread(h, out.data(), 1, 1), 9);        // RES_IMG_NOT_OPENED
    EXPECT_EQ(xvga_src_fread(nullptr, out.data(), 1, 1), 16); // RES_FILE_NOT_FOUND
    xvga_exit_fileio();
    EXPECT_EQ(xvga_file_exist("title.tga"), 0);
}

// resio in a product folder of its own (Menu/libresio.so there): its Windows names lie
// under that folder, as the game's and the launcher's do, and never reach a container
// elsewhere on the machine.
TEST(Resio, WindowsNamesLieUnderTheProductFolderOfTheLibrary)
{
    namespace fs = std::filesystem;
    testsupport::ScratchDir dir;
    const fs::path product = fs::canonical(dir.path()) / "product";
    const fs::path outside = fs::canonical(dir.path()) / "outside";
    fs::create_directories(product / "Menu");
    fs::create_directories(outside);
    fs::copy_file(RESIO_LIBRARY_FILE, product / "Menu" / "libresio.so");
    respack::write_container(product / "Menu" / "MENU", respack::pack({{"title.tga", {1, 2, 3}}}));
    respack::write_container(outside / "menu", respack::pack({{"title.tga", {1, 2, 3}}}));

    void* lib = ::dlopen((product / "Menu" / "libresio.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    using Init = bool (*)(const char*, const char*);
    using Exit = void (*)();
    const auto init = reinterpret_cast<Init>(::dlsym(lib, "xvga_init_fileio"));
    const auto exit = reinterpret_cast<Exit>(::dlsym(lib, "xvga_exit_fileio"));
    ASSERT_TRUE(init && exit);

    std::string outsideName = outside.string() + "/menu.img";
    for (char& c : outsideName)
        if (c == '/')
            c = '\\';
    testsupport::enter_folder(product / "Menu");
    struct Case {
        std::string name;
        bool opens;
    } cases[] = {
        {"\\Menu\\menu.img", true},
        {"C:\\MENU\\Menu.IMG", true},
        {"..\\..\\..\\..\\..\\..\\menu\\menu.img", true}, // ".." stops at the product folder
        {"menu.img", true},
        {outsideName, false},                                           // "\...\outside\menu.img"
        {"C:\\..\\..\\..\\..\\..\\..\\..\\.." + outsideName, false},    // climbing out of the drive
        {"..\\..\\outside\\menu.img", false},                           // the folder beside the product
        {"/" + outside.relative_path().string() + "\\menu.img", false}, // a backslash: a Windows name
    };
    for (const Case& c : cases) {
        exit();
        EXPECT_EQ(init(c.name.c_str(), c.name.c_str()), c.opens) << c.name;
    }
    // A POSIX path, as the menu's own start-up would give it, is taken as it is.
    exit();
    EXPECT_TRUE(init("", (outside / "menu.img").c_str()));
    exit();
    testsupport::enter_folder(dir.path());
    ::dlclose(lib);
}
