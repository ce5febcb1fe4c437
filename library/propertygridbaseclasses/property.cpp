/*
 * Base part of every typed property: it holds the shared texts (name, label, category, XML
 * attribute name), the flags, the owner and the undo trace, and gives no-op or zero defaults for
 * the typed virtuals. Loading goes from the object element to its category element and reads the
 * attribute named by the XML name into SetValue. The destructor ends the undo trace and, if values
 * were recorded, asks the owner's undo controller to drop them.
 */
#include "library/propertygridbaseclasses/property.h"

#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

wxIMPLEMENT_ABSTRACT_CLASS(bxProperty, bxObject);

bxProperty::bxProperty(bxObjectWithProperties* owner) : m_Owner(owner)
{
}

bxProperty::~bxProperty()
{
    // Recorded values of this property are dead from here on.
    m_UndoTrace.End();
    // Properties are members of their object, so the object's base part is
    // still alive here.
    if (m_UndoTrace.m_Entries != 0 && m_Owner && m_Owner->GetUndoController())
        m_Owner->GetUndoController()->RemoveProperty(this);
}

wxPGProperty* bxProperty::AddPropertyToPropertyGrid(wxPropertyGrid*)
{
    return nullptr;
}

bool bxProperty::LoadFromXml(wxXmlNode* objectElement)
{
    if (!objectElement)
        return false;
    wxXmlNode* element = objectElement;
    // An empty category reads from the object element itself. A missing category element returns
    // false and leaves the value as it is.
    if (!m_Category.empty())
    {
        element = bxObjectWithProperties::FindChildElement(objectElement, m_Category.Get());
        if (!element)
            return false;
    }
    return LoadValueFromXmlNode(element);
}

bool bxProperty::LoadValueFromXmlNode(wxXmlNode* element)
{
    wxString text;
    // A null element or a missing attribute still sets the value, to an empty text, and returns
    // false.
    if (element)
        text = element->GetAttribute(m_XmlName.Get(), wxString());
    SetValue(wxVariant(text), 0);
    return !text.empty();
}

bxValueCopy* bxProperty::CopyValue()
{
    return nullptr;
}

void bxProperty::SetValueFromCopy(const bxValueCopy*)
{
}

void bxProperty::FreeValueCopy(bxValueCopy* copy)
{
    delete copy;
}

wxString bxProperty::GetDisplayString() const
{
    return GetValueAsString(0);
}

bool bxProperty::IsCategory() const
{
    return false;
}

wxString bxProperty::GetChangeConfirmation(wxPGProperty* gridProperty)
{
    // A null grid property shows an empty new value.
    const wxString newText = gridProperty ? gridProperty->GetValueAsString() : wxString();
    return wxGetTranslation("Are you sure you want to change the ") + m_Label.Get() +
           wxGetTranslation(" from '") + GetValueAsString(0) + wxGetTranslation("' to '") + newText +
           wxGetTranslation("'?");
}

void bxProperty::SetXmlName(const wxString& label)
{
    // Blanks become underscores and brackets go. One pass over the
    // characters: objects with a hundred properties are made by the
    // thousand when a configuration comes in.
    wxString name;
    name.reserve(label.length());
    // For example, "Max (dB) Level" becomes "Max_dB_Level".
    for (wxUniChar c : label)
    {
        if (c == wxUniChar('(') || c == wxUniChar(')'))
            continue;
        name += c == wxUniChar(' ') ? wxUniChar('_') : c;
    }
    m_XmlName = name;
}

bool bxProperty::OnEvent(wxPropertyGrid*, wxWindow*, wxEvent&)
{
    return true;
}

int bxProperty::GetTag() const
{
    return m_Tag;
}

int bxProperty::GetItemTag(int) const
{
    return m_Tag;
}

int bxProperty::GetValueAsInt() const
{
    return 0;
}

int bxProperty::GetItemValueAsInt(int) const
{
    return GetValueAsInt();
}

void bxProperty::SetExpanded(bool expanded)
{
    m_Expanded = expanded;
}

bool bxProperty::IsNumeric() const
{
    return false;
}

double bxProperty::GetValueAsDouble() const
{
    return 0.0;
}

bool bxProperty::IsMulti() const
{
    return false;
}

bool bxProperty::HasId(int id) const
{
    return id == m_Id;
}

void bxProperty::Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name,
                      int flags)
{
    m_Label = label;
    m_Owner = owner;
    m_Name = (name.empty() || name == bxPG_LABEL) ? label : name;
    m_Flags = flags;
    // The XML name is always derived from the label, not from the name.
    SetXmlName(label);
}

void bxProperty::InitNameless(bxObjectWithProperties* owner, const wxString& label)
{
    Init(owner, label, bxPG_LABEL, 0);
}

wxString bxProperty::MakeXmlName(const wxString& text) const
{
    // An empty text gives the stored XML name. Otherwise the quote, ampersand and angle-bracket
    // characters are stripped as well as the brackets, so "A & B" gives "A__B".
    if (text.empty())
        return m_XmlName.Get();
    wxString name = text;
    name.Replace(" ", "_");
    for (const char* c : {"&", "'", "\"", "<", ">", "(", ")"})
        name.Replace(c, "");
    return name;
}

wxArrayString bxProperty::SplitString(const wxString& text, wxUniChar separator)
{
    wxArrayString pieces;
    wxString rest = text;
    // For example, " a, b ,,c " split at ',' gives "a", "b", "" and "c". A trailing separator adds
    // no empty piece, and a blank text gives no pieces at all.
    rest.Trim(true).Trim(false);
    while (!rest.empty())
    {
        const int at = rest.Find(separator);
        wxString piece = at == wxNOT_FOUND ? rest : rest.Left(at);
        rest = at == wxNOT_FOUND ? wxString() : rest.Mid(at + 1);
        piece.Trim(true).Trim(false);
        pieces.Add(piece);
        rest.Trim(true).Trim(false);
    }
    return pieces;
}
