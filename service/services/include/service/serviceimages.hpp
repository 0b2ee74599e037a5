#pragma once
// The pictures of the services (one per image index of the services, kImageProblemSolver to
// kImageHelpdeskReport), drawn from text art in two sizes for the service views: 16 pixels
// for the small icons and lists, 32 for the large icons. Magenta is transparent.
#include <cstdint>

#include "desktop/bitmap.hpp"

namespace svc {

inline constexpr int kServicePictureCount = 11;

// The picture of an image index at 16 or 32 pixels; an index out of range is an assertion.
dsk::TBitmap ServicePicture(std::uint8_t imageIndex, bool large);

// The technical sections' pictures at 16 pixels, one per section number (0 system summary
// to 12 log files), for the problem solver's list of sections.
inline constexpr int kTechInfoPictureCount = 13;
dsk::TBitmap TechInfoPicture(std::uint8_t sectionNumber);

} // namespace svc
