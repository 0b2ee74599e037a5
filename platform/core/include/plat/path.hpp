#pragma once
// Case-insensitive resolution of Windows-style file names onto the Linux file system.
//
// Every file the product opens goes through resolve_path(): a name may use backslashes
// or slashes, any case, "." and "..", and an optional drive letter. Each component is
// matched without regard to (ASCII) case against what exists on disk; components that
// do not exist keep the spelling given, so a new file is created as named.
//
// Names from data never leave the drive root: a name with a drive letter ("C:\x") or a
// leading backslash ("\x") is a Windows name under drive_root(), and its ".." stops
// there; a relative name's ".." stops at the drive root too while the current folder
// lies under it. Only a name that starts with '/' and holds no backslash is a POSIX path
// (command line, environment, build), taken as it is.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// Folder that stands for the root of every drive ("C:\x" and "\x" both start there).
// Default "/". The programs point it at the product folder.
void set_drive_root(std::string root);
const std::string& drive_root();

// The product folder of a program or library file that lies `depth` folders below it
// (0: in it, as the launcher; 1: in one of its folders, as Game/ruzi or
// Menu/libresio.so), symbolic links followed. Empty when the file does not exist.
std::string product_folder_of(std::string_view file, int depth);
// The file of the running program.
std::string program_file();
// Makes product_folder_of(file, depth) the drive root; false (root unchanged) when the
// file is not there. Every program and resio set it this way, so one name means one
// file in all of them.
bool set_drive_root_to_product_of(std::string_view file, int depth);

// Resolves a Windows-style or POSIX name to a real path. A relative name stays relative
// to the current folder unless its ".." would leave the drive root (its components are
// still matched without case). Never fails:
// the worst case is the name with slashes in place of backslashes.
std::string resolve_path(std::string_view name);

// resolve_path() and, through `status`, the status of what it names (symbolic links
// followed): false when nothing is there. The usual name, there as spelt, takes one look
// at the disk for both.
bool resolve_path_status(std::string_view name, std::string& resolved, struct stat& status);

// The working folder; "" when it cannot be had (getcwd failed).
std::string current_folder();

// How many times the product changed its working folder (plat::change_folder counts each
// change): a file kept open by a relative name can tell that the name may now lead
// elsewhere without asking the file system.
std::uint64_t folder_changes();
void note_folder_change();

// Absolute form of resolve_path(), also for files that do not exist. "." and ".."
// components are folded.
std::string full_path(std::string_view name);

// A name from data (an INI value, a record, a setting): resolved as resolve_path does,
// except that a name starting with '/' is a Windows name as well, under the drive root,
// never a real path. Slashes and backslashes are the same separator here.
std::string resolve_data_path(std::string_view name);
// Absolute form of resolve_data_path().
std::string full_data_path(std::string_view name);
// A real folder (a program's own folder, an absolute path) joined with a name from data:
// a name with a drive letter or a leading separator lies under the drive root; any
// other lies below the folder, its ".." stopping at the drive root when the folder lies
// under it, else at the folder. Absolute, components matched without case.
std::string join_data_path(std::string_view folder, std::string_view name);

// fopen() through the resolver.
std::FILE* open_file(std::string_view name, const char* mode);

bool file_exists(std::string_view name);
bool dir_exists(std::string_view name);

// Size of an existing regular file; -1 when it does not exist.
long long file_size(std::string_view name);

} // namespace plat
