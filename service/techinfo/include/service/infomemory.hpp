#pragma once
// The memory section: physical memory, the page file (swap) and the virtual memory.
#include <cstdint>
#include <string>

#include "service/model.hpp"

namespace svc {

class TMemoryInfo : public TTechInfo {
    DSK_CLASS(TMemoryInfo)
    TMemoryInfo();

    std::int32_t MemoryLoad = 0;
    double TotalPhys = 0, AvailPhys = 0;
    double TotalPageFile = 0, AvailPageFile = 0;
    std::int32_t PageFileInUse = 0;
    double TotalVirtual = 0, AvailVirtual = 0;
    // Free resources of the older system branch; empty here.
    std::string FreeSystemResources, FreeGDIResources, FreeUserResources;
    std::uint8_t Unit = 1;

protected:
    void DoCollectInfo() override;
    const std::vector<std::string>& DoGetInfoText() override;
};

} // namespace svc
