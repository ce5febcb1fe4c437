// A device's name edited in its side pane's grid shows what the device will
// hold: the first 58 bytes of the text, cut where a character begins, as
// the device link sends it.
#include "common/orvaneobjects/orvanedevice.h"
#include "library/acn/acncomponentinfo.h"
#include "library/acn/acnremotecomponentdmp.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <functional>
#include <memory>

namespace
{

class DeviceNameEdit : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "device name", wxDefaultPosition, wxSize(600, 800));
        grid = new bxPropertyGrid(frame, wxID_ANY);
        grid->m_UndoController = g_UndoController;
        bxAcnComponentInfo info;
        info.m_AddressCount = 1;
        info.m_Addresses[0] = 0x7F000002;
        device = std::make_unique<oxOrvaneDevice>(grid, &info);
        frame->Show();
    }
    void TearDown() override
    {
        device.reset();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    bxtest::ScriptedPrompt prompt{wxOK}; // the name asks before it changes
    wxFrame* frame = nullptr;
    bxPropertyGrid* grid = nullptr;
    std::unique_ptr<oxOrvaneDevice> device;
};

} // namespace

TEST_F(DeviceNameEdit, TheGridAndTheDeviceShowWhatTheDeviceHolds)
{
    const wxString a57(57, 'a');
    const wxString e2 = wxString::FromUTF8("\xC3\xA9");     // é, two bytes
    const wxString euro = wxString::FromUTF8("\xE2\x82\xAC"); // €, three bytes
    const struct
    {
        const char* what;
        wxString typed;
        wxString held;
    } cases[] = {
        {"short", "Belt Pack 1", "Belt Pack 1"},
        {"long", wxString(70, 'x'), wxString(58, 'x')},
        {"exactly 58 bytes", wxString(56, 'x') + e2, wxString(56, 'x') + e2},
        {"a two-byte letter across the limit", a57 + e2 + "b", a57},
        {"a three-byte sign across the limit", wxString(56, 'c') + euro, wxString(56, 'c')},
    };
    device->SetSelected(true);
    grid->ShowObject(device.get());
    wxPGProperty* row = nullptr;
    for (wxPropertyGridIterator it = grid->GetIterator(); !it.AtEnd() && !row; ++it)
        if ((*it)->GetLabel() == "Device Name")
            row = *it;
    ASSERT_NE(row, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(grid->ChangePropertyValue(row, wxVariant(c.typed)));
        EXPECT_EQ(device->m_DeviceName.GetValue(), c.held);
        EXPECT_EQ(row->GetValueAsString(), c.held);
        EXPECT_LE(device->m_DeviceName.GetValue().utf8_str().length(),
                  bxAcnRemoteComponentDmp::MAX_READABLE_STRING_BYTES);
    }
    device->SetSelected(false);
}

// The name a device reports (the device link sets it as text) or the model
// sets is kept as the device holds it too, whichever form it is set in.
TEST_F(DeviceNameEdit, ANameSetFromTheDeviceOrTheModelIsWhatTheDeviceHolds)
{
    const wxString a57(57, 'a');
    const wxString e2 = wxString::FromUTF8("\xC3\xA9"); // é, two bytes
    const struct
    {
        const char* what;
        std::function<void(oxDeviceTextProperty&, const wxString&)> set;
    } setters[] = {
        {"as text", [](oxDeviceTextProperty& name, const wxString& text) { name.SetValue(text); }},
        {"as a variant", [](oxDeviceTextProperty& name, const wxString& text) { name.SetValue(wxVariant(text)); }},
        {"through its base", [](oxDeviceTextProperty& name, const wxString& text) {
             static_cast<bxProperty&>(name).SetValue(wxVariant(text));
         }},
    };
    const struct
    {
        wxString given;
        wxString held;
    } texts[] = {
        {"Belt Pack 7", "Belt Pack 7"},
        {wxString(70, 'x'), wxString(58, 'x')},
        {a57 + e2 + "b", a57},
    };
    for (const auto& setter : setters)
        for (const auto& text : texts)
        {
            SCOPED_TRACE(testing::Message() << setter.what << ": " << text.given.utf8_str().length() << " bytes");
            setter.set(device->m_DeviceName, text.given);
            EXPECT_EQ(device->m_DeviceName.GetValue(), text.held);
        }
}
