/*
 * Reads a topic map into a table of names and numbers that is filled once and answers lookups
 * until finalization frees it. Loading must come before the first lookup; a second load or an
 * early lookup raises an exception.
 */
#include "service/apphelp.hpp"
#include "service/shared.hpp"

#include <map>

#include "desktop/finalize.hpp"
#include "desktop/topicmap.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"

namespace svc {

namespace {

std::map<std::string, int>* g_table = nullptr;

void free_table()
{
    delete g_table;
    g_table = nullptr;
}

} // namespace

void LoadHelpContextFile(const std::string& name, const std::string& folder)
{
    if (g_table != nullptr)
        throw dsk::Exception("Help context file already set");
    const std::string path = (folder.empty() ? ProgramFolder() : folder) + "/" + name;
    if (!plat::file_exists(path))
        throw dsk::Exception("Help context file not found");
    // The table stays local until it is complete, so an error while reading leaves `g_table` null
    // and a later load possible.
    auto table = std::make_unique<std::map<std::string, int>>();
    for (const auto& [topic, context] : dsk::ReadTopicMap(path))
        table->emplace(topic, context);
    dsk::TFinalizationList& fin = dsk::TFinalizationList::Instance();
    if (!fin.IsRegistered(free_table))
        fin.RegisterFinalizeProcedure(free_table);
    g_table = table.release();
    fin.AddFinalizeProcedure(free_table);
}

int HelpContextOf(const std::string& name)
{
    if (g_table == nullptr)
        throw dsk::Exception("No help context file set");
    // Keys are matched in capitals, so "Intro" is looked up as "INTRO".
    const auto it = g_table->find(plat::to_upper(name));
    return it == g_table->end() ? 0 : it->second;
}

} // namespace svc
