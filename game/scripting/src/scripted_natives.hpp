#pragma once
// What the two halves of the script binding share: the CBonus natives that CScriptedObject
// registers too, and the registration of the CScriptedObject natives.
#include <cstdint>

#include "script/link.hpp"

qs::ScriptValue scripted_color_get(const char* cls, std::uint32_t o);
void scripted_color_set(const char* cls, std::uint32_t o, const qs::ScriptValue& v);
qs::ScriptValue scripted_set_color(const char* cls, std::uint32_t o, const qs::ScriptArgs& a);
qs::ScriptValue scripted_shademode_get(const char* cls, std::uint32_t o);
void scripted_shademode_set(const char* cls, std::uint32_t o, const qs::ScriptValue& v);
qs::ScriptValue scripted_create_particles(const char* cls, std::uint32_t o, const qs::ScriptArgs& a);

// Rows 32 to 46 of the natives, in their order.
void register_scripted_object_natives(qs::LinkTable& t);
