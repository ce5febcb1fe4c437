#include "library/object/filter.h"

bxObjectWithPropertiesPool* bxFilter::GetFiltered(const wxString&)
{
    m_Result = *m_Source;
    return &m_Result;
}
