// The AI's readers over the current profile INI file; see ai_common.hpp. They stand apart
// from the rest of the AI with the behaviours of BEHAVIOR.INI, whose fuzz target reads them
// without the game.
#include "game/ai/ai_common.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/ini.hpp"

bool ai_read_ini_int(const char* section, const char* key, int* a_Buffer)
{
    if (a_Buffer == nullptr)
        fatal_error("%s(%d) : a_Buffer is NULL", __FILE__, __LINE__);
    char text[256];
    if (read_ini_string_setting(section, key, text, sizeof text) <= 0 || text[0] == '\0')
        return false;
    *a_Buffer = read_ini_value_setting(section, key);
    return true;
}

bool ai_read_ini_float(const char* section, const char* key, float* a_Buffer)
{
    if (a_Buffer == nullptr)
        fatal_error("%s(%d) : a_Buffer is NULL", __FILE__, __LINE__);
    char text[256];
    if (read_ini_string_setting(section, key, text, sizeof text) <= 0 || text[0] == '\0')
        return false;
    *a_Buffer = static_cast<float>(read_ini_value_setting(section, key));
    return true;
}

bool ai_read_ini_string(const char* section, const char* key, char* a_Buffer, int size)
{
    if (a_Buffer == nullptr)
        fatal_error("%s(%d) : a_Buffer is NULL", __FILE__, __LINE__);
    if (size <= 0)
        return false;
    read_ini_string_setting(section, key, a_Buffer, size);
    return a_Buffer[0] != '\0';
}
