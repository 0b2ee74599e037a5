#include "service/infodirectx.hpp"
#include "service/infodisk.hpp"
#include "service/infomemory.hpp"
#include "service/infomm.hpp"
#include "service/infosystem.hpp"
#include "service/infovideo.hpp"
#include "service/infowindows.hpp"
#include "service/techinfo.hpp"

namespace svc {

void RegisterTechInfoSections()
{
    // Naming the records keeps their registrations in a program that links this library.
    for (const dsk::TClassRec* rec :
         {&TMemoryInfo::StaticClass(), &TJoystickInfo::StaticClass(), &TSoundCardInfo::StaticClass(),
          &TWindowsInfo::StaticClass(), &TRegionalInfo::StaticClass(), &TDiskInfo::StaticClass(),
          &TDirectXInfo::StaticClass(), &TMCIInfo::StaticClass(), &TSystemFilesInfo::StaticClass(),
          &TLogFilesInfo::StaticClass(), &TVideoInfo::StaticClass(), &TSystemInfo::StaticClass(),
          &TPrinterInfo::StaticClass()})
        (void)rec;
}

} // namespace svc
