#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_PROPERTY_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_PROPERTY_H

#include "library/object/object.h"
#include "library/object/propertysource.h"
#include "library/object/sharedtext.h"

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <memory>
#include <vector>

class bxObjectWithProperties;
class wxPGProperty;
class wxPropertyGrid;
class wxWindow;
class wxXmlNode;

// What an undo history keeps on a property: a token that ends with the
// property, so that its recorded values are known dead even when another
// property later takes the same address, and how many values are recorded.
// A copied property starts with no history of its own.
class bxUndoTrace
{
public:
    bxUndoTrace() = default;
    bxUndoTrace(const bxUndoTrace&) {}
    bxUndoTrace& operator=(const bxUndoTrace&) { return *this; }

    // Made on first use: most properties are never recorded.
    bxLiveness GetLiveness()
    {
        if (!m_Alive)
            m_Alive = std::make_shared<int>(0);
        return m_Alive;
    }
    void End() { m_Alive.reset(); }

    size_t m_Entries = 0;

private:
    std::shared_ptr<const void> m_Alive;
};

// The property flag word.
enum bxPropertyFlags
{
    bxPROPERTY_DISABLED = 0x01,
    bxPROPERTY_HIDDEN = 0x02,
    bxPROPERTY_PASSWORD = 0x04,
    bxPROPERTY_UNIQUE = 0x08,
    bxPROPERTY_NOT_SAVED = 0x10,
    bxPROPERTY_LIST_COLUMN = 0x40,
    bxPROPERTY_CONFIRM_CHANGE = 0x100,
    bxPROPERTY_NOTIFY_OWNER = 0x200,
    bxPROPERTY_NO_UNDO = 0x400,
};

// The text the toolkit's property grid uses for "take the label as the
// name" (wxPG_LABEL); an empty name means the same here.
#define bxPG_LABEL wxString(wxS("@!"))

// A raw copy of a property's value, made for undo. Copies release
// themselves, so that one can be dropped even after its property is gone.
class bxValueCopy
{
public:
    virtual ~bxValueCopy() = default;
};

template <class T>
class bxValueCopyOf : public bxValueCopy
{
public:
    explicit bxValueCopyOf(const T& value) : m_Value(value) {}
    T m_Value;
};

// One typed value of an object with properties. Value classes supply the
// typed parts; the base holds what all of them share.
class bxProperty : public bxObject, public bxPropertyValue
{
public:
    explicit bxProperty(bxObjectWithProperties* owner = nullptr);
    bxProperty(const bxProperty& other) = default;
    bxProperty& operator=(const bxProperty& other) = default;
    ~bxProperty() override;

    // Grid presentation.
    virtual wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid);
    // XML persistence.
    virtual void SaveToXml(wxXmlNode* element) = 0;
    virtual bool LoadFromXml(wxXmlNode* objectElement);
    virtual bool LoadValueFromXmlNode(wxXmlNode* element);
    // Takes an edited value from a grid row; true when the stored value
    // differs from the value typed, so the grid shows the stored one.
    virtual bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) = 0;
    // Value copies for undo.
    virtual bxValueCopy* CopyValue();
    virtual void SetValueFromCopy(const bxValueCopy* copy);
    virtual void FreeValueCopy(bxValueCopy* copy);
    // Sets the value from a variant (text forms accepted); item selects the
    // sub-item of a multi property.
    virtual void SetValue(const wxVariant& value, int item = 0) = 0;
    virtual void MergeIntoGridProperty(wxPGProperty* gridProperty) = 0;
    // The machine text of the value: what XML, copying, filtering and sorting use.
    wxString GetValueAsString(int item = 0) const override = 0;
    // The text the lists show.
    virtual wxString GetDisplayString() const;
    virtual bool IsCategory() const;
    // 0 equal, -1 this is less, 1 otherwise.
    virtual int Compare(const bxProperty* other) const = 0;
    virtual wxString GetChangeConfirmation(wxPGProperty* gridProperty);
    virtual void SetXmlName(const wxString& label);
    virtual bool OnEvent(wxPropertyGrid* grid, wxWindow* window, wxEvent& event);
    virtual int GetTag() const;
    virtual int GetItemTag(int itemId) const;
    virtual int GetValueAsInt() const;
    virtual int GetItemValueAsInt(int itemId) const;
    virtual wxVariant GetValueAsVariant() const = 0;
    virtual void SetExpanded(bool expanded);
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;
    virtual bool IsMulti() const;
    virtual bool HasId(int id) const;

    // Name is the label when it is empty or the toolkit's label placeholder.
    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name = wxString(),
              int flags = 0);
    void InitNameless(bxObjectWithProperties* owner, const wxString& label);
    wxString MakeXmlName(const wxString& text) const;
    static wxArrayString SplitString(const wxString& text, wxUniChar separator);

    const wxString& GetName() const override { return m_Name.Get(); }
    void SetName(const wxString& name) { m_Name = name; }
    const wxString& GetLabel() const { return m_Label.Get(); }
    void SetLabel(const wxString& label) { m_Label = label; }
    const wxString& GetCategory() const { return m_Category.Get(); }
    void SetCategory(const wxString& category) { m_Category = category; }
    const wxString& GetXmlName() const { return m_XmlName.Get(); }

    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }
    bool HasFlag(int flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(int flag, bool on = true) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }

    bxObjectWithProperties* GetOwner() const { return m_Owner; }
    void SetOwner(bxObjectWithProperties* owner) { m_Owner = owner; }
    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }
    void SetTag(int tag) { m_Tag = tag; }
    bool IsModified() const { return m_Modified; }
    void SetModified(bool modified) { m_Modified = modified; }
    bool IsExpanded() const { return m_Expanded; }
    int GetEditIndex() const { return m_EditIndex; }
    void SetEditIndex(int index) { m_EditIndex = index; }
    // Set by the multi-value base; objects find and copy such properties by
    // their sub-item names.
    bool GetMultiFlag() const { return m_MultiFlag; }
    bxUndoTrace& GetUndoTrace() { return m_UndoTrace; }

protected:
    void SetMultiFlag(bool on) { m_MultiFlag = on; }

private:
    // The texts are the same for the property of every object of a class
    // (each user has an "ID" labelled "ID" under "Generic"), so they are
    // stored once and shared. The small fields are packed together.
    int m_Flags = 0;
    bxSharedText m_Name;
    bxSharedText m_Label;
    bxObjectWithProperties* m_Owner = nullptr;
    bxUndoTrace m_UndoTrace;
    bxSharedText m_Category;
    bxSharedText m_XmlName;
    int m_EditIndex = 0;
    int m_Id = -1;
    int m_Tag = 0;
    bool m_MultiFlag = false;
    bool m_Modified = true;
    bool m_Expanded = false;

    wxDECLARE_ABSTRACT_CLASS(bxProperty);
};

using bxPropertyList = std::vector<bxProperty*>;

#endif
