// Any file content: parsing never fails unsafely, and a file that parses is written back
// to text that parses to the same tree and is written the same again.
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/registry.hpp"

namespace {

bool same(const plat::reg::Key& a, const plat::reg::Key& b)
{
    if (a.name != b.name || a.keys.size() != b.keys.size() || a.values.size() != b.values.size())
        return false;
    for (auto i = a.values.begin(), j = b.values.begin(); i != a.values.end(); ++i, ++j)
        if (i->second.name != j->second.name || i->second.type != j->second.type || i->second.data != j->second.data)
            return false;
    for (auto i = a.keys.begin(), j = b.keys.begin(); i != a.keys.end(); ++i, ++j)
        if (!same(i->second, j->second))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace plat::reg;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Key tree;
    try {
        tree = parse(text, Root::LocalMachine, "fuzz.reg");
    } catch (const RegistryError&) {
        return 0;
    }
    const std::string written = serialize(tree, Root::LocalMachine);
    const Key again = parse(written, Root::LocalMachine, "fuzz.reg");
    if (!same(tree, again) || serialize(again, Root::LocalMachine) != written)
        __builtin_trap();
    return 0;
}
