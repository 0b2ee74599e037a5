#pragma once
// Profile INI functions: read an integer, read a string, write a string, each by file,
// section and key, with the behaviour of the Windows profile API.
//
// - Section and key names are compared without regard to case; the first matching
//   section and, in it, the first matching key count.
// - Every call reads the file as it is now, so a write is seen by the next read.
// - Lines may end in CRLF or LF. Lines whose first non-blank character is ';' are
//   comments. A key line is "key = value"; key and value are trimmed.
// - A missing file, section or key gives the default.
// - File names go through the case-insensitive resolver; a relative name is relative to
//   the current folder.
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// The key's value as an integer: optional blanks, an optional sign and the leading
// decimal digits; a value without digits gives 0. A missing key or an empty value gives
// `def`.
int get_private_profile_int(const char* section, const char* key, int def, const char* file);

// Copies the key's value (trimmed, one pair of surrounding double or single quotes
// removed) into `buf`, or `def` (null means "") when the key is missing. At most size-1
// characters are copied and the text is always terminated when size > 0. Returns the
// number of characters copied, without the terminator.
std::size_t get_private_profile_string(const char* section, const char* key, const char* def, char* buf,
                                       std::size_t size, const char* file);

// The same value as a std::string (no length limit).
std::string get_private_profile_string(const char* section, const char* key, const char* def, const char* file);

// The read with a null key: the names of the keys of the first section of that name, in
// file order, each once (a repeated key counts where it first stands). A missing file or
// section gives an empty list.
std::vector<std::string> get_private_profile_keys(const char* section, const char* file);

// Writes key=value: the first matching key of the section is replaced in place, a new
// key goes at the end of its section, a missing section is appended at the end of the
// file, and a missing file is created. Every other line, comment and the order are kept;
// the file keeps its line ends (a new file gets CRLF). The file is replaced atomically
// (temporary file beside it, then rename; see write_file_atomic). Nothing a caller
// passes can add lines to the file: a value holding a line break is cut there; a section
// holding CR, LF or ']', or a key holding CR, LF or '=' or starting with '[' or ';', is
// refused (false, file unchanged). Returns false when the file could not be written
// (missing folder, read-only file or folder), leaving the old file whole.
bool write_private_profile_string(const char* section, const char* key, const char* value, const char* file);

} // namespace plat
