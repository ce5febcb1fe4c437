#ifndef BX_LIBRARY_OBJECT_FILTER_H
#define BX_LIBRARY_OBJECT_FILTER_H

#include "library/object/objectwithreference.h"

// Filter-expression engine over a list of objects with properties.
// (Stub: the expression grammar is not built yet; every object passes.)
class bxFilter
{
public:
    explicit bxFilter(bxObjectWithPropertiesPool* source) : m_Source(source) {}
    bxObjectWithPropertiesPool* GetFiltered(const wxString& text);

private:
    bxObjectWithPropertiesPool* m_Source;
    bxObjectWithPropertiesPool m_Result;
};

#endif
