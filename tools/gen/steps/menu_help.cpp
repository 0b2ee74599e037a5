// The menu's help: menu.hlp (HTML, one anchor per context) and its topic map menu.GHC
// ("GLOBAL CONST <topic> = <context>" per topic of the menu's help table).
#include <string>

#include "gen/gen.hpp"
#include "menu/helptopics.hpp"

RUZI_GEN_STEP(menu_help)
{
    std::string map = "REM Help contexts of the menu's screens.\r\n\r\n";
    std::string html = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Velorne Racer help</title>"
                       "</head><body>\r\n<h1>Velorne Racer</h1>\r\n<a id=\"context0\"></a>\r\n";
    for (int id = 0; id < menu::kHelpIdCount; ++id) {
        const std::string topic(menu::HelpTopicName(id));
        if (topic.empty())
            continue;
        map += "GLOBAL CONST " + topic + " = " + std::to_string(id) + "\r\n";
        html += "<h2 id=\"context" + std::to_string(id) + "\">" + topic + "</h2>\r\n<p>Help on this screen.</p>\r\n";
    }
    html += "</body></html>\r\n";
    ctx.write_text(std::string(gen::kMenuDir) + "/menu.GHC", map);
    ctx.write_text(std::string(gen::kMenuDir) + "/menu.hlp", html);
}
