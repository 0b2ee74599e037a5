#pragma once
// Profile INI functions: read an integer, read a string, write a string, each by file,
// section and key, with the behaviour of the Windows profile API.
//
// - Section and key names are compared without regard to case; the first matching
//   section and, in it, the first matching key count.
// - Every call answers from the file as it is now, so a write is seen by the next read
//   (a file unchanged since it was last read is answered from the parse kept then).
// - Lines may end in CRLF or LF. Lines whose first non-blank character is ';' are
//   comments. A key line is "key = value"; key and value are trimmed. A section name runs
//   from '[' to ']' without its trailing blanks. Names given to a read or a write are
//   taken the same way (a key trimmed, a section without its trailing blanks), so a name
//   is read back by the names it was written with.
// - A missing file, section or key gives the default.
// - File names go through the case-insensitive resolver; a relative name is relative to
//   the current folder.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The read with a null section: the names of the file's sections in file order, each once
// (as first spelt). A missing file gives an empty list.
std::vector<std::string> get_private_profile_sections(const char* file);

// Writes key=value: the first matching key of the section is replaced in place, a new
// key goes at the end of its section, a missing section is appended at the end of the
// file, and a missing file is created. Every other line, comment and the order are kept;
// the file keeps its line ends (a new file gets CRLF). The file is replaced atomically
// (temporary file beside it, then rename; see write_file_atomic). Nothing a caller
// passes can add lines to the file: a value holding a line break is cut there; a section
// holding CR, LF or ']', or a key holding CR, LF or '=' or starting with '[' or ';', is
// refused (false, file unchanged). Returns false when the file could not be written
// (missing folder, read-only file or folder), leaving the old file whole.
// A null key removes every section of that name with its lines (true when there was none
// to remove, or the file is missing).
bool write_private_profile_string(const char* section, const char* key, const char* value, const char* file);

// A profile file parsed once: its lines, and an index of the first section of each name
// and, in it, of the first key of each name (names folded to lower case). It answers as
// the functions above do, each lookup in constant time on average, and `set` edits the
// lines as write_private_profile_string does; the functions above are built on it, and a
// reader that asks many questions of one file keeps one. Copies are independent.
class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(std::string_view bytes);
    // A copy indexes itself again when first asked.
    ProfileText(const ProfileText& other) : m_lines(other.m_lines) {}
    ProfileText& operator=(const ProfileText& other);
    ProfileText(ProfileText&&) noexcept = default;
    ProfileText& operator=(ProfileText&&) noexcept = default;
    // The file as it is now (through the file-access seam); nullopt when it cannot be
    // read.
    static std::optional<ProfileText> load(const char* file);
    // Of the file, only the first section of each given name (compared without case, as
    // the reading answers from it), each with its header and in file order, and of them,
    // when `keys` are given, only the first line of each of those keys: a large file read
    // for a few values keeps no more than those, whatever the shape of the file (however
    // many sections of the name, or lines in them). nullopt when the file cannot be read.
    static std::optional<ProfileText> load_sections(const char* file, const std::vector<std::string>& names,
                                                    const std::vector<std::string>& keys = {});

    // The key's value, trimmed, quotes kept; nullopt when the section or key is missing.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;
    // The key's value as get_string gives it (quotes stripped); nullopt when the section
    // or the (non-empty) key is missing: one lookup answers both.
    std::optional<std::string> find_string(std::string_view section, std::string_view key) const;
    // As get_private_profile_string and get_private_profile_int.
    std::string get_string(std::string_view section, std::string_view key, std::string_view def) const;
    int get_int(std::string_view section, std::string_view key, int def) const;
    // As get_private_profile_keys: the first section's keys in file order, each once.
    std::vector<std::string> keys(std::string_view section) const;
    // As get_private_profile_sections.
    std::vector<std::string> sections() const;
    // True when the section holds at least one key (with a name).
    bool has_keys(std::string_view section) const;
    // True when the section holds a key of that (non-empty) name.
    bool has_key(std::string_view section, std::string_view key) const;

    // As write_private_profile_string, in memory: false (nothing changed) for names that
    // would add lines.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every section of that name, its header and its lines up to the next
    // section; false when there was none.
    bool remove_section(std::string_view section);
    // The file's bytes as they are now.
    std::string text() const;
    // Replaces the file with text() atomically; false when it could not be written.
    bool save(const char* file) const;

private:
    struct Line {
        std::string text;     // without its line end
        std::string_view eol; // "\r\n", "\n" or "" (last line without an end), a literal
    };
    // The index: the first section of each name (names compared without case) with its
    // keys in file order, the first key of each name, in one array, and two
    // open-addressing tables (slots hold an entry's number + 1, 0 is empty; a power of two
    // of them, at most half full) over names hashed folded to lower case. A parse makes a
    // few arrays, not a node a key. The views point into the lines, which stay in place
    // until the next set (a move keeps them, a copy indexes again).
    struct Section {
        std::string_view name;
        std::size_t line = 0;    // the header's line
        std::uint32_t first = 0; // its keys: m_keys[first, first + count)
        std::uint32_t count = 0;
        std::uint32_t named = 0; // of them, those with a non-empty name
    };
    struct Key {
        std::uint32_t section = 0;
        std::string_view name; // first spelling
        std::string_view value;
    };
    // The slot of the tables where the name is, or the empty slot where it goes.
    std::size_t section_slot(std::string_view name) const;
    std::size_t key_slot(std::uint32_t section, std::string_view name) const;
    const Section* find(std::string_view section) const;
    const Key* find_key(const Section& s, std::string_view key) const;
    void index() const;
    void drop_index();

    std::vector<Line> m_lines;
    mutable std::vector<Section> m_sections;
    mutable std::vector<Key> m_keys;
    mutable std::vector<std::uint32_t> m_section_slots;
    mutable std::vector<std::uint32_t> m_key_slots;
    mutable bool m_indexed = false;
};

} // namespace plat
