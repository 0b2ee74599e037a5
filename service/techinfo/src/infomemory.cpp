/*
 * Takes one memory reading, stores the amounts already divided by the chosen unit, and later
 * prints them as labelled lines. The unit name is looked up only when printing, so Unit must be
 * the same then as it was during collection.
 */
#include "service/infomemory.hpp"

#include "service/techfacts.hpp"
#include "service/techinfo.hpp"

namespace svc {

DSK_REGISTER_CLASS(TMemoryInfo, TTechInfo)

TMemoryInfo::TMemoryInfo() : TTechInfo("WindowsMemory", 2)
{
}

void TMemoryInfo::DoCollectInfo()
{
    TMemoryFacts m;
    // When the query fails, every field keeps its previous value.
    if (!SystemFacts().MemoryStatus(m))
        return;
    const double divisor = SpaceUnitDivisor(Unit);
    MemoryLoad = static_cast<std::int32_t>(m.load);
    TotalPhys = static_cast<double>(m.totalPhys) / divisor;
    AvailPhys = static_cast<double>(m.availPhys) / divisor;
    TotalPageFile = static_cast<double>(m.totalPageFile) / divisor;
    // The percentage that follows drops its fraction: 4000 total with 3000 available gives 25, and
    // one third in use gives 33. Its zero test is needed because 0 / 0 has no valid integer
    // conversion.
    AvailPageFile = static_cast<double>(m.availPageFile) / divisor;
    // A machine without a page file has none of it in use; its virtual figures still count.
    PageFileInUse =
        m.totalPageFile == 0 ? 0 : static_cast<std::int32_t>((TotalPageFile - AvailPageFile) / TotalPageFile * 100.0);
    TotalVirtual = static_cast<double>(m.totalVirtual) / divisor;
    AvailVirtual = static_cast<double>(m.availVirtual) / divisor;
    // The free-resource figures belong to the older system branch only.
    FreeSystemResources.clear();
    FreeGDIResources.clear();
    FreeUserResources.clear();
}

const std::vector<std::string>& TMemoryInfo::DoGetInfoText()
{
    InfoLines.clear();
    const std::string unit = GetSpaceUnitString(Unit);
    // Adds the space before the unit itself, so patterns passed here need just one slot for amount
    // and unit together.
    auto sized = [&](const char* pattern, double value) {
        InfoLines.push_back(LabelLine(pattern, FixedTwoText(value) + " " + unit));
    };
    InfoLines.push_back(LabelLine("%s Geheugen in gebruik:%s %d%%", MemoryLoad));
    sized("%s Totale fysieke geheugen:%s %s", TotalPhys);
    sized("%s Beschikbaar fysiek geheugen:%s %s", AvailPhys);
    sized("%s Totale wissel-bestand:%s %s", TotalPageFile);
    sized("%s Beschikbare wissel-bestand:%s %s", AvailPageFile);
    InfoLines.push_back(LabelLine("%s Wissel-bestand in gebruik:%s %d%%", PageFileInUse));
    sized("%s Totale virtueel geheugen:%s %s", TotalVirtual);
    sized("%s Beschikbaar virtueel geheugen:%s %s", AvailVirtual);
    return InfoLines;
}

} // namespace svc
