/*
 * Builds RTF samples as vectors of lines: both heads start with the shared font table line and
 * carry the same dash rule, and JoinCrLf turns such a vector into one byte string. The outer group
 * opened in the first line stays open until the "}" of the last, so a vector is balanced RTF only
 * as a whole and in order. Tab stops and character formats likewise carry over from line to line
 * until \pard or \plain resets them.
 */
#pragma once
// The RTF texts the service tool writes: the head of a help-desk report and the head of
// an address-change form, as lines in code page 1252.
#include <string>
#include <vector>

namespace rtf_test {

inline std::string Dashes()
{
    // Parentheses matter here: braces would pick the initializer-list constructor and give the two
    // characters "t-".
    return std::string(116, '-');
}

inline const char* FontTableLine()
{
    // Leaves one group open, the one \rtf1 starts; the font table inside it is closed.
    return "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2{\\*\\fname "
           "Symbol;}MT Symbol;}{\\f2\\fswiss\\fcharset1 MS Sans Serif;}{\\f3\\fswiss\\fprq2 Arial;}{\\f4\\fnil\\fprq2"
           "\\fcharset2 Wingdings;}{\\f5\\fswiss Tahoma;}}";
}

inline std::vector<std::string> ReportHead()
{
    // The "o" is set in f4, Wingdings, where it shows as a hollow square; the text after it
    // returns to f3. The final space only ends \cf0, so a caller adds its own visible space.
    const std::string box = "\\plain\\lang1033\\f4\\fs24\\cf0 o\\plain\\lang1033\\f3\\fs24\\cf0 ";
    std::vector<std::string> l = {
        FontTableLine(),
        "{\\colortbl\\red0\\green0\\blue0;}",
        "\\deflang1033\\pard\\plain\\f3\\fs32\\cf0\\b Servicerapport\\plain\\f3\\fs20\\cf0 ",
        "\\par",
        "\\par \\pard\\tx4828\\tx6816\\plain\\f3\\fs24\\cf0 Stuur of fax dit formulier naar:\\tab "
        "\\plain\\f3\\fs24\\cf0\\i Onderstaande ruimte niet beschrijven",
        "\\par \\tab deze is bestemd voor het Service Center ",
        "\\par \\plain\\f3\\fs24\\cf0\\b Velorne Service Centrum ",
        "\\par \\pard\\tx4828\\tx6816\\tx6930\\plain\\lang1043\\f3\\fs24\\cf0\\b Postbus 12\\plain\\f3\\fs24\\cf0\\b "
        "\\tab \\plain\\f3\\fs24\\cf0 Ontvangen dd\\tab :\\plain\\lang1043\\f3\\fs24\\cf0\\b ",
        "\\par 1234 AB  Zo\xEB"
        "stad ",
        "\\par \\tab \\plain\\lang1033\\f3\\fs24\\cf0 Beantwoord\\tab :\\tab " + box,
        "\\par \\plain\\f3\\fs24\\cf0\\b \\tab \\plain\\lang1033\\f3\\fs24\\cf0 Archief\\tab :\\tab " + box,
        "\\par \\plain\\f3\\fs24\\cf0\\b Fax: 012-3456789\\plain\\lang1033\\f3\\fs24\\cf0 \\tab CD\\tab :\\tab " + box,
        "\\par \\tab Disk\\tab :\\tab \\plain\\lang1033\\f4\\fs24\\cf0 o\\plain\\f3\\fs24\\cf0\\b ",
        "\\par",
        "\\par \\plain\\f3\\fs24\\cf0 \\tab Medewerker\\tab :",
        "\\par \\tab Klantnummer\\tab :",
        "\\par \\tab Casenummer\\tab :",
        "\\par \\tab Categorie\\tab :\\tab " + box + " Business",
    };
    // Three tabs skip the label and colon columns, putting these boxes under the one on the
    // "Categorie" line.
    for (const char* c : {"Games", "Hobby", "Kids", "Personal", "Training"})
        l.push_back("\\par \\tab \\tab \\tab " + box + " " + c);
    std::string lang = "\\par \\tab \\plain\\f3\\fs24\\cf0 Taal\\tab :\\tab ";
    for (const char* c : {"NL ", "EN ", "DU ", "FR"})
        lang += box + " \\plain\\lang1033\\f3\\fs20\\cf0 " + c;
    l.push_back(lang);
    // The closing \par and the one opening the next line together leave an empty paragraph between
    // them.
    l.push_back("\\par \\pard\\tx4828\\tx6816\\tx6930\\plain\\lang1033\\f3\\fs24\\cf0\\b Product: Velorne Racer \\par");
    l.push_back("\\par \\pard\\tx4828\\tx6816\\tx6930\\plain\\lang1033\\f3\\fs24\\cf0 Aantal technische onderdelen "
                "verzameld: 3\\tab Aangemaakt dd\\tab :\\tab 13-12-2026");
    l.push_back("\\par \\pard\\tx2556\\plain\\lang1033\\f3\\fs24\\cf0 " + Dashes());
    l.push_back("\\par }");
    return l;
}

inline std::vector<std::string> AddressChangeHead()
{
    // \protect and bold last from "Postbus 12" through the fax line, until the \plain before the
    // dashes. The address rows use the 2272 stop set at "Klantennummer:".
    return {
        FontTableLine(),
        "{\\colortbl\\red0\\green0\\blue0;}",
        "\\deflang1033\\pard\\plain\\f3\\fs32\\cf0\\b Adreswijziging\\plain\\f3\\fs20\\cf0 ",
        "\\par",
        "\\par \\pard\\tx4828\\tx6816\\plain\\f3\\fs24\\cf0 Stuur of fax dit formulier naar:",
        "\\par \\plain\\f3\\fs24\\cf0\\b Velorne",
        "\\par \\plain\\lang1043\\f3\\fs24\\cf0\\b\\protect Postbus 12",
        "\\par 1234 AB  Zo\xEB"
        "stad",
        "\\par Fax: 012-3456789",
        "\\par \\pard\\tx2556\\plain\\f3\\fs24\\cf0 " + Dashes(),
        "\\par \\pard\\tx2272\\plain\\f3\\fs32\\cf0\\b Klantennummer:\\tab 4711\\plain\\f3\\fs32\\cf0 ",
        "\\par \\plain\\f3\\fs24\\cf0 ",
        "\\par \\plain\\f3\\fs24\\cf0\\b Oude adresgegevens\\plain\\f3\\fs24\\cf0",
        "\\par",
        "\\par   Postcode\\tab 1234 AB",
        "\\par   Huisnummer\\tab 7",
        "\\par   Straat\\tab Dorpsstraat",
        "\\par   Plaats\\tab Zo\xEB"
        "stad",
        "\\par   Land\\tab Nederland",
        "\\par",
        "\\par }",
    };
}

inline std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    // The last line gets a break too: {"a", "b"} gives "a\r\nb\r\n", and an empty vector gives "".
    // RTF readers skip these raw breaks; only \par starts a paragraph.
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace rtf_test
