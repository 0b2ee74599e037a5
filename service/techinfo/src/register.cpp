#include "service/infomemory.hpp"
#include "service/infomm.hpp"
#include "service/infowindows.hpp"
#include "service/techinfo.hpp"

namespace svc {

void RegisterTechInfoSections()
{
    // Naming the records keeps their registrations in a program that links this library.
    for (const dsk::TClassRec* rec :
         {&TMemoryInfo::StaticClass(), &TJoystickInfo::StaticClass(), &TSoundCardInfo::StaticClass(),
          &TWindowsInfo::StaticClass(), &TRegionalInfo::StaticClass()})
        (void)rec;
}

} // namespace svc
