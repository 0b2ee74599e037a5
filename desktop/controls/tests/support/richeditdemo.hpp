#pragma once
// A form with a read-only rich edit showing a formatted text (title, bold, italic,
// underlined, red and a link), for pictures of what a person sees.
#include "desktop/quorrichedit2.hpp"

namespace controls_test {

struct RichEditDemo {
    dsk::TForm* form = nullptr;
    dsk::TQuorRichEdit2* edit = nullptr;
};

// The text the demo shows.
const char* RichEditDemoRtf();
RichEditDemo BuildRichEditDemo(dsk::TComponent* owner);

} // namespace controls_test
