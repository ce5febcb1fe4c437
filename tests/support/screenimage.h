#ifndef BX_TESTS_SUPPORT_SCREENIMAGE_H
#define BX_TESTS_SUPPORT_SCREENIMAGE_H

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace bxtest
{
// What the display shows in a rectangle of the screen, read from the X
// server itself. The toolkit's screen device context is no such reading
// under a window manager: within one process it goes on giving what the
// screen showed when it was first read, earlier windows and all.
wxImage ScreenImage(const wxRect& rect);
} // namespace bxtest

#endif
