#pragma once
// Case-insensitive resolution of Windows-style file names onto the Linux file system.
//
// Every file the product opens goes through resolve_path(): a name may use backslashes
// or slashes, any case, "." and "..", and an optional drive letter. Each component is
// matched without regard to (ASCII) case against what exists on disk; components that
// do not exist keep the spelling given, so a new file is created as named.
#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// Folder that stands for the root of every drive ("C:\x" and "\x" both start there).
// Default "/". The game points it at the product folder.
void set_drive_root(std::string root);
const std::string& drive_root();

// Resolves a Windows-style or POSIX name to a real path. A relative name stays relative
// to the current folder (its components are still matched without case). Never fails:
// the worst case is the name with slashes in place of backslashes.
std::string resolve_path(std::string_view name);

// Absolute form of resolve_path(), also for files that do not exist. "." and ".."
// components are folded.
std::string full_path(std::string_view name);

// fopen() through the resolver.
std::FILE* open_file(std::string_view name, const char* mode);

bool file_exists(std::string_view name);
bool dir_exists(std::string_view name);

// Size of an existing regular file; -1 when it does not exist.
long long file_size(std::string_view name);

} // namespace plat
