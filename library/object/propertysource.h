#ifndef BX_LIBRARY_OBJECT_PROPERTYSOURCE_H
#define BX_LIBRARY_OBJECT_PROPERTYSOURCE_H

#include "library/object/objectwithreference.h"

#include <wx/string.h>

// What pools, sorted pools and the filter read of one property: its name,
// its value as text and as a number, and whether it is numeric. Implemented
// by the property classes.
class bxPropertyValue
{
public:
    virtual ~bxPropertyValue() = default;
    virtual const wxString& GetName() const = 0;
    virtual wxString GetValueAsString(int item = 0) const = 0;
    virtual bool IsNumeric() const = 0;
    virtual double GetValueAsDouble() const = 0;
};

// What pools need of the objects they hold: the selected flag and property
// values by name. Implemented by objects with properties, which are the
// only objects pools hold; this keeps the pools below the property classes.
class bxPropertySource : public bxObjectWithReference
{
public:
    bxPropertySource() = default;
    ~bxPropertySource() override = default;

    virtual bool IsSelected() const = 0;
    virtual void SetSelected(bool on, bool notify = true) = 0;
    // The property of that name (a sub-item name finds a multi-value
    // property), or null.
    virtual bxPropertyValue* FindValue(const wxString& name) const = 0;
    // The machine and the display text of the named property; a suffix
    // after a "." is ignored; "" when there is no such property.
    virtual wxString GetPropertyValueAsString(const wxString& name) = 0;
    virtual wxString GetPropertyDisplayString(const wxString& name) = 0;
};

// The pools' lists name objects with properties, whose one base is
// bxPropertySource, so that both pointers are the same address (checked
// by the object model's tests). This is the one place that relies on it.
inline bxPropertySource* bxAsPropertySource(bxObjectWithProperties* object)
{
    return reinterpret_cast<bxPropertySource*>(object);
}

#endif
