#pragma once
// The registry of the desktop programs: five roots of keys holding named values.
//
// Each root is one text file in the drive root's "Registry" folder
// ("Registry/HKEY_LOCAL_MACHINE.reg" ...) in the registry-export text form: a header line,
// "[ROOT\key\sub]" lines and under them "name"=value lines ("@" is the default value) with
// a value as "text", dword:xxxxxxxx, hex:bb,bb,... or hex(N):bb,... . Values are kept as
// bytes with their type. A root is loaded on first use and saved at every write
// (atomically; folder 0700, files 0600). A file that does not parse is never rewritten:
// every call on its root raises RegistryError naming the file and the line.
//
// Key and value names are compared without regard to case and keep the case they were
// made with; sub-key and value names are listed sorted without case.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat::reg {

enum class Root { LocalMachine, CurrentUser, ClassesRoot, Users, DynData };
// "HKEY_LOCAL_MACHINE" ...
std::string_view root_name(Root root);

enum class ValueType : std::uint32_t {
    None = 0,
    String = 1,
    ExpandString = 2,
    Binary = 3,
    DWord = 4,
    MultiString = 7,
};

class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Case-insensitive order of names (ASCII letters folded).
struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
bool same_name(std::string_view a, std::string_view b);

struct Value {
    std::string name; // as written
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

struct Key {
    std::string name; // as written
    std::map<std::string, Key, NameLess> keys;
    std::map<std::string, Value, NameLess> values;
};

// Parsing and writing of one root's file, without the disk. parse() throws RegistryError
// "<file>, line N: <what>" for a file that does not hold the form above or exceeds its
// bounds (nesting, name lengths, value sizes).
Key parse(std::string_view text, Root root, std::string_view file_name);
std::string serialize(const Key& root_key, Root root);

// Forgets every loaded root, so the next call reads the files again (as a new process).
void reload();

// The file of a root: "<drive root>/Registry/<root name>.reg".
std::string root_file(Root root);

// The hardware view: when HKEY_LOCAL_MACHINE loads, the store fills volatile keys from the
// machine's /sys and /proc (plat/hardware.hpp). Reads see them beside the file's keys (the
// file's own keys and values win); they are never written to the file, and writing a value
// into a key that exists only there raises RegistryError.
//
// The folder /sys and /proc are read under ("" is the machine itself; tests point it at a
// fixture tree). Setting it forgets every loaded root, as reload() does.
void set_hardware_root(std::string folder);
const std::string& hardware_root();
// The volatile keys of HKEY_LOCAL_MACHINE from /sys and /proc under `root` (hardware.cpp).
Key collect_hardware(const std::string& root);

// A handle on the registry with a current key, in the manner of the desktop library's
// registry class. Paths use backslashes; a path beginning with "\" is taken from the root,
// another from the current key.
class Registry {
public:
    explicit Registry(Root root = Root::CurrentUser) : m_root(root) {}

    Root RootKey() const { return m_root; }
    void SetRootKey(Root root);
    const std::string& CurrentPath() const { return m_path; }
    bool HasCurrentKey() const { return m_open; }

    bool OpenKey(std::string_view key, bool can_create);
    bool OpenKeyReadOnly(std::string_view key) { return OpenKey(key, false); }
    void CloseKey();
    bool CreateKey(std::string_view key);
    bool DeleteKey(std::string_view key);
    bool KeyExists(std::string_view key);
    bool HasSubKeys();
    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();

    bool ValueExists(std::string_view name);
    bool DeleteValue(std::string_view name);
    // ValueType::None and -1 for a missing value.
    ValueType GetDataType(std::string_view name);
    int GetDataSize(std::string_view name);

    // "" for a missing value; the text up to its first zero byte for a string or
    // expandable string; RegistryError for another type.
    std::string ReadString(std::string_view name);
    // RegistryError for a missing value, a wrong type or a wrong size.
    std::int32_t ReadInteger(std::string_view name);
    bool ReadBool(std::string_view name) { return ReadInteger(name) != 0; }
    double ReadFloat(std::string_view name);
    // Binary data and types this class does not read otherwise (multi-strings) as raw bytes;
    // RegistryError for a missing value, a string or number, or more bytes than `size`.
    int ReadBinaryData(std::string_view name, void* buffer, int size);
    std::vector<std::uint8_t> ReadBinary(std::string_view name);

    void WriteString(std::string_view name, std::string_view text);
    void WriteExpandString(std::string_view name, std::string_view text);
    void WriteInteger(std::string_view name, std::int32_t value);
    void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
    void WriteFloat(std::string_view name, double value);
    void WriteBinaryData(std::string_view name, const void* data, int size);
    // Any type, the bytes as they are (multi-strings, tests).
    void WriteRaw(std::string_view name, std::uint32_t type, std::vector<std::uint8_t> data);

private:
    Key* current(bool must);
    const Value* find_value(std::string_view name);
    void write_value(std::string_view name, std::uint32_t type, std::vector<std::uint8_t> data);
    std::string absolute(std::string_view key) const;

    Root m_root;
    std::string m_path; // without leading or trailing backslash; "" is the root itself
    bool m_open = false;
};

} // namespace plat::reg
