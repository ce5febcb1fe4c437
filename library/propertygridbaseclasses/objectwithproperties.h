#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_OBJECTWITHPROPERTIES_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_OBJECTWITHPROPERTIES_H

#include "library/object/propertysource.h"
#include "library/propertygridbaseclasses/property.h"

#include <wx/arrstr.h>

class bxUndoController;
class wxListItem;
class wxMenu;
class wxPGChoices;
class wxDataViewItemAttr;

// The property grid that shows an object while it is selected.
class bxSelectionContainer
{
public:
    virtual ~bxSelectionContainer() = default;
    virtual void AddObject(bxObjectWithProperties* object) = 0;
    // Also stops observing the object.
    virtual void RemoveObject(bxObjectWithProperties* object) = 0;
};

// Base of every model object: an ordered list of typed properties (members
// of the derived object) grouped under categories, saved as one XML element
// with a child element per category and an attribute per property.
class bxObjectWithProperties : public bxPropertySource
{
public:
    explicit bxObjectWithProperties(bxSelectionContainer* selectionContainer = nullptr);
    ~bxObjectWithProperties() override;

    virtual void CopyFrom(bxObjectWithProperties* other);
    virtual bxObjectWithProperties* Clone(bxObjectWithProperties* source);
    virtual void SaveToXml(wxXmlNode* parent);
    virtual void SaveExtraXml(wxXmlNode* objectElement);
    virtual void LoadFromXml(wxXmlNode* objectElement);
    virtual void AfterLoad(wxXmlNode* objectElement);
    wxString GetPropertyDisplayString(const wxString& name) override;
    virtual void FillListItem(wxListItem& item, const wxString& name);
    void SetSelected(bool on, bool notify = true) override;
    virtual void AddContextMenuItems(wxMenu* menu);
    virtual void OnContextMenuCommand(wxCommandEvent& event, wxWindow* view);
    virtual void UpdateChoices(bxProperty* property, wxPGChoices& choices);
    virtual void OnPropertyChanged(const wxString& name);
    virtual void Activate();
    virtual wxString GetColumnValue(int column);
    virtual int GetImageIndex(int column);
    virtual wxArrayString GetPrintSortKeys();
    virtual wxString GetPrintHeader();
    virtual wxString GetPrintRow();
    virtual wxString GetPrintFooter();
    virtual void OnSelected(bool on);

    // Records who changed a property before the delivery.
    void Notify(const bxNotification& notification) override;

    void AddProperty(bxProperty* property);
    void SetXmlElementName(const wxString& text);
    const wxString& GetXmlElementName() const { return m_XmlElementName.Get(); }
    bxProperty* FindProperty(const wxString& name) const;
    bxProperty* FindPropertyByLabel(const wxString& label) const;
    bxProperty* FindPropertyById(int id) const;
    wxString GetPropertyValueAsString(const wxString& name) override;
    bxPropertyValue* FindValue(const wxString& name) const override;
    // Null gives the object's own list; otherwise the list is refilled.
    bxPropertyList* GetProperties(bxPropertyList* list = nullptr);
    wxArrayString GetColumnLabels();
    wxArrayString GetColumnNames();
    void GetColumnProperties(bxPropertyList& list) const;
    void RemovePropertyByName(bxProperty* property);
    void SetChanged(void* editor, bool changed);
    bool IsChanged() const { return m_Changed; }
    void* GetChangedBy() const { return m_ChangedBy; }

    bool IsSelected() const override { return m_Selected; }
    bxSelectionContainer* GetSelectionContainer() const { return m_SelectionContainer; }
    void SetSelectionContainer(bxSelectionContainer* container) { m_SelectionContainer = container; }
    bxUndoController* GetUndoController() const { return m_UndoController; }
    void SetUndoController(bxUndoController* controller) { m_UndoController = controller; }
    bool GetPrint() const { return m_Print; }
    void SetPrint(bool print) { m_Print = print; }

    // Saves the objects from the last to the first, so that (each element
    // being inserted in front) they stand under the parent in list order.
    static void SaveAllToXml(const bxObjectWithPropertiesPool& list, wxXmlNode* parent);
    // The first child element with that name, or null.
    static wxXmlNode* FindChildElement(wxXmlNode* parent, const wxString& name);

private:
    bxProperty* FindPropertyByBaseName(const wxString& name) const;

    // Filled on first use: only objects shown in lists ever need it.
    struct ColumnCache
    {
        wxArrayString m_Labels;
        wxArrayString m_Names;
    };
    const ColumnCache& Columns();

    // Every user holds 32 channels and each channel is one of these, so the
    // texts that all objects of a class share are stored once and the
    // column cache is made only when first asked for.
    bxPropertyList m_Properties;
    bxSharedText m_CurrentCategory;
    bxSharedText m_XmlElementName;
    bool m_Selected = false;
    bool m_Changed = false;
    bool m_Print = true;
    void* m_ChangedBy = nullptr;
    bxSelectionContainer* m_SelectionContainer;
    bxUndoController* m_UndoController = nullptr;
    std::unique_ptr<ColumnCache> m_Columns;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bxObjectWithProperties);
};

// An object with properties that is also a node of a data-view tree.
class bxObjectWithPropertiesDV : public bxObjectWithProperties
{
public:
    explicit bxObjectWithPropertiesDV(bxSelectionContainer* selectionContainer = nullptr);
    ~bxObjectWithPropertiesDV() override;

    // Lets an object colour its row; false means no attribute.
    virtual bool GetAttr(unsigned int column, wxDataViewItemAttr& attribute);

    void AddChild(bxObjectWithPropertiesDV* child);
    void RemoveChild(bxObjectWithPropertiesDV* child);
    void ClearChildren();
    const bxObjectWithPropertiesPool& GetChildren() const { return m_Children; }
    bxObjectWithPropertiesDV* GetParentObject() const { return m_ParentObject; }

    // The data-view items (the toolkit's item is an opaque pointer); a null
    // parent item means the top level.
    void* GetParentItem() const { return m_ParentItem; }
    void SetParentItem(void* item) { m_ParentItem = item; }
    void* GetItem() const { return m_Item; }
    void SetItem(void* item) { m_Item = item; }

private:
    void* m_ParentItem = nullptr;
    void* m_Item = nullptr;
    bxObjectWithPropertiesPool m_Children;
    bxObjectWithPropertiesDV* m_ParentObject = nullptr;
};

#endif
