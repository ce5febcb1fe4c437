#ifndef BX_LIBRARY_OBJECT_OBJECT_H
#define BX_LIBRARY_OBJECT_OBJECT_H

#include <wx/object.h>

// Root of the library's classes: a toolkit object with run-time class
// information and nothing else.
class bxObject : public wxObject
{
public:
    bxObject() = default;
    ~bxObject() override = default;

private:
    wxDECLARE_DYNAMIC_CLASS(bxObject);
};

#endif
