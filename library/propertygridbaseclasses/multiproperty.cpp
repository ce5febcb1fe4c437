/*
 * Keeps the sub-item bookkeeping of bxMultiProperty: parallel arrays of item identifiers and tags,
 * matched by position, plus a list of item names matched against dotted full names. Identifier 0
 * stands for the property itself and answers with its own tag.
 */
#include "library/propertygridbaseclasses/multiproperty.h"

bxMultiProperty::bxMultiProperty()
{
    SetMultiFlag(true);
}

int bxMultiProperty::GetItemTag(int itemId) const
{
    if (itemId == 0)
        return GetTag();
    // The tag is found at the identifier's position in m_ItemIds; an unknown identifier, or a
    // position past the end of m_ItemTags, gives 0.
    const int at = m_ItemIds.Index(itemId);
    if (at == wxNOT_FOUND || at >= static_cast<int>(m_ItemTags.GetCount()))
        return 0;
    return m_ItemTags[at];
}

bool bxMultiProperty::IsMulti() const
{
    return m_ItemIds.GetCount() > 1;
}

bool bxMultiProperty::HasId(int id) const
{
    return m_ItemIds.Index(id) != wxNOT_FOUND;
}

// With the name "size" and items "x" and "y", "size.y" matches; "size" and "sizey" do not.
bool bxMultiProperty::MatchesName(const wxString& text) const
{
    const wxString prefix = GetName() + ".";
    if (!text.StartsWith(prefix))
        return false;
    const wxString item = text.Mid(prefix.length());
    for (const wxString& name : m_ItemNames)
        if (name == item)
            return true;
    return false;
}

wxString bxMultiProperty::GetItemValueAsString(int) const
{
    return GetValueAsString(0);
}

void bxMultiProperty::CopyFrom(bxMultiProperty*)
{
}

wxArrayString bxMultiProperty::GetNames() const
{
    return m_ItemNames;
}

wxArrayString& bxMultiProperty::GetNamesRef()
{
    return m_ItemNames;
}

// Both arrays are replaced as given, with no length check; GetItemTag answers 0 for positions the
// tags do not reach.
void bxMultiProperty::SetItems(const wxArrayInt& ids, const wxArrayInt& tags)
{
    m_ItemIds = ids;
    m_ItemTags = tags;
}

void bxMultiProperty::AddItem(int id, int tag)
{
    m_ItemIds.Add(id);
    m_ItemTags.Add(tag);
}
