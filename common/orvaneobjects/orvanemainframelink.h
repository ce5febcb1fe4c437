#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEMAINFRAMELINK_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEMAINFRAMELINK_H

#include <wx/string.h>

// What the device model asks of the main frame. The frame implements it and
// registers itself for its lifetime; the model never reaches the frame's
// window class, and finds nothing while no frame is registered.
class oxMainFrameLink
{
public:
    virtual ~oxMainFrameLink() = default;
    // The current configuration's name: the file name without folder and
    // extension, empty when there is no current file.
    virtual const wxString& GetCurrentName() const = 0;
};

// The registered main frame, or null.
extern oxMainFrameLink* g_MainFrameLink;

#endif
