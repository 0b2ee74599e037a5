// The value parsers under the game's INI readers over any line: the splitter and its
// accessors (get_ini_arguments_online, get_ini_argument_value and _string, read_ini_float,
// GetIniArgumentString) and the settings' ParseFloat and StringToInt. The first byte picks
// the separators. A line past the splitter's limits is refused as the program refuses it,
// by fatal_error, whose hook here ends the run instead of the process. The arguments
// read back are the line cut at its separators.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/ini.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    throw_on_fatal_error();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kSeparators[] = {nullptr, ",;", " ", "="};
    const char* separators = kSeparators[data[0] % 4];
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool failed = false;
    (void)ParseFloat(line, &failed);
    (void)StringToInt(line);
    int count = 0;
    try {
        count = get_ini_arguments_online(line.c_str(), separators);
    } catch (const FatalErrorRaised&) {
        return 0;
    }
    if (count < 1 || count > 100)
        std::abort();
    std::size_t length = static_cast<std::size_t>(count - 1);
    for (int i = 0; i <= count; ++i) {
        (void)get_ini_argument_value(i);
        float f = 0.0f;
        read_ini_float(i, &f);
        char small[8];
        get_ini_argument_string(i, small, sizeof small);
        if (small[sizeof small - 1] != '\0')
            std::abort();
        char whole[200];
        get_ini_argument_string(i, whole, sizeof whole);
        if (i < count)
            length += std::strlen(whole);
        else if (whole[0] != '\0')
            std::abort(); // the slot after the last argument reads empty
        (void)GetIniArgumentString(i);
    }
    if (length != std::strlen(line.c_str()))
        std::abort();
    return 0;
}
