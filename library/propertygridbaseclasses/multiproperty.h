#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_MULTIPROPERTY_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_MULTIPROPERTY_H

#include "library/propertygridbaseclasses/property.h"

#include <wx/dynarray.h>

// Base of properties that stand for several sub-items under one property.
// A sub-item is reached by its identifier or by its full name: the
// property's name, a dot and the sub-item's name.
class bxMultiProperty : public bxProperty
{
public:
    bxMultiProperty();

    int GetItemTag(int itemId) const override;
    bool IsMulti() const override;
    bool HasId(int id) const override;

    virtual bool MatchesName(const wxString& text) const;
    virtual wxString GetItemValueAsString(int itemId) const;
    virtual void CopyFrom(bxMultiProperty* other);
    virtual wxArrayString GetNames() const;
    virtual wxArrayString& GetNamesRef();
    virtual void SetItems(const wxArrayInt& ids, const wxArrayInt& tags);
    virtual void AddItem(int id, int tag);

    const wxArrayInt& GetItemIds() const { return m_ItemIds; }

protected:
    wxArrayInt m_ItemTags;
    wxArrayInt m_ItemIds;
    wxArrayString m_ItemNames;
};

#endif
