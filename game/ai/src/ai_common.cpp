#include "game/ai/ai_common.hpp"

#include <cstdlib>
#include <string>

#include "engine/road_records.hpp"
#include "engine/timer.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/settings.hpp"
#include "vezaroz/ini.hpp"

namespace {
float g_FrameTimeOverride = -1.0f;
}

int signed_chunk_difference(int a, int b, int chunks)
{
    const int d = a - b;
    const int h = chunks / 2;
    if (std::abs(d) <= h)
        return d;
    if (a < h && h < b)
        return d + chunks;
    if (b < h && h < a)
        return d - chunks;
    return d;
}

int signed_chunk_difference(int a, int b)
{
    return signed_chunk_difference(a, b, g_road.chunk_count());
}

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

float ai_frame_time()
{
    return g_FrameTimeOverride >= 0.0f ? g_FrameTimeOverride : g_timer.get_frame_time();
}

void set_ai_frame_time_for_tests(float seconds)
{
    g_FrameTimeOverride = seconds;
}

bool ai_debug_on()
{
    return GetDebugAISystem().GetInt() != 0;
}
