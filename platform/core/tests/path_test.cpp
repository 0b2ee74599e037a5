#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plat/path.hpp"
#include "testsupport/testsupport.hpp"

namespace fs = std::filesystem;
using testsupport::ScratchDir;

namespace {

struct DriveRootGuard {
    ~DriveRootGuard() { plat::set_drive_root("/"); }
};

void touch(const fs::path& p)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

} // namespace

TEST(PathResolver, MatchesExistingComponentsWithoutCase)
{
    ScratchDir dir;
    touch(dir.path() / "Ini" / "RACER.INI");
    touch(dir.path() / "Res" / "Sub" / "pic.Tga");
    // Two spellings of one name: the one spelt as asked wins, else the first in byte order.
    touch(dir.path() / "Two" / "Pic.tga");
    touch(dir.path() / "Two" / "pic.tga");
    DriveRootGuard guard;
    plat::set_drive_root(dir.path().string());

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Ini\\RACER.INI", "Ini/RACER.INI"},
        {"ini\\racer.ini", "Ini/RACER.INI"},
        {"INI/Racer.Ini", "Ini/RACER.INI"},
        {".\\ini\\.\\racer.ini", "Ini/RACER.INI"},
        {"res\\SUB\\..\\sub\\PIC.TGA", "Res/Sub/pic.Tga"},
        {"ini\\new file.txt", "Ini/new file.txt"}, // missing component keeps its spelling
        {"NoSuchDir\\X.ini", "NoSuchDir/X.ini"},
        {"C:\\INI\\racer.ini", dir.path().string() + "/Ini/RACER.INI"},    // drive letter: drive root
        {"\\res\\sub\\pic.tga", dir.path().string() + "/Res/Sub/pic.Tga"}, // root-relative name
        {"d:ini\\RACER.INI", dir.path().string() + "/Ini/RACER.INI"},
        {"Two\\pic.tga", "Two/pic.tga"},
        {"two\\pic.tga", "Two/pic.tga"},
        {"Two\\PIC.TGA", "Two/Pic.tga"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::resolve_path(c.name), c.expected) << c.name;
}

TEST(PathResolver, TwoSpellingsOneFileAndNewFiles)
{
    ScratchDir dir;
    touch(dir.path() / "Data" / "Game.ini");
    EXPECT_EQ(plat::full_path("data\\GAME.INI"), plat::full_path("DATA/game.ini"));
    EXPECT_EQ(plat::full_path("data\\GAME.INI"), (dir.path() / "Data" / "Game.ini").string());

    // A new file is created with the spelling given, inside the existing folder.
    std::FILE* f = plat::open_file("DATA\\New.TXT", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(dir.path() / "Data" / "New.TXT"));
    EXPECT_TRUE(plat::file_exists("data/new.txt"));
    EXPECT_TRUE(plat::dir_exists("dAtA"));
    EXPECT_FALSE(plat::file_exists("data"));
    EXPECT_EQ(plat::file_size("DATA\\game.INI"), 1);
    EXPECT_EQ(plat::file_size("missing"), -1);
}

TEST(PathResolver, RealAbsolutePathsAndFullPathOfMissingFiles)
{
    ScratchDir dir;
    DriveRootGuard guard;
    plat::set_drive_root((dir.path() / "root").string());
    // A POSIX absolute path whose first component exists is taken as it is.
    touch(dir.path() / "abs.txt");
    EXPECT_EQ(plat::resolve_path((dir.path() / "ABS.TXT").string()), (dir.path() / "abs.txt").string());
    // full_path folds "." and ".." and works for names that do not exist.
    EXPECT_EQ(plat::full_path("a\\b\\..\\c.txt"), (dir.path() / "a" / "c.txt").string());
    EXPECT_EQ(plat::full_path("..\\x"), (dir.path().parent_path() / "x").string());
}

// Names from data stay under the drive root whatever they hold; only a POSIX path (a
// leading '/' and no backslash) reaches the rest of the machine.
TEST(PathResolver, WindowsNamesNeverLeaveTheDriveRoot)
{
    ScratchDir dir;
    const fs::path root = fs::canonical(dir.path()) / "product";
    touch(root / "Game" / "Ini" / "GAME.INI");
    DriveRootGuard guard;
    plat::set_drive_root(root.string());
    testsupport::enter_folder(root / "Game");
    const std::string r = root.string();

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"\\etc\\passwd", r + "/etc/passwd"},
        {"\\tmp\\x", r + "/tmp/x"},
        {"C:\\..\\..\\etc\\passwd", r + "/etc/passwd"},
        {"..\\..\\x", r + "/x"},
        {"..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", r + "/etc/passwd"},
        {"..\\game\\ini\\game.ini", r + "/Game/Ini/GAME.INI"}, // a climb that stays inside
        {"\\Game\\..\\..\\..\\etc", r + "/etc"},
        {"/etc\\passwd", r + "/etc/passwd"}, // a backslash makes it a Windows name
        {"c:/tmp/x", r + "/tmp/x"},
        {"\\\\server\\share\\x", r + "/server/share/x"},
        {"ini\\game.ini", "Ini/GAME.INI"}, // relative names stay relative
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::resolve_path(c.name), c.expected) << c.name;
        EXPECT_EQ(plat::full_path(c.name).rfind(r + "/", 0), 0u) << c.name;
    }

    // A POSIX path from the command line or the environment is taken as it is.
    EXPECT_EQ(plat::resolve_path("/etc/passwd"), "/etc/passwd");
    EXPECT_EQ(plat::resolve_path("/tmp/../etc/passwd"), "/etc/passwd");
    EXPECT_EQ(plat::resolve_path((root / "GAME" / "ini" / "game.ini").string()),
              (root / "Game" / "Ini" / "GAME.INI").string());
    EXPECT_TRUE(plat::file_exists((root / "Game" / "Ini" / "GAME.INI").string()));
}

// Names from data: a slash-led name is a Windows name as well, and a name joined with a
// program's real folder stays below the drive root whatever it holds.
TEST(PathResolver, NamesFromDataNeverLeaveTheDriveRoot)
{
    ScratchDir dir;
    const fs::path root = fs::canonical(dir.path()) / "product";
    touch(root / "Game" / "Ini" / "GAME.INI");
    touch(root / "Menu" / "Help" / "Menu.chm");
    DriveRootGuard guard;
    plat::set_drive_root(root.string());
    testsupport::enter_folder(root / "Menu");
    const std::string r = root.string();
    const std::string menu = (root / "Menu").string();

    struct Case {
        const char* name;
        std::string resolved; // resolve_data_path, from the Menu folder
        std::string joined;   // join_data_path with the Menu folder
    } cases[] = {
        {"/etc/passwd", r + "/etc/passwd", r + "/etc/passwd"},
        {"/tmp/../../etc/passwd", r + "/etc/passwd", r + "/etc/passwd"},
        {"\\tmp\\x", r + "/tmp/x", r + "/tmp/x"},
        {"C:\\tmp\\x", r + "/tmp/x", r + "/tmp/x"},
        {"..\\..\\..\\..\\..\\..\\..\\tmp\\x", r + "/tmp/x", r + "/tmp/x"},
        {"../../../../../../../tmp/x", r + "/tmp/x", r + "/tmp/x"},
        {"..\\game\\ini\\game.ini", r + "/Game/Ini/GAME.INI", r + "/Game/Ini/GAME.INI"},
        {"help\\menu.CHM", "Help/Menu.chm", menu + "/Help/Menu.chm"},
        {"help/menu.chm", "Help/Menu.chm", menu + "/Help/Menu.chm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::resolve_data_path(c.name), c.resolved) << c.name;
        EXPECT_EQ(plat::join_data_path(menu, c.name), c.joined) << c.name;
        EXPECT_EQ(plat::full_data_path(c.name).rfind(r + "/", 0), 0u) << c.name;
    }
    // The folder's own trailing separator changes nothing.
    EXPECT_EQ(plat::join_data_path(menu + "/", "Help\\Menu.chm"), menu + "/Help/Menu.chm");

    // A folder outside the drive root: ".." stops at the folder itself.
    const fs::path other = fs::canonical(dir.path()) / "other";
    fs::create_directories(other);
    EXPECT_EQ(plat::join_data_path(other.string(), "..\\..\\x"), other.string() + "/x");
}

TEST(PathResolver, ProductFolderOfAProgramOrLibrary)
{
    ScratchDir dir;
    const fs::path product = fs::canonical(dir.path());
    touch(product / "zorer");
    touch(product / "Game" / "ruzi");
    fs::create_directory_symlink(product / "Game", product / "GameLink");
    EXPECT_EQ(plat::product_folder_of((product / "zorer").string(), 0), product.string());
    EXPECT_EQ(plat::product_folder_of((product / "Game" / "ruzi").string(), 1), product.string());
    EXPECT_EQ(plat::product_folder_of((product / "Game" / "ruzi").string(), 0), (product / "Game").string());
    EXPECT_EQ(plat::product_folder_of((product / "GameLink" / "ruzi").string(), 1), product.string());
    EXPECT_EQ(plat::product_folder_of("Game/ruzi", 1), product.string());
    EXPECT_EQ(plat::product_folder_of((product / "Game" / "ruzi").string(), 9), "/");
    EXPECT_EQ(plat::product_folder_of("missing", 0), "");
    EXPECT_EQ(plat::product_folder_of(plat::program_file(), 0), fs::canonical("/proc/self/exe").parent_path().string());
}

// The status comes with the name the resolver gives, of what it stands for: a file as
// spelt or in another case, the target of a symbolic link, nothing for a missing file or a
// link to one.
TEST(PathResolver, StatusOfWhatTheResolvedNameStandsFor)
{
    ScratchDir dir;
    touch(dir.path() / "Ini" / "Game.ini");
    std::ofstream(dir.path() / "Ini" / "Long.ini") << "longer text";
    fs::create_symlink("Long.ini", dir.path() / "Ini" / "link.ini");
    fs::create_symlink("gone.ini", dir.path() / "Ini" / "dangling.ini");
    const struct {
        const char* name;
        const char* resolved;
        bool there;
        long long size;
    } cases[] = {
        {"Ini/Game.ini", "Ini/Game.ini", true, 1},
        {"INI\\GAME.INI", "Ini/Game.ini", true, 1},
        {"Ini/link.ini", "Ini/link.ini", true, 11},
        {"ini\\LINK.ini", "Ini/link.ini", true, 11},
        {"Ini/dangling.ini", "Ini/dangling.ini", false, 0},
        {"Ini/missing.ini", "Ini/missing.ini", false, 0},
        {"Ini", "Ini", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string resolved;
        struct stat st {};
        EXPECT_EQ(plat::resolve_path_status(c.name, resolved, st), c.there);
        EXPECT_EQ(resolved, plat::resolve_path(c.name));
        EXPECT_EQ(resolved, c.resolved);
        if (c.there && c.size >= 0) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_size, c.size);
        } else if (c.there) {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        }
    }
}
