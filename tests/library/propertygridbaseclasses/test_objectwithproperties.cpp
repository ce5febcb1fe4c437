/*
 * Tests bxObjectWithProperties through TestObject, which holds two categories and four value
 * properties. Property names come from the current category plus the label. Saving adds one
 * element named by GetXmlElementName under a parent, with a child element per category and an
 * attribute per saved property. Loading reads that shape back and ends with an AfterLoad entry in
 * the object's events. Further tests cover copying by name, the lookups, list columns, selection
 * and change notifications, and the parent and child links of bxObjectWithPropertiesDV.
 */
#include "tests/library/propertygridbaseclasses/testobjects.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

using bxtest::EventRecorder;
using bxtest::TestObject;
using bxtest::ToXml;

TEST(ObjectWithProperties, NamesComeFromCategoryAndLabel)
{
    TestObject o;
    EXPECT_EQ(o.m_Id.GetName(), "GenericID");
    EXPECT_EQ(o.m_Name.GetName(), "GenericName");
    // Only a category keeps its spaced label as its name. A property's name joins the category's
    // XML name and the label: "Program Audio" plus "Group" gives "Program_AudioGroup".
    EXPECT_EQ(o.m_Audio.GetName(), "Program Audio"); // categories keep their label
    EXPECT_EQ(o.m_Group.GetName(), "Program_AudioGroup");
    EXPECT_EQ(o.m_Group.GetCategory(), "Program_Audio");
    EXPECT_EQ(o.GetXmlElementName(), "Test_Object");
    // Six entries: the categories m_Generic and m_Audio plus m_Id, m_Name, m_Group and m_Enabled.
    EXPECT_EQ(o.GetProperties()->size(), 6u);
}

TEST(ObjectWithProperties, SavesOneElementWithAChildPerCategoryAndAnAttributePerProperty)
{
    TestObject o;
    o.m_Id.m_Value = "7";
    o.m_Name.m_Value = "Jo & \"Al\"";
    o.m_Group.m_Value = "251";
    // Categories become child elements named by their XML names, and each property becomes an
    // attribute named after its label. Enabled is written as the text "False".
    wxXmlNode parent(wxXML_ELEMENT_NODE, "OrvaneControl");
    o.SaveToXml(&parent);
    EXPECT_EQ(ToXml(&parent),
              "<OrvaneControl><Test_Object>"
              "<Generic ID=\"7\" Name=\"Jo & \"Al\"\"/>"
              "<Program_Audio Group=\"251\" Enabled=\"False\"/>"
              "</Test_Object></OrvaneControl>");

    TestObject copy;
    // LoadFromXml takes the object element itself, which here is the parent's first child.
    copy.LoadFromXml(parent.GetChildren());
    EXPECT_EQ(copy.m_Id.m_Value, "7");
    EXPECT_EQ(copy.m_Name.m_Value, "Jo & \"Al\"");
    EXPECT_EQ(copy.m_Group.m_Value, "251");
    EXPECT_EQ(copy.events.back(), "AfterLoad");
}

TEST(ObjectWithProperties, ElementsAreInsertedInFrontSoListSaversGoLastToFirst)
{
    TestObject a, b;
    a.m_Id.m_Value = "1";
    b.m_Id.m_Value = "2";
    wxXmlNode together(wxXML_ELEMENT_NODE, "P");
    // Each SaveToXml puts its element in front of the parent's existing children, so saving a then
    // b gives "21". SaveAllToXml still yields the list order "12".
    bxObjectWithProperties::SaveAllToXml({&a, &b}, &together);
    wxXmlNode oneByOne(wxXML_ELEMENT_NODE, "P");
    a.SaveToXml(&oneByOne);
    b.SaveToXml(&oneByOne);

    auto ids = [](wxXmlNode* parent) {
        wxString out;
        for (wxXmlNode* c = parent->GetChildren(); c; c = c->GetNext())
            out += c->GetChildren()->GetAttribute("ID", "?");
        return out;
    };
    EXPECT_EQ(ids(&together), "12");
    EXPECT_EQ(ids(&oneByOne), "21");
}

TEST(ObjectWithProperties, ExtraElementsFollowTheCategoriesAndUnsavedPropertiesAreSkipped)
{
    TestObject o;
    // m_WriteExtra makes TestObject write an Extra element after its category elements.
    o.m_WriteExtra = true;
    o.m_Name.SetFlag(bxPROPERTY_NOT_SAVED);
    o.m_Group.SetFlag(bxPROPERTY_NOT_SAVED);
    o.m_Enabled.SetFlag(bxPROPERTY_NOT_SAVED);
    wxXmlNode parent(wxXML_ELEMENT_NODE, "P");
    // The pre-existing child shows that the new object element goes in front of it.
    new wxXmlNode(&parent, wxXML_ELEMENT_NODE, "Existing");
    o.SaveToXml(&parent);
    // The category without a saved property still gets its element.
    EXPECT_EQ(ToXml(&parent), "<P><Test_Object><Generic ID=\"1\"/><Program_Audio/><Extra/></Test_Object>"
                              "<Existing/></P>");

    // Unsaved properties are not read back either.
    wxXmlNode* element = parent.GetChildren();
    // A Name attribute is now present, yet a property flagged as not saved must not read it: its
    // set count stays 0 and it keeps its initial "one".
    element->GetChildren()->AddAttribute("Name", "ignored");
    TestObject loaded;
    loaded.m_Name.SetFlag(bxPROPERTY_NOT_SAVED);
    loaded.LoadFromXml(element);
    EXPECT_EQ(loaded.m_Name.m_SetCount, 0);
    EXPECT_EQ(loaded.m_Name.m_Value, "one");
}

TEST(ObjectWithProperties, LoadingMissingPartsOfAnElement)
{
    // No "Program_Audio" element: its properties keep their values. A
    // "Generic" element without "Name": that property is set from "".
    wxXmlNode element(wxXML_ELEMENT_NODE, "Test_Object");
    auto* generic = new wxXmlNode(&element, wxXML_ELEMENT_NODE, "Generic");
    generic->AddAttribute("ID", "9");
    TestObject o;
    o.m_Group.m_Value = "kept";
    o.m_Enabled.SetValue(true);
    o.LoadFromXml(&element);
    EXPECT_EQ(o.m_Id.m_Value, "9");
    EXPECT_EQ(o.m_Name.m_Value, "");
    // A missing attribute still causes one set call, with empty text.
    EXPECT_EQ(o.m_Name.m_SetCount, 1);
    EXPECT_EQ(o.m_Group.m_Value, "kept");
    // A missing category element causes no set call at all, unlike a missing attribute.
    EXPECT_EQ(o.m_Group.m_SetCount, 0);
    EXPECT_TRUE(o.m_Enabled.GetValue());
}

TEST(ObjectWithProperties, CopyFromCopiesValuesAndFlagsByName)
{
    TestObject source;
    source.m_Id.m_Value = "12";
    source.m_Name.m_Value = "Stage";
    source.m_Name.SetFlags(bxPROPERTY_DISABLED | bxPROPERTY_LIST_COLUMN);
    source.m_Enabled.SetValue(true);

    // A target with one extra property that the source lacks.
    class Wider : public TestObject
    {
    public:
        // Wider appends Extra after the inherited properties; the source has no property of that
        // name, so it keeps "mine".
        Wider()
        {
            m_Extra.Init(this, "Extra", "mine");
            AddProperty(&m_Extra);
        }
        bxtest::TextProperty m_Extra;
    } target;
    // CopyFrom pairs properties by name and copies both the value and the flags.
    target.CopyFrom(&source);
    EXPECT_EQ(target.m_Id.m_Value, "12");
    EXPECT_EQ(target.m_Name.m_Value, "Stage");
    EXPECT_EQ(target.m_Name.GetFlags(), bxPROPERTY_DISABLED | bxPROPERTY_LIST_COLUMN);
    EXPECT_TRUE(target.m_Enabled.GetValue()); // through the text "yes"
    EXPECT_EQ(target.m_Extra.m_Value, "mine");
}

TEST(ObjectWithProperties, AddingASecondPropertyWithTheSameNameReplacesTheFirst)
{
    TestObject o;
    bxtest::TextProperty again;
    again.Init(&o, "Name", "newer");
    o.AddProperty(&again);
    // Added after "Program Audio", so it is "Program_AudioName": a new name.
    EXPECT_EQ(o.GetProperties()->size(), 7u);

    bxtest::TextProperty sameName;
    sameName.Init(&o, "Group", "newest");
    // "Group" added after the "Program Audio" category becomes "Program_AudioGroup", which is
    // m_Group's name. The count stays 7, and the new property ends up last.
    o.AddProperty(&sameName);
    ASSERT_EQ(o.GetProperties()->size(), 7u);
    EXPECT_EQ(o.GetProperties()->back(), &sameName);
    EXPECT_EQ(o.FindProperty("Program_AudioGroup"), &sameName);
}

TEST(ObjectWithProperties, Lookups)
{
    TestObject o;
    o.m_Group.SetId(0x2201);
    EXPECT_EQ(o.FindProperty("GenericName"), &o.m_Name);
    // FindProperty wants the full name; a bare label is found only through FindPropertyByLabel.
    EXPECT_EQ(o.FindProperty("Name"), nullptr);
    EXPECT_EQ(o.FindPropertyByLabel("Name"), &o.m_Name);
    EXPECT_EQ(o.FindPropertyById(0x2201), &o.m_Group);
    EXPECT_EQ(o.FindPropertyById(0x2202), nullptr);
    // Anything from the first "." on is ignored.
    EXPECT_EQ(o.GetPropertyDisplayString("GenericName.2"), "<one>");
    EXPECT_EQ(o.GetPropertyValueAsString("GenericName.2"), "one");
    // An unknown name gives an empty display string.
    EXPECT_EQ(o.GetPropertyDisplayString("Nothing"), "");

    bxPropertyList list{&o.m_Id};
    // The list is filled from scratch: it started with m_Id, yet ends with 6 entries, the first
    // being m_Generic.
    o.GetProperties(&list);
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(list.front(), &o.m_Generic);
}

TEST(ObjectWithProperties, ColumnsAreThePropertiesFlaggedAsListColumns)
{
    TestObject o;
    // ID and Name are the properties flagged as list columns in TestObject.
    EXPECT_EQ(o.GetColumnLabels(), wxArrayString(2, std::vector<wxString>{"ID", "Name"}.data()));
    EXPECT_EQ(o.GetColumnNames(), wxArrayString(2, std::vector<wxString>{"GenericID", "GenericName"}.data()));
    // Column 1 is Name's display string; indexes 2 and -1 fall outside the two columns and give
    // "".
    EXPECT_EQ(o.GetColumnValue(1), "<one>");
    EXPECT_EQ(o.GetColumnValue(2), "");
    EXPECT_EQ(o.GetColumnValue(-1), "");
    // The column arrays are cached on first use; the property list is not.
    o.m_Group.SetFlag(bxPROPERTY_LIST_COLUMN);
    EXPECT_EQ(o.GetColumnNames().size(), 2u);
    bxPropertyList columns;
    o.GetColumnProperties(columns);
    // The property list is built each time, so it now holds ID, Name and Group.
    EXPECT_EQ(columns.size(), 3u);
}

namespace
{
// Logs each container call as a pair: true for add, false for remove, plus the object, in call
// order.
class RecordingContainer : public bxSelectionContainer
{
public:
    void AddObject(bxObjectWithProperties* o) override { calls.push_back({true, o}); }
    void RemoveObject(bxObjectWithProperties* o) override { calls.push_back({false, o}); }
    std::vector<std::pair<bool, bxObjectWithProperties*>> calls;
};
}

TEST(ObjectWithProperties, SelectionNotifiesOnceAndUpdatesTheContainer)
{
    RecordingContainer grid;
    EventRecorder observer;
    // Built with the container, so each change of selection state is passed to it.
    TestObject o(&grid);
    o.AddEventHandler(&observer);

    o.SetSelected(true, true);
    // Repeating the same state sends no second event and makes no second AddObject call, as the
    // two recorded container calls confirm.
    o.SetSelected(true, true);
    EXPECT_EQ(observer.Count(bxEVT_OBJECT_SELECTED), 1u);
    EXPECT_TRUE(o.IsSelected());
    o.SetSelected(false, false); // no notification, but the grid still learns it
    EXPECT_EQ(observer.Count(bxEVT_OBJECT_DESELECTED), 0u);
    ASSERT_EQ(grid.calls.size(), 2u);
    EXPECT_EQ(grid.calls[0], std::make_pair(true, static_cast<bxObjectWithProperties*>(&o)));
    EXPECT_EQ(grid.calls[1], std::make_pair(false, static_cast<bxObjectWithProperties*>(&o)));
    // The OnSelected hook runs on each real state change, whether or not a notification was asked
    // for.
    EXPECT_EQ(o.events, (std::vector<wxString>{"OnSelected(1)", "OnSelected(0)"}));
    o.RemoveAllEventHandlers();
}

TEST(ObjectWithProperties, PropertyChangedNotificationsRecordTheEditor)
{
    EventRecorder observer;
    TestObject o;
    o.AddEventHandler(&observer);
    int editor = 0;
    // A property-changed notification marks the object changed and records the sender pointer,
    // here &editor.
    o.Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &editor, 0x2200));
    EXPECT_TRUE(o.IsChanged());
    EXPECT_EQ(o.GetChangedBy(), &editor);
    // Other notifications leave it, and so does the queued form.
    o.Notify(bxNotification(bxEVT_OBJECT_SELECTED));
    o.NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, 1));
    EXPECT_EQ(o.GetChangedBy(), &editor);
    // Delivering the queued notification gives the observer its second property-changed event.
    // GetChangedBy still points at the editor, not nullptr.
    bxtest::FlushPendingEvents();
    EXPECT_EQ(o.GetChangedBy(), &editor);
    EXPECT_EQ(observer.Count(bxEVT_PROPERTY_CHANGED), 2u);
    o.RemoveAllEventHandlers();
}

TEST(ObjectWithProperties, DataViewNodesForgetEachOtherWhenDestroyed)
{
    auto* parent = new bxObjectWithPropertiesDV;
    auto* child = new bxObjectWithPropertiesDV;
    auto* other = new bxObjectWithPropertiesDV;
    parent->AddChild(child);
    parent->AddChild(other);
    EXPECT_EQ(child->GetParentObject(), parent);
    delete child; // leaves its parent's list
    ASSERT_EQ(parent->GetChildren().size(), 1u);
    // RemoveChild clears the child's parent without deleting it, so it can be added again.
    parent->RemoveChild(other);
    EXPECT_EQ(other->GetParentObject(), nullptr);
    parent->AddChild(other);
    delete parent; // its children are not deleted, and forget their parent
    EXPECT_EQ(other->GetParentObject(), nullptr);
    delete other;
}

TEST(ObjectWithProperties, SurvivesAFileRoundTripWithSpecialCharacters)
{
    TestObject o;
    // Ampersand, quotes, angle brackets, apostrophe and a non-ASCII letter must all survive
    // writing to and parsing from a byte stream.
    o.m_Name.m_Value = "Jo & \"Al\" <FOH> 'é'";
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "OrvaneControl");
    wxXmlDocument document;
    document.SetRoot(root);
    o.SaveToXml(root);
    wxMemoryOutputStream out;
    ASSERT_TRUE(document.Save(out));

    wxMemoryInputStream in(out);
    wxXmlDocument loaded;
    ASSERT_TRUE(loaded.Load(in));
    TestObject copy;
    // FindChildElement picks the Test_Object element out of the parsed root.
    copy.LoadFromXml(bxObjectWithProperties::FindChildElement(loaded.GetRoot(), "Test_Object"));
    EXPECT_EQ(copy.m_Name.m_Value, o.m_Name.m_Value);
}
