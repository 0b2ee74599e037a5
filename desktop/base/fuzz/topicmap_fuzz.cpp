// The help topic map's parser over any text: a map is read or refused with the parser's
// exception; every topic it reads has a name in capitals.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/quorobj.hpp"
#include "desktop/topicmap.hpp"
#include "plat/crt.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        for (const auto& [name, context] :
             dsk::ParseTopicMap(std::string_view(reinterpret_cast<const char*>(data), size)))
            if (name != plat::to_upper(name))
                std::abort();
    } catch (const dsk::Exception&) {
    }
    return 0;
}
