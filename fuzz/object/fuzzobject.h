#ifndef BX_FUZZ_OBJECT_FUZZOBJECT_H
#define BX_FUZZ_OBJECT_FUZZOBJECT_H

// An object with one property of every plain kind, limits set as a device
// object would set them, and the checks every value must pass.
#include "library/propertygridbaseclasses/boolproperty.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/object/prompt.h"
#include "library/propertygridbaseclasses/stringproperty.h"

#include <wx/xml/xml.h>

#include <cstdlib>

namespace bxfuzz
{

// Refusals of typed values are told to the user; here nobody reads them.
class QuietPrompt : public bxPrompt
{
public:
    int ShowMessage(const wxString&, const wxString&, long) override { return wxOK; }
};

inline void Quiet()
{
    static QuietPrompt prompt;
    bxSetPrompt(&prompt);
}

inline wxPGChoices Choices()
{
    wxPGChoices choices;
    choices.Add("Off", 0);
    choices.Add("Low", 5);
    choices.Add("High", 10);
    choices.Add("Negative", -3);
    return choices;
}

class FuzzObject : public bxObjectWithProperties
{
public:
    static constexpr int MaxName = 16;

    FuzzObject()
        : m_Enum(nullptr, "Mode", Choices()), m_EditEnum(nullptr, "Level", Choices())
    {
        SetXmlElementName("Item");
        m_Category.InitNameless(this, "Generic");
        AddProperty(&m_Category);
        m_Int.Init(this, "Count", bxPG_LABEL, 0, 0);
        m_Int.SetRange(-100, 100);
        AddProperty(&m_Int);
        m_UInt.Init(this, "ID", bxPG_LABEL, 0, 1);
        m_UInt.SetRange(1, 3000);
        AddProperty(&m_UInt);
        m_Enum.SetOwner(this);
        AddProperty(&m_Enum);
        m_EditEnum.SetOwner(this);
        m_EditEnum.SetRange(-50, 50);
        AddProperty(&m_EditEnum);
        m_Name.Init(this, "Name", bxPG_LABEL, 0, "");
        m_Name.SetMaxLength(MaxName);
        AddProperty(&m_Name);
        m_Address.Init(this, "Address", bxPG_LABEL, 0, "0.0.0.0");
        AddProperty(&m_Address);
        m_Enabled.Init(this, "Enabled", bxPG_LABEL, 0, false);
        AddProperty(&m_Enabled);
    }

    // The property a selector byte picks, every kind in turn.
    bxProperty* Pick(unsigned selector)
    {
        bxProperty* all[] = {&m_Int, &m_UInt, &m_Enum, &m_EditEnum, &m_Name, &m_Address, &m_Enabled};
        return all[selector % (sizeof(all) / sizeof(all[0]))];
    }

    // Limits that hold whatever text was set.
    void CheckLimits() const
    {
        if (m_Name.GetValue().length() > static_cast<size_t>(MaxName))
            std::abort();
        // The text of every value reads back as what it shows.
        if (m_Address.GetValueAsString(0).length() > 15)
            std::abort();
    }

    // Every value, as saved.
    wxString Describe() const
    {
        wxString text;
        for (bxProperty* property : *const_cast<FuzzObject*>(this)->GetProperties())
            text << property->GetName() << "=" << property->GetValueAsString(0) << "\n";
        return text;
    }

    bxCategoryProperty m_Category;
    bxIntProperty m_Int;
    bxUIntProperty m_UInt;
    bxEnumProperty m_Enum;
    bxEditEnumProperty m_EditEnum;
    bxStringProperty m_Name;
    bxIpAddressProperty m_Address;
    bxBoolProperty m_Enabled;
};

// Saves the object, loads the saved form into a fresh object and checks
// that nothing changed on the way.
inline void CheckRoundTrip(FuzzObject& object)
{
    wxXmlNode root(wxXML_ELEMENT_NODE, "Root");
    object.SaveToXml(&root);
    wxXmlNode* saved = root.GetChildren();
    if (!saved)
        std::abort();
    FuzzObject reloaded;
    reloaded.LoadFromXml(saved);
    reloaded.CheckLimits();
    if (reloaded.Describe() != object.Describe())
        std::abort();
}

} // namespace bxfuzz

#endif
