#pragma once
// The service tool's help contexts: topic names and their numbers, loaded once per run from
// a topic map beside the program ("ServiceHelp.ghc") and looked up by name without case.
#include <string>

namespace svc {

// Loads the table from `name` in `folder` (the program's folder unless given). A second
// load: "Help context file already set"; a missing file: "Help context file not found";
// faulty lines: "No prefix on line %d", "No separator on line %d".
void LoadHelpContextFile(const std::string& name, const std::string& folder = std::string());
// The topic's number, 0 for a name the table lacks; before loading "No help context file set".
int HelpContextOf(const std::string& name);

} // namespace svc
