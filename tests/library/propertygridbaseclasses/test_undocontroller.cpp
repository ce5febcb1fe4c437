/*
 * Tests the undo controller with two test objects that share one controller, and an event recorder
 * attached to the first object only. The Edit helper copies what the property grid does: it opens
 * a step, hands the controller a copy of each property's value, and then writes the new text
 * straight into m_Value, so no change event fires at edit time. The tests cover the thirty-step
 * limit, undo and redo across several objects in one step, change events and their identifier, and
 * properties flagged as not undoable. They also cover purging entries when an object or property
 * is destroyed, empty lists, and cancelling, dropping and clearing steps.
 */
#include "library/propertygridbaseclasses/undocontroller.h"
#include "tests/library/propertygridbaseclasses/testobjects.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <memory>

using bxtest::TestObject;

namespace
{
// Edits as the property grid makes them: one step, the old value recorded,
// then the new value applied.
void Edit(bxUndoController& undo, std::vector<bxtest::TextProperty*> properties, const wxString& value)
{
    // The copy has to be taken before m_Value is overwritten below; taken after, the step would
    // record the new value and Undo would change nothing.
    undo.BeginUndoStep();
    for (auto* p : properties)
    {
        undo.AddUndoValue(p, p->CopyValue());
        p->m_Value = value;
    }
}

// Only a carries the observer, so every count of change events below counts a's events alone, even
// when a step also restores b.
class UndoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        a.SetUndoController(&undo);
        b.SetUndoController(&undo);
        a.AddEventHandler(&observer);
    }
    void TearDown() override { a.RemoveAllEventHandlers(); }

    bxtest::EventRecorder observer;
    // Declared before a and b, so the language destroys it after them and it is still there while
    // they are torn down.
    bxUndoController undo;
    TestObject a, b;
};
}

TEST_F(UndoTest, ThirtyStepsAreKept)
{
    // 31 edits against a limit of 30 steps: the step of edit 1 is dropped, and edits 2 to 31
    // remain.
    for (int i = 1; i <= 31; ++i)
        Edit(undo, {&a.m_Name}, wxString::Format("v%d", i));
    EXPECT_EQ(undo.GetUndoList().size(), 30u);
    // Thirty undos go back to the value before edit 2; edit 1 is lost.
    for (int i = 31; i >= 2; --i)
    {
        // Undoing edit i restores v(i-1): edit 31 gives v30, and edit 2, the last one kept, gives
        // v1.
        undo.Undo();
        EXPECT_EQ(a.m_Name.m_Value, wxString::Format("v%d", i - 1));
    }
    EXPECT_FALSE(undo.CanUndo());
    // With nothing left to undo, this call leaves v1 in place; the value "one" from before edit 1
    // cannot be reached.
    undo.Undo();
    EXPECT_EQ(a.m_Name.m_Value, "v1");
    EXPECT_EQ(undo.GetRedoList().size(), 30u);
    undo.Redo();
    EXPECT_EQ(a.m_Name.m_Value, "v2");
}

TEST_F(UndoTest, UndoAndRedoRestoreEveryObjectOfAStepAndNotifyWithTheIdentifier)
{
    a.m_Name.SetId(4);
    a.m_Name.m_Value = "a0";
    b.m_Name.m_Value = "b0";
    Edit(undo, {&a.m_Name, &b.m_Name}, "x");
    undo.Undo();
    EXPECT_EQ(a.m_Name.m_Value, "a0");
    EXPECT_EQ(b.m_Name.m_Value, "b0");
    // One step restores both objects but yields one event here, because only a is observed; its
    // integer is the identifier set on a.m_Name.
    auto changed = observer.OfType(bxEVT_PROPERTY_CHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].integer, 4);
    EXPECT_EQ(changed[0].clientData, nullptr);
    EXPECT_TRUE(a.IsChanged());

    undo.Redo();
    EXPECT_EQ(a.m_Name.m_Value, "x");
    EXPECT_EQ(b.m_Name.m_Value, "x");
    EXPECT_EQ(observer.Count(bxEVT_PROPERTY_CHANGED), 2u);
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
}

TEST_F(UndoTest, ANewEditKeepsTheRedoList)
{
    a.m_Name.m_Value = "0";
    Edit(undo, {&a.m_Name}, "1");
    undo.Undo(); // back to "0", redo holds "1"
    // This edit comes after an undo, yet the redo list still holds the name step, so Redo brings
    // back "1" and the new ID stays.
    Edit(undo, {&a.m_Id}, "new id");
    undo.Redo();
    EXPECT_EQ(a.m_Name.m_Value, "1");
    EXPECT_EQ(a.m_Id.m_Value, "new id");
}

TEST_F(UndoTest, NotUndoablePropertiesRecordNothing)
{
    // With the flag set, the step is still opened but records nothing; undoing that empty step
    // restores nothing and sends no event.
    a.m_Name.SetFlag(bxPROPERTY_NO_UNDO);
    a.m_Name.m_Value = "0";
    Edit(undo, {&a.m_Name}, "1");
    ASSERT_EQ(undo.GetUndoList().size(), 1u);
    EXPECT_TRUE(undo.GetUndoList().front().empty());
    undo.Undo();
    EXPECT_EQ(a.m_Name.m_Value, "1");
    EXPECT_EQ(observer.Count(bxEVT_PROPERTY_CHANGED), 0u);
}

TEST_F(UndoTest, ValuesRecordedWithoutAStepOrWithoutACopyAreDropped)
{
    // No step is open yet, so the controller releases the copy instead of keeping it.
    undo.AddUndoValue(&a.m_Name, a.m_Name.CopyValue()); // no step: released (the sanitizer sees a leak otherwise)
    EXPECT_FALSE(undo.CanUndo());
    undo.BeginUndoStep();
    undo.AddUndoValue(&a.m_Generic, a.m_Generic.CopyValue()); // a category has no value
    EXPECT_TRUE(undo.GetUndoList().front().empty());
}

TEST_F(UndoTest, DeletingAnObjectPurgesItsEntries)
{
    // doomed records into the same controller. Destroying it removes its entries, so step one
    // keeps only a's entry and step two is left empty.
    auto doomed = std::make_unique<TestObject>();
    doomed->SetUndoController(&undo);
    a.m_Name.m_Value = "a0";
    Edit(undo, {&a.m_Name, &doomed->m_Name}, "x");
    Edit(undo, {&doomed->m_Id}, "y");
    doomed.reset();
    EXPECT_EQ(undo.GetUndoList().size(), 2u); // steps stay, possibly empty
    undo.Undo();                              // the emptied step: nothing
    EXPECT_EQ(a.m_Name.m_Value, "x");
    undo.Undo();
    EXPECT_EQ(a.m_Name.m_Value, "a0");
}

TEST_F(UndoTest, DeletingAPropertyPurgesItsEntries)
{
    // Initialised with a as owner. Once it is destroyed, its entry leaves the step and only
    // a.m_Name's entry remains, which restores the initial "one".
    auto extra = std::make_unique<bxtest::TextProperty>();
    extra->Init(&a, "Extra");
    Edit(undo, {extra.get(), &a.m_Name}, "x");
    extra.reset();
    ASSERT_EQ(undo.GetUndoList().front().size(), 1u);
    undo.Undo();
    EXPECT_EQ(a.m_Name.m_Value, "one");
}

TEST_F(UndoTest, EmptyListsDoNothing)
{
    undo.Undo();
    undo.Redo();
    EXPECT_EQ(observer.events.size(), 0u);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
}

TEST_F(UndoTest, CancelDropAndClear)
{
    Edit(undo, {&a.m_Name}, "1");
    Edit(undo, {&a.m_Name}, "2");
    Edit(undo, {&a.m_Name}, "3");
    // The third step is discarded without restoring anything, so the next Undo reverts edit 2 and
    // gives "1", the value from before it.
    undo.CancelLastStep(); // the grid cancels after the confirmation question
    undo.Undo();
    EXPECT_EQ(a.m_Name.m_Value, "1");
    // Removes edit 1's step, leaving nothing to undo while edit 2 stays in the redo list.
    undo.DropOldestStep();
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_TRUE(undo.CanRedo());
    undo.Clear();
    EXPECT_FALSE(undo.CanRedo());
}
