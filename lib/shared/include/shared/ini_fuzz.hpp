#pragma once
// The start of a fuzz target that reads the game's INI files from memory.
#include <string>

#include "plat/file_access.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "shared/ini.hpp"
#include "shared/settings.hpp"

// The game's answers to a bad file end a run, not the fuzzer (its assertion handler throws,
// and so does fatal_error's hook); files live in memory, and the INI folder is "Ini".
inline void start_ini_fuzz_target()
{
    SetAssertHandler(ThrowAssertion);
    throw_on_fatal_error();
    plat::program_memory_files();
    CQuorSettings::SetIniFolder("Ini");
}

// The parsed file of the INI folder that each run parses its input into.
inline CIniFile* fuzzed_ini_file(const std::string& name)
{
    return CIniSystem::Instance().GetFile(CQuorSettings::GetIniFolder() + name);
}
