// Groups: defaults, ID range and uniqueness in the group pool, name lookup,
// the live flags and the XML element.
#include "common/orvaneobjects/orvanegroup.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <memory>

namespace
{
using GroupTest = bxtest::GlobalPoolsTest;

// Tests groups held in the global group pool that the GlobalPoolsTest fixture provides. A group's
// ID is kept unique among the pool's groups and within 1 to oxMAX_GROUP_ID: a taken ID moves
// upward and wraps back to the bottom past the top. AddGroup sets the ID before the group joins
// the pool and returns it, so tests can place groups at chosen IDs. The other tests cover a new
// group's defaults, the XML element, looking up a name by ID and the two live flags that mark a
// group changed.
oxOrvaneGroup* AddGroup(unsigned int id, const wxString& name)
{
    auto* g = new oxOrvaneGroup(name);
    g->SetID(id);
    g_GroupPool->Add(g);
    return g;
}
}

// A new group has ID 0 until SetID is called. Its description is fixed text and disabled, its ID
// property carries the unique flag, and it picks up the global undo controller.
TEST_F(GroupTest, NewGroupHasNoIdUntilSetAndTheUndoController)
{
    oxOrvaneGroup g("Stage");
    EXPECT_EQ(g.GetID(), 0u);
    EXPECT_EQ(g.GetGroupName(), "Stage");
    EXPECT_EQ(g.m_Description.GetValue(), "Orvane Group");
    EXPECT_TRUE(g.m_Description.HasFlag(bxPROPERTY_DISABLED));
    EXPECT_TRUE(g.m_ID.HasFlag(bxPROPERTY_UNIQUE));
    EXPECT_EQ(g.GetUndoController(), g_UndoController);
    EXPECT_EQ(g.GetXmlElementName(), "Orvane_Group");
    EXPECT_FALSE(g.GetMicActive());
    EXPECT_FALSE(g.GetStateFlag());
    EXPECT_FALSE(g.IsStateChanged());
}

// IDs 1, 2 and 250 are taken. Asking for 2 moves up to 3. Asking for 251 goes past the top, wraps
// to 1 and moves up past 1 and 2 to 3, which the group itself holds. For a taken 250 the test
// checks only that the result is in range and is none of the taken IDs.
TEST_F(GroupTest, IdStaysUniqueAndInsideItsRange)
{
    AddGroup(1, "A");
    AddGroup(2, "B");
    AddGroup(250, "Z");
    auto* g = AddGroup(0, "C");

    g->SetID(2); // taken: moves on upward
    EXPECT_EQ(g->GetID(), 3u);
    g->SetID(251); // past the top: wraps to 1, which is taken, then 2, 3 (its own)
    EXPECT_EQ(g->GetID(), 3u);
    g->SetID(10);
    EXPECT_EQ(g->GetID(), 10u);
    g->SetID(250); // taken, upward past the top wraps to the free bottom
    EXPECT_GE(g->GetID(), 1u);
    EXPECT_LE(g->GetID(), oxMAX_GROUP_ID);
    EXPECT_NE(g->GetID(), 250u);
    EXPECT_NE(g->GetID(), 1u);
    EXPECT_NE(g->GetID(), 2u);
}

// The loaded group joins the pool before LoadFromXml. So the 7 read from the Generic child is
// checked against group A's 7 and moved.
TEST_F(GroupTest, LoadingADuplicateIdFromXmlMakesItUnique)
{
    AddGroup(7, "A");
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, "Orvane_Group");
    auto* generic = new wxXmlNode(element, wxXML_ELEMENT_NODE, "Generic");
    generic->AddAttribute("ID", "7");
    generic->AddAttribute("Name", "Copy");
    // Only the root needs an owner, because wxXmlNode deletes its children along with it.
    std::unique_ptr<wxXmlNode> owner(element);

    auto* loaded = new oxOrvaneGroup();
    g_GroupPool->Add(loaded);
    loaded->LoadFromXml(element);
    EXPECT_NE(loaded->GetID(), 7u);
    EXPECT_EQ(loaded->GetGroupName(), "Copy");
}

// An empty name is still saved as an empty Name attribute. Loading it replaces b's "Something"
// with the empty name rather than keeping the old one.
TEST_F(GroupTest, XmlElementRoundTripsIdAndNameAndKeepsAnEmptyName)
{
    oxOrvaneGroup a("");
    a.SetID(42);
    wxXmlNode root(wxXML_ELEMENT_NODE, "Groups");
    a.SaveToXml(&root);
    wxXmlNode* element = root.GetChildren();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), "Orvane_Group");
    wxXmlNode* generic = bxObjectWithProperties::FindChildElement(element, "Generic");
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetAttribute("ID"), "42");
    EXPECT_TRUE(generic->HasAttribute("Name"));
    EXPECT_EQ(generic->GetAttribute("Name"), "");
    EXPECT_EQ(generic->GetAttribute("Description"), "Orvane Group");

    oxOrvaneGroup b("Something");
    b.LoadFromXml(element);
    EXPECT_EQ(b.GetID(), 42u);
    EXPECT_EQ(b.GetGroupName(), "");
}

// An ID with no group in the list gives an empty name, and so do 0 and -1. That is the same result
// as group 5's own empty name.
TEST_F(GroupTest, NameLookupById)
{
    AddGroup(3, "Three");
    AddGroup(4, "Four");
    AddGroup(5, "");
    const struct
    {
        int id;
        const char* name;
    } cases[] = {{3, "Three"}, {4, "Four"}, {5, ""}, {6, ""}, {0, ""}, {-1, ""}};
    for (const auto& k : cases)
        EXPECT_EQ(GetGroupNameById(k.id, *g_GroupPool->GetList()), k.name) << k.id;

    // Another kind of object in the list is passed over.
    bxObjectWithPropertiesPool mixed;
    bxObjectWithProperties other;
    mixed.push_back(&other);
    mixed.push_back(g_GroupPool->GetList()->at(1));
    EXPECT_EQ(GetGroupNameById(4, mixed), "Four");
}

// IsStateChanged turns on only when a setter actually changes a flag. Setting false on a new
// group, or true twice, leaves it off. Each real change of either flag turns it on until
// ClearStateChanged.
TEST_F(GroupTest, LiveFlagsMarkTheGroupChangedOnlyOnAChange)
{
    oxOrvaneGroup g("G");
    g.SetMicActive(false);
    g.SetStateFlag(false);
    EXPECT_FALSE(g.IsStateChanged());
    g.SetMicActive(true);
    EXPECT_TRUE(g.IsStateChanged());
    EXPECT_TRUE(g.GetMicActive());
    g.ClearStateChanged();
    g.SetMicActive(true);
    EXPECT_FALSE(g.IsStateChanged());
    g.SetStateFlag(true);
    EXPECT_TRUE(g.IsStateChanged());
    EXPECT_TRUE(g.GetStateFlag());
    g.ClearStateChanged();
    g.SetStateFlag(false);
    EXPECT_TRUE(g.IsStateChanged());
}
