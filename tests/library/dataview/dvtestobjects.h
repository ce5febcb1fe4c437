#ifndef BX_TESTS_DATAVIEW_DVTESTOBJECTS_H
#define BX_TESTS_DATAVIEW_DVTESTOBJECTS_H

// A tree node with a numeric "ID" and a text "Name" shown as list columns,
// a hidden "Location" and a "Rank" that only some nodes carry, so the data
// view can be tested with real property classes.

#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"
#include "tests/support/wxprint.h"

#include <memory>
#include <vector>

namespace bxtest
{

class Node : public bxObjectWithPropertiesDV
{
public:
    Node(int id = 0, const wxString& name = wxString(), bool withRank = false)
    {
        m_Id.Init(this, "ID", "ID", bxPROPERTY_LIST_COLUMN, id);
        AddProperty(&m_Id);
        m_Name.Init(this, "Name", "Name", bxPROPERTY_LIST_COLUMN, name);
        AddProperty(&m_Name);
        m_Location.Init(this, "Location", "Location", 0, "rack " + name);
        AddProperty(&m_Location);
        if (withRank)
        {
            m_Rank.Init(this, "Rank", "Rank", bxPROPERTY_LIST_COLUMN, id);
            AddProperty(&m_Rank);
        }
        SetXmlElementName("Node");
    }

    int GetImageIndex(int) override { return m_Image; }
    void Activate() override { ++m_Activated; }

    bxIntProperty m_Id;
    bxStringProperty m_Name;
    bxStringProperty m_Location;
    bxIntProperty m_Rank;
    int m_Image = -1;
    int m_Activated = 0;
};

// Nodes owned by the test, listed in a plain object list.
struct NodeSet
{
    Node* Add(int id, const wxString& name, Node* parent = nullptr)
    {
        owned.push_back(std::make_unique<Node>(id, name));
        Node* node = owned.back().get();
        if (parent)
            parent->AddChild(node);
        list.push_back(node);
        return node;
    }

    std::vector<std::unique_ptr<Node>> owned;
    bxObjectWithPropertiesPool list;
};

inline wxString Names(const wxDataViewItemArray& items)
{
    wxString out;
    for (const wxDataViewItem& item : items)
    {
        if (!out.empty())
            out += ",";
        out += static_cast<Node*>(item.GetID())->m_Name.GetValue();
    }
    return out;
}

} // namespace bxtest

#endif
