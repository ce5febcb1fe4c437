/*
 * Keeps an object's ordered property list, names each property after the category it was added
 * under, and finds properties by name, label, id or the part of a name before a dot. Saving writes
 * one element per object in front of the parent's existing children, with a child element per
 * category; loading reads each property from the object element or from its category element and
 * then calls AfterLoad. Selection sets a flag, tells observers and then the selection container,
 * and stops early if a handler deleted the object. The data-view subclass links tree nodes to
 * their parent and clears those links when a node is removed or destroyed.
 */
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include "library/propertygridbaseclasses/multiproperty.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <wx/listbase.h>
#include <wx/xml/xml.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(bxObjectWithProperties, bxObjectWithReference);

bxObjectWithProperties::bxObjectWithProperties(bxSelectionContainer* selectionContainer)
    : m_SelectionContainer(selectionContainer)
{
}

bxObjectWithProperties::~bxObjectWithProperties()
{
    // Only an object that was given an undo controller has records to drop; the controller is told
    // before the object goes away.
    if (m_UndoController)
        m_UndoController->RemoveObject(this);
}

void bxObjectWithProperties::AddProperty(bxProperty* property)
{
    if (!property)
        return;
    // A category sets the key that every later property is named under. For example, category
    // "Generic Data" gives the key "Generic_Data", and a later property labelled "ID" is then
    // named "Generic_DataID". The category property itself keeps its own name and gets its own key
    // as its category.
    if (property->IsCategory())
    {
        wxString key = property->GetLabel();
        key.Replace(" ", "_");
        m_CurrentCategory = key;
    }
    else
    {
        property->SetName(m_CurrentCategory.Get() + property->GetLabel());
    }
    property->SetCategory(m_CurrentCategory);
    // An entry with the same name is taken out first, so the new property replaces it and goes to
    // the end of the list. A property that is already in the list is moved to the end.
    RemovePropertyByName(property);
    m_Properties.push_back(property);
}

void bxObjectWithProperties::SetXmlElementName(const wxString& text)
{
    wxString name = text;
    name.Replace(" ", "_");
    m_XmlElementName = name;
}

bxProperty* bxObjectWithProperties::FindProperty(const wxString& name) const
{
    for (bxProperty* p : m_Properties)
    {
        // Multi properties are matched by their sub-item names first; the plain name comparison
        // below still applies to them.
        if (p->GetMultiFlag())
        {
            auto* multi = dynamic_cast<bxMultiProperty*>(p);
            if (multi && multi->MatchesName(name))
                return p;
        }
        if (p->GetName() == name)
            return p;
    }
    return nullptr;
}

bxPropertyValue* bxObjectWithProperties::FindValue(const wxString& name) const
{
    return FindProperty(name);
}

bxProperty* bxObjectWithProperties::FindPropertyByLabel(const wxString& label) const
{
    for (bxProperty* p : m_Properties)
        if (p->GetLabel() == label)
            return p;
    return nullptr;
}

bxProperty* bxObjectWithProperties::FindPropertyById(int id) const
{
    for (bxProperty* p : m_Properties)
        if (p->GetId() == id)
            return p;
    return nullptr;
}

bxProperty* bxObjectWithProperties::FindPropertyByBaseName(const wxString& name) const
{
    // Names may carry a suffix after a "." (a column of a multi property, a
    // second column of the same property); only the part before it counts.
    // The filter and the lists call this per row, so the common case of a
    // name without a suffix is compared without a copy.
    const size_t dot = name.find('.');
    // For example, "Channel.2" is looked up as "Channel". Without a dot, base refers to name
    // itself and no string is built.
    const wxString cut = dot == wxString::npos ? wxString() : name.Left(dot);
    const wxString& base = dot == wxString::npos ? name : cut;
    for (bxProperty* p : m_Properties)
        if (p->GetName() == base)
            return p;
    return nullptr;
}

wxString bxObjectWithProperties::GetPropertyDisplayString(const wxString& name)
{
    bxProperty* p = FindPropertyByBaseName(name);
    return p ? p->GetDisplayString() : wxString();
}

wxString bxObjectWithProperties::GetPropertyValueAsString(const wxString& name)
{
    bxProperty* p = FindPropertyByBaseName(name);
    return p ? p->GetValueAsString(0) : wxString();
}

bxPropertyList* bxObjectWithProperties::GetProperties(bxPropertyList* list)
{
    // With a null argument the caller gets the object's own list and may change it directly.
    if (!list)
        return &m_Properties;
    *list = m_Properties;
    return list;
}

const bxObjectWithProperties::ColumnCache& bxObjectWithProperties::Columns()
{
    // Built on the first call and then kept. Properties added or flagged as list columns
    // afterwards do not show in the cache.
    if (m_Columns)
        return *m_Columns;
    m_Columns = std::make_unique<ColumnCache>();
    for (bxProperty* p : m_Properties)
    {
        if (p->HasFlag(bxPROPERTY_LIST_COLUMN))
        {
            m_Columns->m_Labels.Add(p->GetLabel());
            m_Columns->m_Names.Add(p->GetName());
        }
    }
    return *m_Columns;
}

wxArrayString bxObjectWithProperties::GetColumnLabels()
{
    return Columns().m_Labels;
}

wxArrayString bxObjectWithProperties::GetColumnNames()
{
    return Columns().m_Names;
}

void bxObjectWithProperties::GetColumnProperties(bxPropertyList& list) const
{
    // Unlike Columns, this reads the flags again on every call.
    list.clear();
    for (bxProperty* p : m_Properties)
        if (p->HasFlag(bxPROPERTY_LIST_COLUMN))
            list.push_back(p);
}

void bxObjectWithProperties::RemovePropertyByName(bxProperty* property)
{
    const wxString name = property->GetName();
    // Only the first property with an equal name is erased.
    auto it = std::find_if(m_Properties.begin(), m_Properties.end(),
                           [&](bxProperty* p) { return p->GetName() == name; });
    if (it != m_Properties.end())
        m_Properties.erase(it);
}

void bxObjectWithProperties::SetChanged(void* editor, bool changed)
{
    m_ChangedBy = editor;
    m_Changed = changed;
}

wxXmlNode* bxObjectWithProperties::FindChildElement(wxXmlNode* parent, const wxString& name)
{
    // A null parent gives null; text and other non-element children are skipped.
    for (wxXmlNode* child = parent ? parent->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            return child;
    return nullptr;
}

namespace
{
// Elements are always inserted in front of their parent's existing children.
void InsertFirst(wxXmlNode* parent, wxXmlNode* child)
{
    if (parent->GetChildren())
        parent->InsertChild(child, parent->GetChildren());
    else
        parent->AddChild(child);
}
}

void bxObjectWithProperties::SaveToXml(wxXmlNode* parent)
{
    if (!parent)
        return;
    // SaveExtraXml runs before the categories are added, so whatever it adds ends up behind them.
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, m_XmlElementName.Get());
    InsertFirst(parent, element);
    SaveExtraXml(element);

    // Category elements go in front of what SaveExtraXml added, in list order.
    wxXmlNode* lastCategory = nullptr;
    wxXmlNode* target = element;
    for (bxProperty* p : m_Properties)
    {
        if (p->IsCategory())
        {
            auto* categoryElement = new wxXmlNode(wxXML_ELEMENT_NODE, p->GetCategory());
            // The first category goes in front of all existing children and each later one goes
            // after the previous one, so the categories keep their list order ahead of the extra
            // content. Properties that come before any category are saved into the object element
            // itself.
            if (lastCategory)
                element->InsertChildAfter(categoryElement, lastCategory);
            else
                InsertFirst(element, categoryElement);
            lastCategory = categoryElement;
            target = categoryElement;
            continue;
        }
        if (p->HasFlag(bxPROPERTY_NOT_SAVED))
            continue;
        p->SaveToXml(target);
    }
}

void bxObjectWithProperties::SaveExtraXml(wxXmlNode*)
{
}

void bxObjectWithProperties::LoadFromXml(wxXmlNode* objectElement)
{
    if (!objectElement)
        return;
    for (bxProperty* p : m_Properties)
    {
        if (p->IsCategory() || p->HasFlag(bxPROPERTY_NOT_SAVED))
            continue;
        // Properties without a category read their attribute straight from the object element and
        // are set even when the attribute is missing. Properties in a category are read only when
        // that category element exists; otherwise they keep their values.
        if (p->GetCategory().empty())
            p->LoadValueFromXmlNode(objectElement);
        else if (FindChildElement(objectElement, p->GetCategory()))
            p->LoadFromXml(objectElement);
    }
    AfterLoad(objectElement);
}

void bxObjectWithProperties::AfterLoad(wxXmlNode*)
{
}

void bxObjectWithProperties::CopyFrom(bxObjectWithProperties* other)
{
    // A null source or the object itself is ignored.
    if (!other || other == this)
        return;
    for (bxProperty* own : m_Properties)
    {
        // Found by name through FindProperty, so the names of multi sub-items also match.
        bxProperty* theirs = other->FindProperty(own->GetName());
        if (!theirs)
            continue;
        if (theirs->GetMultiFlag())
        {
            auto* ownMulti = dynamic_cast<bxMultiProperty*>(own);
            auto* theirMulti = dynamic_cast<bxMultiProperty*>(theirs);
            if (ownMulti && theirMulti)
                ownMulti->CopyFrom(theirMulti);
        }
        else
        {
            // Plain values are carried over through the machine text of item 0. The flags are
            // copied for both plain and multi properties.
            own->SetValue(wxVariant(theirs->GetValueAsString(0)), 0);
        }
        own->SetFlags(theirs->GetFlags());
    }
}

bxObjectWithProperties* bxObjectWithProperties::Clone(bxObjectWithProperties*)
{
    // The source is ignored: the result is a new, empty object with no selection container, and
    // the caller must delete it.
    return new bxObjectWithProperties(nullptr);
}

void bxObjectWithProperties::FillListItem(wxListItem& item, const wxString& name)
{
    item.SetMask(item.GetMask() | wxLIST_MASK_TEXT);
    item.SetText(GetPropertyDisplayString(name));
}

void bxObjectWithProperties::SetSelected(bool on, bool notify)
{
    // Setting the current state again does nothing and sends no notification.
    if (m_Selected == on)
        return;
    m_Selected = on;
    OnSelected(on);
    if (notify)
    {
        // A handler may delete this object (a pool removing and deleting
        // its sender); then nothing of it may be touched any more.
        const bxLiveness alive = GetLiveness();
        Notify(bxNotification(on ? bxEVT_OBJECT_SELECTED : bxEVT_OBJECT_DESELECTED));
        if (alive.expired())
            return;
    }
    // The selection container is updated only after the observers have been told.
    if (m_SelectionContainer)
    {
        if (on)
            m_SelectionContainer->AddObject(this);
        else
            m_SelectionContainer->RemoveObject(this);
    }
}

void bxObjectWithProperties::Notify(const bxNotification& notification)
{
    if (notification.m_Type == bxEVT_PROPERTY_CHANGED)
        SetChanged(notification.m_ClientData, true);
    bxObjectWithReference::Notify(notification);
}

void bxObjectWithProperties::AddContextMenuItems(wxMenu*) {}
void bxObjectWithProperties::OnContextMenuCommand(wxCommandEvent&, wxWindow*) {}
void bxObjectWithProperties::UpdateChoices(bxProperty*, wxPGChoices&) {}
void bxObjectWithProperties::OnPropertyChanged(const wxString&) {}
void bxObjectWithProperties::Activate() {}
void bxObjectWithProperties::OnSelected(bool) {}

wxString bxObjectWithProperties::GetColumnValue(int column)
{
    const wxArrayString& names = Columns().m_Names;
    // Indexes follow the cached column names; an index out of range gives an empty text.
    if (column < 0 || column >= static_cast<int>(names.GetCount()))
        return wxString();
    return GetPropertyDisplayString(names[column]);
}

int bxObjectWithProperties::GetImageIndex(int)
{
    return -1;
}

wxArrayString bxObjectWithProperties::GetPrintSortKeys()
{
    return wxArrayString();
}

wxString bxObjectWithProperties::GetPrintHeader()
{
    return wxString();
}

wxString bxObjectWithProperties::GetPrintRow()
{
    return wxString();
}

wxString bxObjectWithProperties::GetPrintFooter()
{
    return wxString();
}

void bxObjectWithProperties::SaveAllToXml(const bxObjectWithPropertiesPool& list, wxXmlNode* parent)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)->SaveToXml(parent);
}

bxObjectWithPropertiesDV::bxObjectWithPropertiesDV(bxSelectionContainer* selectionContainer)
    : bxObjectWithProperties(selectionContainer)
{
}

bxObjectWithPropertiesDV::~bxObjectWithPropertiesDV()
{
    // The node unlinks itself from its parent, then clears its children's back links; the children
    // are not deleted.
    if (m_ParentObject)
        m_ParentObject->RemoveChild(this);
    ClearChildren();
}

bool bxObjectWithPropertiesDV::GetAttr(unsigned int, wxDataViewItemAttr&)
{
    return false;
}

void bxObjectWithPropertiesDV::AddChild(bxObjectWithPropertiesDV* child)
{
    if (!child)
        return;
    m_Children.push_back(child);
    // A null child is ignored. The child's back link is set to this node.
    child->m_ParentObject = this;
}

void bxObjectWithPropertiesDV::RemoveChild(bxObjectWithPropertiesDV* child)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), child);
    if (it == m_Children.end())
        return;
    m_Children.erase(it);
    // A child that outlives this node must not reach back into it later.
    if (child->m_ParentObject == this)
        child->m_ParentObject = nullptr;
}

void bxObjectWithPropertiesDV::ClearChildren()
{
    // The cast assumes that every child was added through AddChild, which only accepts data-view
    // nodes.
    for (bxObjectWithProperties* child : m_Children)
        static_cast<bxObjectWithPropertiesDV*>(child)->m_ParentObject = nullptr;
    m_Children.clear();
}
