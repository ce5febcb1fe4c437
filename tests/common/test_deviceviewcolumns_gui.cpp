// The main frame's device list has the device's list columns, so a located
// device shows up with its name, type and address.
#include "common/deviceview.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "library/acn/acncomponentinfo.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/object/pool.h"
#include "tests/common/mainframefixture.h"

#include <gtest/gtest.h>
#include <wx/dataview.h>

namespace
{
class DeviceViewColumns : public bxtest::MainFrameTest
{
};

TEST_F(DeviceViewColumns, TheDeviceListShowsALocatedDevicesNameTypeAndAddress)
{
    Start();
    oxDeviceDataView* view = m_Frame->GetDeviceView();
    ASSERT_NE(view, nullptr);
    const wxArrayString& labels = view->GetColumnLabels();
    for (const char* label : {"Device Name", "Type", "IP Address"})
        EXPECT_NE(labels.Index(label), wxNOT_FOUND) << label;
    // Every heading has a column, plus the empty one that takes the rest.
    EXPECT_EQ(view->GetGrid()->GetColumnCount(), labels.GetCount() + 1);

    bxAcnComponentInfo info;
    info.m_AddressCount = 1;
    info.m_Addresses[0] = bxtest::Ip(127, 0, 0, 2);
    auto* device = new oxOrvaneDevice(nullptr, &info);
    device->m_DeviceName.SetValue("Pack 1");
    g_DevicePool->Add(device);
    ASSERT_EQ(view->GetObjects().size(), 1u);

    wxDataViewModel* model = view->GetGrid()->GetModel();
    ASSERT_NE(model, nullptr);
    wxDataViewItemArray rows;
    ASSERT_EQ(model->GetChildren(wxDataViewItem(), rows), 1u);
    auto cell = [&](const char* label) {
        const int column = labels.Index(label);
        wxVariant value;
        model->GetValue(value, rows[0], static_cast<unsigned>(column));
        if (value.GetType() == "wxDataViewIconText")
        {
            wxDataViewIconText text;
            text << value;
            return text.GetText();
        }
        return value.GetString();
    };
    EXPECT_EQ(cell("Device Name"), "Pack 1");
    EXPECT_EQ(cell("IP Address"), "127.0.0.2");
    EXPECT_TRUE(CloseAnswering(wxNO));
}

// Closing with the device list on show deletes the devices while the
// control still draws: it must read none of their rows afterwards.
TEST_F(DeviceViewColumns, ClosingWithTheDeviceListOnShowReadsNoDeletedRow)
{
    Start();
    m_Frame->SetSize(0, 0, 1024, 700);
    m_Frame->Show();
    Command(oxOrvaneControlFrame::ID_SHOW_DEVICES);
    for (unsigned i = 0; i < 5; ++i)
    {
        bxAcnComponentInfo info;
        info.m_AddressCount = 1;
        info.m_Addresses[0] = bxtest::Ip(127, 0, 0, 2 + i);
        g_DevicePool->Add(new oxOrvaneDevice(nullptr, &info));
    }
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    ASSERT_EQ(m_Frame->GetDeviceView()->GetObjects().size(), 5u);
    EXPECT_TRUE(CloseAnswering(wxNO));
}

} // namespace
