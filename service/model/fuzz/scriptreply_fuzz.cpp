// Any bytes as the e-news reply: read as success or failure, never unsafely.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/updateini.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const plat::ProfileText reply(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)svc::ScriptReplySucceeded(reply);
    return 0;
}
