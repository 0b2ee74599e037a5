// Service/Reports/Unknown/Report01/CASE.RTF: the report text of a saved help-desk report,
// kept as lines in code page 1252 with CRLF ends; one line is 10,000 bytes long.
#include <string>

#include "gen/gen.hpp"

RUZI_GEN_STEP(service_report_case)
{
    std::string longLine = "\\par ";
    for (int i = 0; longLine.size() < 10000; ++i)
        longLine += static_cast<char>('a' + i % 26);
    longLine.resize(10000);
    ctx.write_text("Service/Reports/Unknown/Report01/CASE.RTF",
                   gen::crlf({
                       "{\\rtf1\\ansi\\ansicpg1252\\deff0",
                       "{\\fonttbl{\\f0 Arial;}}",
                       "\\f0 Probleem: het spel start niet na de installatie van Zo\xEB's na\xEFve race.",
                       "\\par Gebruiker: J. de Vries",
                       longLine,
                       "}",
                   }));
}
