/*
 * Keeps each root as a Key tree in memory, read from its text file by Parser and written back
 * through serialize. Lookups and changes made through a Registry go by way of state(), which loads
 * a root on first use and caches the tree, or the load error, for the whole process. Reads use
 * read_tree, where the volatile hardware keys stand beside the file's keys; changes are made in
 * the file's tree alone and then passed to save, which drops the merged view and writes the file.
 * A Registry object holds just a root and a path, and the path is looked up again at each use.
 */
#include "plat/registry.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>

#include "plat/bytes.hpp"
#include "plat/path.hpp"
#include "plat/trim.hpp"

namespace plat::reg {

namespace {

// The largest file state() reads; a longer one becomes a load error of that root.
constexpr std::size_t kMaxFileSize = std::size_t(64) << 20;
// Bounds the nesting both in parsing and in creating keys, and with it the recursion of write_key
// and merge_keys.
constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;
// Checked for hex data in a file and for all data written through Registry, so a value saved in
// hex form can be loaded again.
constexpr std::size_t kMaxValueSize = std::size_t(1) << 20;

// The order must follow the Root enumeration, whose values are the indexes into this array and
// into states().
constexpr std::array<std::string_view, 5> kRootNames = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT",
                                                        "HKEY_USERS", "HKEY_DYN_DATA"};

// Folds ASCII only and ignores the locale, so the order of names in the maps cannot change while
// the program runs.
char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A line's blanks: spaces and tabs before its text; after it also the carriage return of
// a CRLF line end.
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kTrailingBlanks = " \t\r";

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = fold(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool valid_key_name(std::string_view name)
{
    if (name.empty() || name.size() > kMaxKeyName)
        return false;
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so as
    // control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\')
            return false;
    return true;
}

// An empty name passes, since it stands for the default value. A line feed is refused because the
// file form is read line by line.
bool valid_value_name(std::string_view name)
{
    if (name.size() > kMaxValueName)
        return false;
    for (char c : name)
        if (c == '\n' || c == '\0')
            return false;
    return true;
}

// Empty parts are dropped, so leading, trailing and doubled backslashes do not matter: "\a\\b\"
// gives "a" and "b". The parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> split_path(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t at = path.find('\\');
        const std::string_view part = path.substr(0, at);
        if (!part.empty())
            parts.push_back(part);
        if (at == std::string_view::npos)
            break;
        path.remove_prefix(at + 1);
    }
    return parts;
}

// Goes through the text once, adding to the tree as lines come. It holds views, so the text and
// the file name must outlive it, and it serves for one run, because run() moves the tree out.
class Parser {
public:
    Parser(std::string_view text, Root root, std::string_view file) : m_text(text), m_root(root), m_file(file)
    {
        m_tree.name = std::string(root_name(root));
    }

    Key run()
    {
        // The header is looked for only in the first line that is neither blank nor a comment, and
        // it may be absent: any other first line is handled as a key or value line.
        bool first = true;
        while (next_line()) {
            std::string_view line = plat::trim_left(m_line, kBlanks);
            if (plat::trim_right(line, kTrailingBlanks).empty() || line.front() == ';')
                continue;
            if (first) {
                first = false;
                const std::string_view head = plat::trim_right(line, kTrailingBlanks);
                if (head == "REGEDIT4" || head == "Windows Registry Editor Version 5.00")
                    continue;
            }
            if (line.front() == '[')
                key_line(plat::trim_right(line, kTrailingBlanks));
            else if (line.front() == '"' || line.front() == '@')
                value_line(line);
            else
                fail("unexpected line");
        }
        return std::move(m_tree);
    }

private:
    // Reports the line read last, so a fault in a value continued over several lines is placed on
    // the line that holds it.
    [[noreturn]] void fail(std::string_view what) const
    {
        throw RegistryError(std::string(m_file) + ", line " + std::to_string(m_line_no) + ": " + std::string(what));
    }

    // The position can end up one past the text when the last line has no line feed, hence the >=
    // test. A text that does end in one yields no extra empty line.
    bool next_line()
    {
        if (m_pos >= m_text.size())
            return false;
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        m_line = m_text.substr(m_pos, end - m_pos);
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.remove_suffix(1);
        m_pos = end + 1;
        ++m_line_no;
        return true;
    }

    void key_line(std::string_view line)
    {
        if (line.size() < 2 || line.back() != ']')
            fail("key line without \"]\"");
        const std::string_view inner = line.substr(1, line.size() - 2);
        if (!inner.empty() && inner.front() == '-')
            fail("key deletions are not kept in a registry file");
        // `at` marks the backslash before the next part. For "HKEY_USERS\a\b" the loop enters "a",
        // then "b"; without a backslash the line names the root itself and the loop does not run.
        std::size_t at = inner.find('\\');
        if (!same_name(inner.substr(0, at), root_name(m_root)))
            fail("key outside " + std::string(root_name(m_root)));
        Key* key = &m_tree;
        std::size_t depth = 0;
        while (at != std::string_view::npos) {
            const std::size_t from = at + 1;
            at = inner.find('\\', from);
            const std::string_view part = inner.substr(from, at == std::string_view::npos ? at : at - from);
            // A doubled or trailing backslash gives an empty part and fails here, unlike in
            // split_path.
            if (!valid_key_name(part))
                fail("invalid key name");
            if (++depth > kMaxDepth)
                fail("keys nested too deeply");
            auto it = key->keys.find(part);
            // A key that was named before is continued, not replaced, and keeps its first
            // spelling.
            if (it == key->keys.end()) {
                it = key->keys.try_emplace(std::string(part)).first;
                it->second.name = std::string(part);
            }
            key = &it->second;
        }
        // The pointer stays good while further keys are added, because map nodes do not move.
        m_key = key;
    }

    // A quoted text at the start of `s` (which begins with '"'); moves `s` past it.
    std::string quoted(std::string_view& s)
    {
        std::string out;
        std::size_t i = 1;
        for (;; ++i) {
            if (i >= s.size())
                fail("unterminated string");
            const char c = s[i];
            if (c == '"')
                break;
            if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
                out += s[++i];
            else
                out += c;
        }
        s.remove_prefix(i + 1);
        return out;
    }

    void value_line(std::string_view line)
    {
        if (m_key == nullptr)
            fail("value before any key");
        std::string name;
        // For "@" the name stays empty, which is how the default value is stored.
        if (line.front() == '@')
            line.remove_prefix(1);
        else
            name = quoted(line);
        if (!valid_value_name(name))
            fail("invalid value name");
        line = plat::trim_left(line, kBlanks);
        if (line.empty() || line.front() != '=')
            fail("value without \"=\"");
        line = plat::trim_left(line.substr(1), kBlanks);

        Value value;
        value.name = name;
        if (!line.empty() && line.front() == '"') {
            const std::string text = quoted(line);
            if (!plat::trim_right(line, kTrailingBlanks).empty())
                fail("text after the string");
            value.type = static_cast<std::uint32_t>(ValueType::String);
            value.data.assign(text.begin(), text.end());
            value.data.push_back(0);
        } else if (line.substr(0, 6) == "dword:") {
            const std::string_view digits = plat::trim_right(line.substr(6), kTrailingBlanks);
            // One to eight digits are taken, so the shift below cannot lose any; missing leading
            // digits count as zero.
            if (digits.empty() || digits.size() > 8)
                fail("bad dword");
            std::uint32_t v = 0;
            for (char c : digits) {
                const int d = hex_digit(c);
                if (d < 0)
                    fail("bad hex digit");
                v = v << 4 | static_cast<std::uint32_t>(d);
            }
            value.type = static_cast<std::uint32_t>(ValueType::DWord);
            // Stored low byte first: dword:1f gives the bytes 1f 00 00 00.
            for (int i = 0; i < 4; ++i)
                value.data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        } else if (line.substr(0, 3) == "hex") {
            line.remove_prefix(3);
            // Plain "hex:" means binary; a number in parentheses replaces this type.
            value.type = static_cast<std::uint32_t>(ValueType::Binary);
            if (!line.empty() && line.front() == '(') {
                const std::size_t close = line.find(')');
                // `close` is the number of digits plus one, so 2 to 9 allows one to eight hex
                // digits, what a 32-bit type can hold. For "(7)" it is 2.
                if (close == std::string_view::npos || close < 2 || close > 9)
                    fail("bad value type");
                std::uint32_t t = 0;
                for (char c : line.substr(1, close - 1)) {
                    const int d = hex_digit(c);
                    if (d < 0)
                        fail("bad hex digit");
                    t = t << 4 | static_cast<std::uint32_t>(d);
                }
                value.type = t;
                line.remove_prefix(close + 1);
            }
            if (line.empty() || line.front() != ':')
                fail("value without \":\"");
            line.remove_prefix(1);
            hex_bytes(line, value.data);
        } else {
            fail("unknown value form");
        }
        // When a name comes twice under one key, the later value wins.
        auto [it, added] = m_key->values.try_emplace(name);
        if (!added)
            it->second = Value{};
        it->second = std::move(value);
    }

    // Appends the bytes of a hex list and follows it over further lines as long as a line ends in
    // a backslash. An empty list is valid and gives no bytes.
    void hex_bytes(std::string_view line, std::vector<std::uint8_t>& out)
    {
        for (;;) {
            line = plat::trim_right(line, kTrailingBlanks);
            bool more = false;
            if (!line.empty() && line.back() == '\\') {
                more = true;
                line.remove_suffix(1);
            }
            while (true) {
                line = plat::trim_left(line, kBlanks);
                if (line.empty())
                    break;
                std::size_t n = 0;
                int v = 0;
                // Takes up to three digits so that a third one is noticed and refused: "7" and
                // "07" are both the byte 7, "007" is an error.
                while (n < line.size() && n < 3 && hex_digit(line[n]) >= 0)
                    v = v * 16 + hex_digit(line[n++]);
                if (n == 0 || n > 2)
                    fail("bad hex digit");
                if (out.size() >= kMaxValueSize)
                    fail("value too large");
                out.push_back(static_cast<std::uint8_t>(v));
                line = plat::trim_left(line.substr(n), kBlanks);
                // The list may end here or just after a comma. The comma case is needed for
                // continued lines, where the text before the backslash ends in one.
                if (line.empty())
                    break;
                if (line.front() != ',')
                    fail("bad hex digit");
                line.remove_prefix(1);
            }
            if (!more)
                return;
            if (!next_line())
                fail("value continues past the end of the file");
            // The continuation line is taken as a whole from next_line(), which also keeps the
            // line number right; its indentation goes in the trimming above.
            line = m_line;
        }
    }

    std::string_view m_text;
    Root m_root;
    std::string_view m_file;
    std::size_t m_pos = 0;
    std::size_t m_line_no = 0;
    std::string_view m_line;
    Key m_tree;
    // The key that value lines go into; null until the first key line, which value_line checks.
    Key* m_key = nullptr;
};

// The counterpart of Parser::quoted: the two characters escaped here are the ones it unescapes.
std::string quote(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Whether the quoted form gives back the same bytes. It needs exactly one zero byte, at the end,
// and no line breaks; a string that fails this is written as hex(1) and loses nothing.
bool plain_text(const Value& v)
{
    if (v.type != static_cast<std::uint32_t>(ValueType::String) || v.data.empty() || v.data.back() != 0)
        return false;
    for (std::size_t i = 0; i + 1 < v.data.size(); ++i)
        if (v.data[i] == 0 || v.data[i] == '\n' || v.data[i] == '\r')
            return false;
    return true;
}

// Picks the most readable form that loads back to the same type and bytes. The quoted and dword
// forms need data of the fitting shape; the rest, such as a DWord that is not four bytes long,
// goes out as hex.
void write_value(std::string& out, const Value& v)
{
    static const char* digits = "0123456789abcdef";
    out += v.name.empty() ? std::string("@") : quote(v.name);
    out += '=';
    if (plain_text(v)) {
        out += quote(std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    } else if (v.type == static_cast<std::uint32_t>(ValueType::DWord) && v.data.size() == 4) {
        const std::uint32_t n =
            v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<std::uint32_t>(v.data[3]) << 24;
        out += "dword:";
        // Takes the digits from the top down, always eight: bytes 0a 00 00 00 become
        // dword:0000000a.
        for (int shift = 28; shift >= 0; shift -= 4)
            out += digits[(n >> shift) & 15];
    } else {
        if (v.type == static_cast<std::uint32_t>(ValueType::Binary)) {
            out += "hex:";
        } else {
            out += "hex(";
            std::string t;
            std::uint32_t n = v.type;
            // Builds the type's hex digits from the last to the first. The test at the end makes
            // type 0 still give one digit, "hex(0):".
            do {
                t.insert(t.begin(), digits[n & 15]);
                n >>= 4;
            } while (n != 0);
            out += t + "):";
        }
        for (std::size_t i = 0; i < v.data.size(); ++i) {
            // Breaks the line after every 25 bytes with the backslash that hex_bytes follows; byte
            // 25, counted from 0, starts the second line.
            if (i > 0)
                out += (i % 25 == 0) ? ",\\\r\n  " : ",";
            out += digits[v.data[i] >> 4];
            out += digits[v.data[i] & 15];
        }
    }
    out += "\r\n";
}

void write_key(std::string& out, const Key& key, const std::string& path, bool is_root)
{
    // A key without values still gets its line, or it would be gone after the next load. The root
    // needs none, since the parser starts with it.
    if (!is_root || !key.values.empty()) {
        out += "[" + path + "]\r\n";
        for (const auto& [name, value] : key.values)
            write_value(out, value);
        out += "\r\n";
    }
    for (const auto& [name, sub] : key.keys)
        write_key(out, sub, path + "\\" + sub.name, false);
}

// All that is held of one root. After a failed load `error` is not empty, and state() raises it at
// each later call.
struct RootState {
    bool loaded = false;
    std::string file;
    std::string error;
    Key tree;     // the keys of the file: the only ones ever written
    Key hardware; // HKEY_LOCAL_MACHINE's volatile keys, filled from the machine at load
    Key view;     // tree and hardware merged, rebuilt after a write
    bool view_valid = false;
};

// Adds the keys and values of `from` that `into` lacks; the file's own keys and values win.
void merge_keys(Key& into, const Key& from)
{
    for (const auto& [name, value] : from.values)
        into.values.try_emplace(name, value);
    for (const auto& [name, sub] : from.keys) {
        // A missing key is copied with everything below it; only a key present on both sides needs
        // the descent.
        auto [it, added] = into.keys.try_emplace(name, sub);
        if (!added)
            merge_keys(it->second, sub);
    }
}

// The keys every read sees: the file's keys, with the volatile ones beside them.
Key& read_tree(RootState& s)
{
    // Without hardware keys the file's tree itself is returned and no copy is made.
    if (s.hardware.keys.empty() && s.hardware.values.empty())
        return s.tree;
    if (!s.view_valid) {
        // Rebuilding replaces the nodes of the old view, so pointers found in it do not survive a
        // write followed by a read.
        s.view = s.tree;
        merge_keys(s.view, s.hardware);
        s.view_valid = true;
    }
    return s.view;
}

// One slot for each Root value, shared by all Registry objects of the process.
std::array<RootState, 5>& states()
{
    static std::array<RootState, 5> s;
    return s;
}

RootState& state(Root root)
{
    RootState& s = states()[static_cast<std::size_t>(root)];
    const std::string file = root_file(root);
    // The file path is part of the cache check, so a root is loaded anew when its path resolves to
    // another place. A remembered error is raised again without reading the file.
    if (s.loaded && s.file == file) {
        if (!s.error.empty())
            throw RegistryError(s.error);
        return s;
    }
    s = RootState{};
    s.loaded = true;
    s.file = file;
    s.tree.name = std::string(root_name(root));
    // Done before the file is looked for, so the hardware keys are there even when the root has no
    // file yet.
    if (root == Root::LocalMachine)
        s.hardware = collect_hardware(hardware_root());
    // A missing file is no error: the root starts empty, and the file is made at the first save.
    if (root == Root::DynData || !plat::file_exists(file))
        return s;
    const auto bytes = plat::read_file(file, kMaxFileSize);
    if (!bytes) {
        s.error = file + ", line 0: the file cannot be read or is too large";
        throw RegistryError(s.error);
    }
    try {
        s.tree = parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), root, file);
    } catch (const RegistryError& e) {
        // Remembering the message is what protects a file that does not parse: save() also goes
        // through state(), which raises it before anything is written.
        s.error = e.what();
        throw;
    }
    return s;
}

// Writes the whole root after a change in its tree. Callers make the change first, and only in
// RootState::tree, since that is the tree written here.
void save(Root root)
{
    RootState& s = state(root);
    if (root == Root::DynData)
        throw RegistryError("HKEY_DYN_DATA cannot be written");
    const std::string folder = plat::resolve_path("\\Registry");
    if (!plat::dir_exists(folder) && ::mkdir(folder.c_str(), 0700) != 0)
        throw RegistryError("cannot make the registry folder " + folder);
    // Makes an empty file with mode 0600 before the content is written. A failed open is passed
    // over here, because the write below reports its own failure.
    if (!plat::file_exists(s.file)) {
        const int fd = ::open(s.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    // Needed after each change to the tree; otherwise reads of HKEY_LOCAL_MACHINE would go on
    // using the old merge.
    s.view_valid = false;
    if (!plat::write_file_atomic(s.file, serialize(s.tree, root)))
        throw RegistryError("cannot write " + s.file);
}

// Walks the path from `root_key`; an empty path gives that key itself. `created` is set when at
// least one key was added, which tells the caller whether a save is needed.
Key* find_key(Key& root_key, std::string_view path, bool create, bool* created = nullptr)
{
    Key* key = &root_key;
    std::size_t depth = 0;
    for (std::string_view part : split_path(path)) {
        auto it = key->keys.find(part);
        if (it == key->keys.end()) {
            // The name and the depth are checked only for keys about to be made, by the parser's
            // own rules, so the saved file can be loaded again.
            if (!create || !valid_key_name(part) || ++depth > kMaxDepth)
                return nullptr;
            it = key->keys.try_emplace(std::string(part)).first;
            it->second.name = std::string(part);
            if (created)
                *created = true;
        } else {
            ++depth;
        }
        key = &it->second;
    }
    return key;
}

std::string join(const std::vector<std::string_view>& parts)
{
    std::string out;
    for (std::string_view p : parts) {
        if (!out.empty())
            out += '\\';
        out += p;
    }
    return out;
}

} // namespace

std::string_view root_name(Root root)
{
    return kRootNames[static_cast<std::size_t>(root)];
}

// Compares folded characters as unsigned bytes, and a name that is the start of another comes
// first. Names that differ only in case are equal here, as in same_name, so they share one map
// entry.
bool NameLess::operator()(std::string_view a, std::string_view b) const
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(fold(a[i])), y = static_cast<unsigned char>(fold(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

Key parse(std::string_view text, Root root, std::string_view file_name)
{
    return Parser(text, root, file_name).run();
}

std::string serialize(const Key& root_key, Root root)
{
    std::string out = "REGEDIT4\r\n\r\n";
    write_key(out, root_key, std::string(root_name(root)), true);
    return out;
}

// Registry objects stay usable, since they hold paths and not pointers; their next call loads the
// root again.
void reload()
{
    for (RootState& s : states())
        s = RootState{};
}

namespace {
std::string& hardware_root_folder()
{
    static std::string folder;
    return folder;
}
} // namespace

void set_hardware_root(std::string folder)
{
    // The hardware keys are collected only when a root loads, so without the reload the old
    // folder's facts would stay.
    hardware_root_folder() = std::move(folder);
    reload();
}

const std::string& hardware_root()
{
    return hardware_root_folder();
}

// The empty path of HKEY_DYN_DATA marks a root without a file: state() loads nothing for it and
// save() refuses it.
std::string root_file(Root root)
{
    if (root == Root::DynData)
        return {};
    return plat::resolve_path("\\Registry\\" + std::string(root_name(root)) + ".reg");
}

// The current path belongs to the old root, so it is closed first.
void Registry::SetRootKey(Root root)
{
    CloseKey();
    m_root = root;
}

// The result has no leading, trailing or doubled backslashes, the form m_path is kept in. With
// "Software\A" open, "B" gives "Software\A\B" and "\B" gives "B"; with no key open both give "B".
std::string Registry::absolute(std::string_view key) const
{
    if (!key.empty() && key.front() == '\\')
        return join(split_path(key));
    std::vector<std::string_view> parts = split_path(m_open ? std::string_view(m_path) : std::string_view());
    for (std::string_view p : split_path(key))
        parts.push_back(p);
    return join(parts);
}

// With `must` false, finds the key for reading, in the merged tree, and gives null when it is
// gone. With `must` true, finds it for writing, in the file's tree, and raises an error instead.
// Without an open key it is the root itself.
Key* Registry::current(bool must)
{
    RootState& s = state(m_root);
    if (!must) {
        Key& tree = read_tree(s);
        return m_open ? find_key(tree, m_path, false) : &tree;
    }
    Key* key = m_open ? find_key(s.tree, m_path, false) : &s.tree;
    // Looks in the merged tree only to choose the message: a key found there but not in the file's
    // tree comes from the hardware view.
    if (key == nullptr && m_open && find_key(read_tree(s), m_path, false) != nullptr)
        throw RegistryError("the key " + m_path + " describes the machine and cannot be written");
    if (key == nullptr)
        throw RegistryError("the key " + m_path + " no longer exists");
    return key;
}

// On failure the handle keeps the key it had, because the path is set last, after a new key has
// been saved.
bool Registry::OpenKey(std::string_view key, bool can_create)
{
    const std::string path = absolute(key);
    RootState& s = state(m_root);
    bool created = false;
    // This root cannot be saved, so a missing key must be refused before find_key would add it to
    // the tree.
    if (can_create && m_root == Root::DynData && find_key(s.tree, path, false) == nullptr)
        return false;
    // The merged tree is asked first, so opening an existing hardware key makes no copy of it in
    // the file's tree.
    if (find_key(read_tree(s), path, false) == nullptr &&
        (!can_create || find_key(s.tree, path, true, &created) == nullptr))
        return false;
    if (created)
        save(m_root);
    m_path = path;
    m_open = true;
    return true;
}

void Registry::CloseKey()
{
    m_open = false;
    m_path.clear();
}

// Leaves the current key as it is. True also for a key that already exists, in the file or in the
// hardware view, and then nothing is saved.
bool Registry::CreateKey(std::string_view key)
{
    const std::string path = absolute(key);
    RootState& s = state(m_root);
    if (m_root == Root::DynData)
        return find_key(s.tree, path, false) != nullptr;
    if (find_key(read_tree(s), path, false) != nullptr)
        return true;
    bool created = false;
    if (find_key(s.tree, path, true, &created) == nullptr)
        return false;
    if (created)
        save(m_root);
    return true;
}

bool Registry::DeleteKey(std::string_view key)
{
    // The parts are views into the absolute path, which must outlive them.
    const std::string path = absolute(key);
    std::vector<std::string_view> parts = split_path(path);
    // The root itself cannot be deleted.
    if (parts.empty())
        return false;
    const std::string last(parts.back());
    parts.pop_back();
    RootState& s = state(m_root);
    // Searched in the file's tree only, so a key of the hardware view alone gives false. Erasing a
    // key takes its sub-keys and values along.
    Key* parent = find_key(s.tree, join(parts), false);
    if (parent == nullptr || parent->keys.erase(last) == 0)
        return false;
    save(m_root);
    return true;
}

bool Registry::KeyExists(std::string_view key)
{
    return find_key(read_tree(state(m_root)), absolute(key), false) != nullptr;
}

bool Registry::HasSubKeys()
{
    const Key* key = current(false);
    return key != nullptr && !key->keys.empty();
}

std::vector<std::string> Registry::GetKeyNames()
{
    // Takes the spelling stored in each key; the order is that of the map, sorted without case.
    std::vector<std::string> names;
    if (const Key* key = current(false))
        for (const auto& [n, sub] : key->keys)
            names.push_back(sub.name);
    return names;
}

std::vector<std::string> Registry::GetValueNames()
{
    std::vector<std::string> names;
    if (const Key* key = current(false))
        for (const auto& [n, v] : key->values)
            names.push_back(v.name);
    return names;
}

// The pointer leads into the cached tree, so it is good only until the next write or reload.
const Value* Registry::find_value(std::string_view name)
{
    const Key* key = current(false);
    if (key == nullptr)
        return nullptr;
    auto it = key->values.find(name);
    return it == key->values.end() ? nullptr : &it->second;
}

bool Registry::ValueExists(std::string_view name)
{
    return find_value(name) != nullptr;
}

bool Registry::DeleteValue(std::string_view name)
{
    if (current(false) == nullptr)
        return false;
    RootState& s = state(m_root);
    // Looks in the file's tree, so a value that exists only in the hardware view is not deleted
    // and gives false. Where both have the name, the hardware value shows again after the
    // deletion.
    Key* key = m_open ? find_key(s.tree, m_path, false) : &s.tree;
    if (key == nullptr || key->values.erase(std::string(name)) == 0)
        return false;
    save(m_root);
    return true;
}

ValueType Registry::GetDataType(std::string_view name)
{
    const Value* v = find_value(name);
    // The stored number is passed on as it is, so a type that ValueType has no name for can come
    // out.
    return v ? static_cast<ValueType>(v->type) : ValueType::None;
}

// Counts the stored bytes, a string's closing zero included: "abc" has size 4.
int Registry::GetDataSize(std::string_view name)
{
    const Value* v = find_value(name);
    return v ? static_cast<int>(v->data.size()) : -1;
}

namespace {

[[noreturn]] void read_error(std::string_view name, std::string_view what)
{
    throw RegistryError(std::string(what) + " '" + std::string(name) + "'");
}

} // namespace

std::string Registry::ReadString(std::string_view name)
{
    const Value* v = find_value(name);
    if (v == nullptr)
        return {};
    if (v->type != static_cast<std::uint32_t>(ValueType::String) &&
        v->type != static_cast<std::uint32_t>(ValueType::ExpandString))
        read_error(name, "Invalid data type for");
    std::string text(v->data.begin(), v->data.end());
    // Data without a zero byte, which a hex form or WriteRaw can store, is returned whole.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

std::int32_t Registry::ReadInteger(std::string_view name)
{
    const Value* v = find_value(name);
    if (v == nullptr)
        read_error(name, "Failed to get data for");
    if (v->type != static_cast<std::uint32_t>(ValueType::DWord) || v->data.size() != 4)
        read_error(name, "Invalid data type for");
    ByteReader r(v->data.data(), v->data.size());
    return r.i32();
}

double Registry::ReadFloat(std::string_view name)
{
    const Value* v = find_value(name);
    if (v == nullptr)
        read_error(name, "Failed to get data for");
    // A float has no type of its own: it is binary data of exactly eight bytes, as WriteFloat
    // stores it.
    if (v->type != static_cast<std::uint32_t>(ValueType::Binary) || v->data.size() != 8)
        read_error(name, "Invalid data type for");
    ByteReader r(v->data.data(), v->data.size());
    return r.f64();
}

std::vector<std::uint8_t> Registry::ReadBinary(std::string_view name)
{
    const Value* v = find_value(name);
    if (v == nullptr)
        read_error(name, "Failed to get data for");
    switch (static_cast<ValueType>(v->type)) {
    case ValueType::String:
    case ValueType::ExpandString:
    case ValueType::DWord:
        read_error(name, "Invalid data type for");
    // Takes in binary data, multi-strings and types without a name in ValueType.
    default:
        return v->data;
    }
}

// `size` is the room in the buffer; the result is the number of bytes copied, which may be less.
// When the value does not fit, the error comes before the buffer is touched.
int Registry::ReadBinaryData(std::string_view name, void* buffer, int size)
{
    const std::vector<std::uint8_t> data = ReadBinary(name);
    if (size < 0 || data.size() > static_cast<std::size_t>(size))
        read_error(name, "Invalid data size for");
    // For an empty value the buffer is not used, so it may then be null.
    if (!data.empty())
        std::memcpy(buffer, data.data(), data.size());
    return static_cast<int>(data.size());
}

// The one path by which the Write methods store data. Name and size are checked before the key is
// looked up, so a refused value leaves the tree unchanged.
void Registry::write_value(std::string_view name, std::uint32_t type, std::vector<std::uint8_t> data)
{
    if (!valid_value_name(name) || data.size() > kMaxValueSize)
        read_error(name, "Invalid value for");
    Key* key = current(true);
    Value& v = key->values[std::string(name)];
    // A value that exists keeps the spelling it was made with: writing "PATH" over "Path" leaves
    // "Path". The name is empty for a new entry, and for the default value, where setting it
    // changes nothing.
    if (v.name.empty())
        v.name = std::string(name);
    v.type = type;
    v.data = std::move(data);
    save(m_root);
}

// The closing zero is added here and counts toward the size limit. A text with a line break is
// stored the same way but saved in hex form.
void Registry::WriteString(std::string_view name, std::string_view text)
{
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    write_value(name, static_cast<std::uint32_t>(ValueType::String), std::move(data));
}

// Differs from WriteString in the type only; this type is saved as hex(2), since the quoted form
// means a plain string.
void Registry::WriteExpandString(std::string_view name, std::string_view text)
{
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    write_value(name, static_cast<std::uint32_t>(ValueType::ExpandString), std::move(data));
}

// Stores the four bytes with type DWord that ReadInteger asks for; WriteBool goes through here
// with 1 or 0.
void Registry::WriteInteger(std::string_view name, std::int32_t value)
{
    ByteWriter w;
    w.i32(value);
    write_value(name, static_cast<std::uint32_t>(ValueType::DWord), w.data());
}

void Registry::WriteFloat(std::string_view name, double value)
{
    ByteWriter w;
    w.f64(value);
    write_value(name, static_cast<std::uint32_t>(ValueType::Binary), w.data());
}

void Registry::WriteBinaryData(std::string_view name, const void* data, int size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // A size of zero or less stores an empty value, and `data` may then be null.
    write_value(name, static_cast<std::uint32_t>(ValueType::Binary),
                std::vector<std::uint8_t>(p, p + (size > 0 ? size : 0)));
}

void Registry::WriteRaw(std::string_view name, std::uint32_t type, std::vector<std::uint8_t> data)
{
    write_value(name, type, std::move(data));
}

} // namespace plat::reg
