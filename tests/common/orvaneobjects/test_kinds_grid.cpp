// The property kinds' rows inside a real property grid: children, choices
// replaced while shown, and texts set back after an edit.
#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanegpio.h"
#include "common/orvaneobjects/orvaneproperties.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/modelfakes.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

namespace
{
// Each property is bound to this fake device through Init, so the writes a property makes after a
// grid edit land in the fake's records, gpioWrites and userBlocks, which the tests then inspect.
struct Device : bxtest::FakeDevice
{
    Device()
    {
        m_Level.Init(this, "Main Volume", 24, 150, bxPG_LABEL, 0, 231);
        m_User.Init(this, "User", 2, 0);
        m_Input.Init(this, "Input 5", true, 4, 0);
        m_Load.Init(this, "Load Audio Settings", bxPG_LABEL, 0);
    }
    oxDBProperty m_Level;
    oxDeviceUserProperty m_User;
    oxGPIOProperty m_Input;
    oxAudioSettingsProperty m_Load;
};

class KindsGridTest : public bxtest::GlobalPoolsTest
{
protected:
    // The pools get one user and one audio preset, "Podium", so the user row can show a name and
    // the load row has a single preset to offer.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid");
        grid = new wxPropertyGrid(frame, wxID_ANY);
        g_UserPool->Add(new bxtest::FakeUser(7, "Carla"));
        auto* preset = new oxOrvaneAudioSetting();
        preset->m_Name.SetValue("Podium");
        g_AudioSettingPool->Add(preset);
    }
    void TearDown() override
    {
        // The grid is emptied before its frame is destroyed, so the rows are removed while the
        // grid still exists.
        grid->Clear();
        frame->Destroy();
    }
    wxFrame* frame = nullptr;
    wxPropertyGrid* grid = nullptr;
    // As a member, the device is built anew for each test, before SetUp runs.
    Device device;
};
}

TEST_F(KindsGridTest, GpioEditInAShownGridOffersTheNewModesOptions)
{
    // Starting from a packed value, the mode child (item 0) is set to 3 in the grid and read back.
    // The second child's choice list is then rebuilt to 97 entries, the row text is rewritten, and
    // the last recorded write carries the new mode 3.
    device.m_Input.SetPackedValue(0x0301);
    wxPGProperty* row = device.m_Input.AddPropertyToPropertyGrid(grid);
    ASSERT_EQ(grid->GetPropertyByName("Input 5"), row);
    wxPGProperty* mode = row->Item(0);
    grid->SetPropertyValue(mode, 3L);
    device.m_Input.SetValueFromGridProperty(mode, nullptr);
    EXPECT_EQ(grid->GetPropertyValueAsString(row), "Cue, Aknowledge, Normally Open");
    EXPECT_EQ(row->Item(1)->GetChoices().GetCount(), 97u);
    EXPECT_EQ(grid->GetPropertyValueAsString(row->Item(1)), "Aknowledge");
    EXPECT_EQ(device.gpioWrites.back(), (std::pair<int, uint16_t>{0x8110, 0x0003}));
}

TEST_F(KindsGridTest, LevelUserAndButtonRowsShowTheirValues)
{
    wxPGProperty* level = device.m_Level.AddPropertyToPropertyGrid(grid);
    EXPECT_EQ(grid->GetPropertyValueAsString(level), "0.0 dB");
    // Typing "Max" as text sets the raw value to 255, and the row text is rewritten as "12.0 dB
    // (Max)".
    grid->SetPropertyValue(level, "Max");
    device.m_Level.SetValueFromGridProperty(level, nullptr);
    EXPECT_EQ(device.m_Level.GetRawValue(), 255);
    EXPECT_EQ(grid->GetPropertyValueAsString(level), "12.0 dB (Max)");

    // The user row has two children. Child 1 shows the pool's user name, and an edit of child 0 to
    // 256 changes GetUser(0) and records a write of block 0 only.
    device.m_User.SetUser(263, 1);
    wxPGProperty* users = device.m_User.AddPropertyToPropertyGrid(grid);
    ASSERT_EQ(users->GetChildCount(), 2u);
    EXPECT_EQ(grid->GetPropertyValueAsString(users->Item(1)), "Carla");
    grid->SetPropertyValue(users->Item(0), 256L);
    device.m_User.SetValueFromGridProperty(users->Item(0), nullptr);
    EXPECT_EQ(device.m_User.GetUser(0), 256);
    EXPECT_EQ(device.userBlocks, std::vector<int>{0});

    wxPGProperty* load = device.m_Load.AddPropertyToPropertyGrid(grid);
    // The load row uses the choice-and-button editor and shows "None" until index 0 is picked.
    // After that it shows the first pool preset's name.
    EXPECT_EQ(load->GetEditorClass(), wxPGEditor_ChoiceAndButton);
    EXPECT_EQ(grid->GetPropertyValueAsString(load), "None");
    grid->SetPropertyValue(load, 0L);
    device.m_Load.SetValueFromGridProperty(load, nullptr);
    EXPECT_EQ(device.m_Load.GetChosenValue(), 0);
    EXPECT_EQ(grid->GetPropertyValueAsString(load), "Podium");
}
