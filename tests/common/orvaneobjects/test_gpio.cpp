// Contact-closure functions: the choice tables, packing, texts, addresses,
// grid edits that write to the device, merging, and undo that writes too.
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegpio.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "tests/common/orvaneobjects/modelfakes.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>

#include <wx/xml/xml.h>

#include <memory>

namespace
{
using Tables = oxGPIOChoiceTables;
using Write = std::pair<int, uint16_t>;

// Tests a contact-closure property that packs a mode, an option and a contact type into one 16-bit
// value and shows them in the grid as a row with three choice children. Each GPIOTest builds the
// global choice tables in SetUp and deletes them in TearDown, and the final plain test runs with
// no tables at all. The Device fake owns the property and records each device write as an address
// and packed-value pair, so a test can tell which calls reach the device: grid edits and undo do,
// while plain setters, copies and saves do not. Choosing a mode swaps the option child's list
// through the tables' Select.
struct Device : bxtest::FakeDevice
{
    // The label is "Input" or "Output" with the one-based index, so index 4 gives "Input 5". The
    // packed value is set after Init, so tests that check the modified flag clear it first.
    Device(bool input, int index, uint16_t packed = 0)
    {
        m_Function.Init(this, wxString::Format(input ? "Input %d" : "Output %d", index + 1), input, index, 0);
        m_Function.SetPackedValue(packed);
    }
    // Initialised with the fake device as its owner, so its grid edits and undo writes land in
    // that device's gpioWrites.
    oxGPIOProperty m_Function;
};

// Gives the text the grid shows for a row, built from the row's current value. For a GPIO row this
// is the mode, option and type labels joined by commas, as the text tests show.
wxString RowText(wxPGProperty* row)
{
    wxVariant value = row->GetValue();
    return row->ValueToString(value, 0);
}

// Each test gets a fresh table object in the global, and the global is null again after each test.
class GPIOTest : public testing::Test
{
protected:
    void SetUp() override { g_GPIOChoiceTables = new oxGPIOChoiceTables(); }
    void TearDown() override
    {
        delete g_GPIOChoiceTables;
        // Reset to null so the plain TEST at the end, which asserts the global is null, sees no
        // dangling pointer.
        g_GPIOChoiceTables = nullptr;
    }
    const Tables& tables() const { return *g_GPIOChoiceTables; }
};
}

// Each case names a list, its expected size and one entry, and each entry's value equals its
// position. The cue option list holds 97 entries: entry 0, then one block of 32 per action
// starting at 1, 33 and 65. So Hold on channel 8 is 32 + 8 = 40, and Go on channel 32 is 64 + 32 =
// 96.
TEST_F(GPIOTest, ChoiceListsHoldTheirEntries)
{
    const struct
    {
        int list;
        unsigned int count;
        int value;
        const char* label;
    } cases[] = {
        {Tables::INPUT_MODES, 4, 3, "Cue"},
        {Tables::INPUT_CALL_OPTIONS, 33, 0, "All Channels"},
        {Tables::INPUT_CALL_OPTIONS, 33, 32, "Channel 32"},
        {Tables::INPUT_TALK_OPTIONS, 33, 0, "Answer"},
        {Tables::INPUT_CUE_OPTIONS, 97, 0, "Aknowledge"},
        {Tables::INPUT_CUE_OPTIONS, 97, 1, "Send Att Channel 1"},
        {Tables::INPUT_CUE_OPTIONS, 97, 33, "Send Hold Channel 1"},
        {Tables::INPUT_CUE_OPTIONS, 97, 40, "Send Hold Channel 8"},
        {Tables::INPUT_CUE_OPTIONS, 97, 65, "Send Go Channel 1"},
        {Tables::INPUT_CUE_OPTIONS, 97, 96, "Send Go Channel 32"},
        {Tables::NO_OPTIONS, 1, 0, "-"},
        {Tables::OUTPUT_MODES, 5, 3, "Cue Receive"},
        {Tables::OUTPUT_MODES, 5, 4, "Talk"},
        {Tables::OUTPUT_CHANNEL_OPTIONS, 33, 0, "Any Channel"},
        {Tables::OUTPUT_CALL_OPTIONS, 33, 17, "Channel 17"},
        {Tables::OUTPUT_CUE_OPTIONS, 11, 7, "Hold Attention Blink"},
        {Tables::OUTPUT_CUE_OPTIONS, 11, 10, "Attention Go"},
        {Tables::CONTACT_TYPES, 2, 1, "Normally Closed"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.label);
        const wxPGChoices& list = tables().GetList(k.list);
        // ASSERT stops the loop before indexing past a list that came out shorter than expected.
        ASSERT_EQ(list.GetCount(), k.count);
        ASSERT_LT(static_cast<unsigned int>(k.value), list.GetCount());
        EXPECT_EQ(list.GetValue(static_cast<unsigned int>(k.value)), k.value); // value is the position
        EXPECT_EQ(list.GetLabel(static_cast<unsigned int>(k.value)), k.label);
    }
    // The output call list is a copy, not the same list.
    EXPECT_NE(&tables().GetList(Tables::OUTPUT_CALL_OPTIONS), &tables().GetList(Tables::OUTPUT_CHANNEL_OPTIONS));
    // wxPGChoices can share their data by reference. Differing data pointers show that the two
    // lists were not made by sharing one store.
    EXPECT_NE(tables().GetList(Tables::OUTPUT_CALL_OPTIONS).GetDataPtr(),
              tables().GetList(Tables::OUTPUT_CHANNEL_OPTIONS).GetDataPtr());
}

// Mode -1 asks for the mode list itself. Any other mode gives that mode's option list, and modes
// without options or out of range give NO_OPTIONS. Input modes run 0 to 3 and output modes 0 to 4,
// and output modes 1 and 4 both use the channel list.
TEST_F(GPIOTest, SelectPicksTheListForDirectionAndMode)
{
    const struct
    {
        bool input;
        int mode;
        int list;
    } cases[] = {
        {true, -1, Tables::INPUT_MODES},          {true, 0, Tables::NO_OPTIONS},
        {true, 1, Tables::INPUT_TALK_OPTIONS},    {true, 2, Tables::INPUT_CALL_OPTIONS},
        {true, 3, Tables::INPUT_CUE_OPTIONS},     {true, 4, Tables::NO_OPTIONS},
        {true, -2, Tables::NO_OPTIONS},           {false, -1, Tables::OUTPUT_MODES},
        {false, 0, Tables::NO_OPTIONS},           {false, 1, Tables::OUTPUT_CHANNEL_OPTIONS},
        {false, 2, Tables::OUTPUT_CALL_OPTIONS},  {false, 3, Tables::OUTPUT_CUE_OPTIONS},
        {false, 4, Tables::OUTPUT_CHANNEL_OPTIONS}, {false, 5, Tables::NO_OPTIONS},
        {false, 255, Tables::NO_OPTIONS},
    };
    // Compares addresses, so Select must return the very list object the tables hold, not a copy
    // of it.
    for (const auto& k : cases)
        EXPECT_EQ(&tables().Select(k.input, k.mode), &tables().GetList(k.list))
            << (k.input ? "input" : "output") << " mode " << k.mode;
}

// The low byte is the mode, bits 8 to 14 the option and bit 15 the contact type. 0x2803 gives mode
// 3, option 0x28 = 40, type clear. 0xFFFF gives 255, 127 and set, so the option keeps only seven
// bits.
TEST_F(GPIOTest, PackedValueSplitsIntoModeOptionAndType)
{
    const struct
    {
        uint16_t packed;
        int mode;
        int option;
        bool type;
    } cases[] = {
        {0x8301, 1, 3, true}, {0x2803, 3, 40, false}, {0x0000, 0, 0, false},
        {0xFFFF, 255, 127, true}, {0x7F00, 0, 127, false}, {0x80FF, 255, 0, true},
    };
    for (const auto& k : cases)
    {
        // The device starts at packed value 0 and the flag is cleared. So the modified check sees
        // only this SetPackedValue, and setting 0 again leaves the flag clear.
        Device d(true, 0);
        d.m_Function.SetModified(false);
        d.m_Function.SetPackedValue(k.packed);
        EXPECT_EQ(d.m_Function.GetMode(), k.mode) << std::hex << k.packed;
        EXPECT_EQ(d.m_Function.GetOption(), k.option) << std::hex << k.packed;
        EXPECT_EQ(d.m_Function.GetType(), k.type) << std::hex << k.packed;
        // The whole value reads back unchanged, even for modes past the mode list, so splitting it
        // loses no bits.
        EXPECT_EQ(d.m_Function.GetValueAsInt(), k.packed);
        EXPECT_EQ(d.m_Function.IsModified(), k.packed != 0);
    }
}

// SetValue addresses items by index: 0 mode, 1 option, 2 type. From 0x0301, option 2 gives 0x0201.
// A type of 5 sets bit 15 just as 1 would, giving 0x8201, and index 3 changes nothing.
TEST_F(GPIOTest, SetValueChangesOneItem)
{
    Device d(true, 0, 0x0301);
    d.m_Function.SetModified(false);
    // Writing the mode the value already has does not count as a change.
    d.m_Function.SetValue(wxVariant(1L), 0); // same mode
    EXPECT_FALSE(d.m_Function.IsModified());
    d.m_Function.SetValue(wxVariant(2L), 1);
    EXPECT_EQ(d.m_Function.GetValueAsInt(), 0x0201);
    EXPECT_TRUE(d.m_Function.IsModified());
    d.m_Function.SetValue(wxVariant(5L), 2); // non-zero is "Normally Closed"
    EXPECT_EQ(d.m_Function.GetValueAsInt(), 0x8201);
    d.m_Function.SetValue(wxVariant(3L), 3); // no such item
    EXPECT_EQ(d.m_Function.GetValueAsInt(), 0x8201);
    EXPECT_TRUE(d.gpioWrites.empty()); // only grid edits and undo write
}

// The text is the mode, option and type labels joined by ", ". Mode 0 gives only "-", whatever the
// option and type. A mode past the mode list gives "?" followed by the "-" of NO_OPTIONS. An
// option past its list gives "?", as option 40 does in the 33-entry talk list for 0x2801. Mode 1
// reads Talk for inputs and Active for outputs.
TEST_F(GPIOTest, TextsNameModeOptionAndType)
{
    const struct
    {
        bool input;
        uint16_t packed;
        const char* text;
    } cases[] = {
        {true, 0x8301, "Talk, Channel 3, Normally Closed"},
        {false, 0x8301, "Active, Channel 3, Normally Closed"},
        {true, 0x2803, "Cue, Send Hold Channel 8, Normally Open"},
        {true, 0x0002, "Call, All Channels, Normally Open"},
        {true, 0xAB00, "-"},
        {false, 0x8000, "-"},
        {false, 0x0007, "?, -, Normally Open"},
        {true, 0x2801, "Talk, ?, Normally Open"},
        {false, 0x0A03, "Cue Receive, Attention Go, Normally Open"},
        {false, 0x0004, "Talk, Any Channel, Normally Open"},
        {false, 0x8002, "Call, Any Channel, Normally Closed"},
    };
    for (const auto& k : cases)
    {
        Device d(k.input, 0, k.packed);
        EXPECT_EQ(d.m_Function.GetValueAsString(0), k.text) << std::hex << k.packed;
    }
}

// Inputs sit at 0x8100 and outputs at 0x8102, each plus four per index. Input 4 is 0x8100 + 16 =
// 0x8110, and output 31 is 0x8102 + 124 = 0x817E.
TEST_F(GPIOTest, AddressesFollowDirectionAndIndex)
{
    const struct
    {
        bool input;
        int index;
        int address;
    } cases[] = {{true, 0, 0x8100}, {true, 4, 0x8110}, {true, 31, 0x817C},
                 {false, 0, 0x8102}, {false, 1, 0x8106}, {false, 31, 0x817E}};
    for (const auto& k : cases)
        EXPECT_EQ(Device(k.input, k.index).m_Function.GetAddress(), k.address);
}

// 0x8301 puts mode 1, option 3 and type 1 into the three children. Their choice counts come from
// the input mode list, the talk option list for mode 1 and the contact types.
TEST_F(GPIOTest, GridRowHasThreeChoiceChildren)
{
    Device d(true, 4, 0x8301);
    // A dotted path to a child under the row's label matches, while the bare label does not.
    EXPECT_TRUE(d.m_Function.MatchesName("Input 5.Option"));
    EXPECT_FALSE(d.m_Function.MatchesName("Input 5"));
    // The returned row is owned by the caller and freed here by the unique_ptr. No grid is passed.
    std::unique_ptr<wxPGProperty> row(d.m_Function.AddPropertyToPropertyGrid(nullptr));
    ASSERT_EQ(row->GetChildCount(), 3u);
    EXPECT_EQ(row->GetLabel(), "Input 5");
    EXPECT_EQ(RowText(row.get()), "Talk, Channel 3, Normally Closed");
    const char* names[] = {"Mode", "Option", "Type"};
    const long values[] = {1, 3, 1};
    const unsigned int counts[] = {4, 33, 2};
    for (unsigned int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(row->Item(i)->GetName(), names[i]);
        EXPECT_EQ(row->Item(i)->GetValue().GetLong(), values[i]);
        EXPECT_EQ(row->Item(i)->GetChoices().GetCount(), counts[i]);
    }
}

// A grid edit is simulated by setting the child's value and then handing that child to
// SetValueFromGridProperty, as the grid would.
TEST_F(GPIOTest, ChangingTheModeResetsTheOptionAndWritesTheDevice)
{
    Device d(true, 4, 0x0301); // input 5: Talk, Channel 3
    std::unique_ptr<wxPGProperty> row(d.m_Function.AddPropertyToPropertyGrid(nullptr));
    wxPGProperty* mode = row->Item(0);
    mode->SetValue(wxVariant(3L));
    // Changing mode 1 to 3 resets the option to 0. The packed value 0x0003 is then written at
    // input 5's address, 0x8100 + 4 * 4 = 0x8110.
    EXPECT_FALSE(d.m_Function.SetValueFromGridProperty(mode, nullptr));
    EXPECT_EQ(d.m_Function.GetMode(), 3);
    EXPECT_EQ(d.m_Function.GetOption(), 0);
    EXPECT_EQ(d.gpioWrites, (std::vector<Write>{{0x8110, 0x0003}}));
    // The row's option child now offers the 97 cue options and shows the reset option 0, in line
    // with the stored value.
    wxPGProperty* option = row->Item(1);
    EXPECT_EQ(option->GetValue().GetLong(), 0);
    ASSERT_EQ(option->GetChoices().GetCount(), 97u);
    EXPECT_EQ(option->GetChoices().GetLabel(0), "Aknowledge");
    EXPECT_EQ(RowText(row.get()), "Cue, Aknowledge, Normally Open");

    // Option 40 packs as 0x28 in the high byte, giving 0x2803, and is written to the same address.
    option->SetValue(wxVariant(40L));
    d.m_Function.SetValueFromGridProperty(option, nullptr);
    EXPECT_EQ(d.gpioWrites.back(), (Write{0x8110, 0x2803}));
    EXPECT_EQ(RowText(row.get()), "Cue, Send Hold Channel 8, Normally Open");
}

// Output index 0 sits at 0x8102. Setting the Type child sets bit 15, so 0x0501 becomes 0x8501
// while option 5 stays.
TEST_F(GPIOTest, ChangingTheTypeOfOutputOneWritesItsAddress)
{
    Device d(false, 0, 0x0501);
    std::unique_ptr<wxPGProperty> row(d.m_Function.AddPropertyToPropertyGrid(nullptr));
    row->Item(2)->SetValue(wxVariant(1L));
    d.m_Function.SetValueFromGridProperty(row->Item(2), nullptr);
    EXPECT_EQ(d.m_Function.GetOption(), 5); // kept: only the mode resets it
    EXPECT_EQ(d.gpioWrites, (std::vector<Write>{{0x8102, 0x8501}}));

    // The parent row itself: its text comes back, the function is written again.
    row->SetValue(wxVariant("typed over"));
    // Text typed into the parent row is not parsed. The row gets the computed text back, and the
    // unchanged value 0x8501 is written a second time, bringing the count to 2.
    d.m_Function.SetValueFromGridProperty(row.get(), nullptr);
    EXPECT_EQ(RowText(row.get()), "Active, Channel 5, Normally Closed");
    EXPECT_EQ(d.gpioWrites.size(), 2u);
    EXPECT_EQ(d.gpioWrites.back(), (Write{0x8102, 0x8501}));
}

// The owner is a plain bxObjectWithProperties rather than a device, so there is no write log. The
// edit must still go through and change the mode to 2.
TEST_F(GPIOTest, APropertyOffADeviceWritesNothing)
{
    bxObjectWithProperties notADevice;
    oxGPIOProperty p;
    p.Init(&notADevice, "Input 1", true, 0, 0);
    std::unique_ptr<wxPGProperty> row(p.AddPropertyToPropertyGrid(nullptr));
    row->Item(0)->SetValue(wxVariant(2L));
    p.SetValueFromGridProperty(row->Item(0), nullptr);
    EXPECT_EQ(p.GetMode(), 2);
}

// a and c hold 0x0301 and b holds 0x0501, so b differs only in the option. Merging c leaves the
// row specified. Merging b marks the Option child unspecified and the parent with it, while Mode
// and Type stay set.
TEST_F(GPIOTest, MergeMarksTheDifferingChildAndTheParent)
{
    Device a(true, 0, 0x0301), b(true, 0, 0x0501), c(true, 0, 0x0301);
    std::unique_ptr<wxPGProperty> row(a.m_Function.AddPropertyToPropertyGrid(nullptr));
    c.m_Function.MergeIntoGridProperty(row.get());
    EXPECT_FALSE(row->IsValueUnspecified());
    b.m_Function.MergeIntoGridProperty(row.get());
    EXPECT_TRUE(row->IsValueUnspecified());
    EXPECT_FALSE(row->Item(0)->IsValueUnspecified());
    EXPECT_TRUE(row->Item(1)->IsValueUnspecified());
    EXPECT_FALSE(row->Item(2)->IsValueUnspecified());
}

// The undo step holds a copy of the value from before the grid edit. Undo puts back 0x0301 and
// Redo 0x0003, each writing to 0x8110, so there are three writes in all: the edit, the undo and
// the redo.
TEST_F(GPIOTest, UndoAndRedoWriteTheFunctionToTheDevice)
{
    bxUndoController undo;
    Device d(true, 4, 0x0301);
    d.SetUndoController(&undo);
    std::unique_ptr<wxPGProperty> row(d.m_Function.AddPropertyToPropertyGrid(nullptr));

    undo.BeginUndoStep();
    undo.AddUndoValue(&d.m_Function, d.m_Function.CopyValue());
    row->Item(0)->SetValue(wxVariant(3L));
    d.m_Function.SetValueFromGridProperty(row->Item(0), nullptr);
    ASSERT_EQ(d.gpioWrites, (std::vector<Write>{{0x8110, 0x0003}}));

    undo.Undo();
    EXPECT_EQ(d.m_Function.GetValueAsInt(), 0x0301);
    EXPECT_EQ(d.gpioWrites.back(), (Write{0x8110, 0x0301}));
    undo.Redo();
    EXPECT_EQ(d.m_Function.GetValueAsInt(), 0x0003);
    EXPECT_EQ(d.gpioWrites.back(), (Write{0x8110, 0x0003}));
    EXPECT_EQ(d.gpioWrites.size(), 3u);
    d.SetUndoController(nullptr);
}

// Copying, comparing and XML saving do nothing for this property. a keeps 0x0301 after CopyFrom
// from 0x8203, Compare reports them equal, no attribute is written and the device sees no write.
TEST_F(GPIOTest, CopiesSavesAndComparesNothing)
{
    Device a(true, 0, 0x0301), b(true, 0, 0x8203);
    a.m_Function.CopyFrom(&b.m_Function);
    EXPECT_EQ(a.m_Function.GetValueAsInt(), 0x0301);
    EXPECT_EQ(a.m_Function.Compare(&b.m_Function), 0);
    wxXmlNode element(wxXML_ELEMENT_NODE, "Device");
    a.m_Function.SaveToXml(&element);
    EXPECT_EQ(element.GetAttributes(), nullptr);
    EXPECT_TRUE(a.gpioWrites.empty());
    // wxCreateDynamicObject builds the class by name through wxWidgets RTTI, so the class must be
    // registered for dynamic creation.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("oxGPIOProperty"));
    EXPECT_NE(dynamic_cast<oxGPIOProperty*>(made.get()), nullptr);
}

// A plain TEST, so no fixture builds the tables and the global is null. The text for 0x8301 must
// still come out as it does when the tables exist.
TEST(GPIOTables, TextsWorkBeforeTheApplicationBuiltTheTables)
{
    ASSERT_EQ(g_GPIOChoiceTables, nullptr);
    oxGPIOProperty p;
    p.Init(nullptr, "Input 1", true, 0, 0);
    p.SetPackedValue(0x8301);
    EXPECT_EQ(p.GetValueAsString(0), "Talk, Channel 3, Normally Closed");
}
