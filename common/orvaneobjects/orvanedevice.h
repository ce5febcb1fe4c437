#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEDEVICE_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEDEVICE_H

// The live mirror of one intercom device on the network: its status, its
// identity, every property the program shows and edits, the user codes of
// its user slots and its own 32 channels. Each property's identifier is its
// device address, so the link and the grid find a property from an address
// and the reverse.

#include "common/orvaneobjects/orvanechannel.h"
#include "common/orvaneobjects/orvanedeviceactions.h"
#include "common/orvaneobjects/orvanegpio.h"
#include "common/orvaneobjects/orvaneproperties.h"
#include "library/propertygridbaseclasses/boolproperty.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

#include <wx/colour.h>
#include <wx/event.h>

#include <cstdint>
#include <vector>

struct bxAcnComponentInfo;
class bxPool;
class oxIntercomComponent;
class oxOrvaneAudioSetting;
class oxOrvaneGroup;
class oxOrvaneUser;

// Device events, sent with the device's immediate notification.
// Client data: the device channel (none after a "Main Volume" report);
// integer: the channel number (0 after a "Main Volume" report).
wxDECLARE_EVENT(oxEVT_CHANNEL_CHANGED, wxCommandEvent);
// Client data: the device channel; integer: the channel number.
wxDECLARE_EVENT(oxEVT_CHANNEL_MIC_STATE_CHANGED, wxCommandEvent);
// The first user slot's flag changed; no client data, integer 0.
wxDECLARE_EVENT(oxEVT_BLOCK_FLAG_CHANGED, wxCommandEvent);
// A download is complete. Client data: an oxReceivedConfig, valid only
// during the notification; integer -1.
wxDECLARE_EVENT(oxEVT_CONFIG_RECEIVED, wxCommandEvent);
// A download ended without an image. Text: why, for the operator; no
// client data; integer -1.
wxDECLARE_EVENT(oxEVT_CONFIG_FAILED, wxCommandEvent);
// An upload to the device ended without reaching it; the text is the reason.
wxDECLARE_EVENT(oxEVT_UPLOAD_FAILED, wxCommandEvent);
// The device view refreshes every row; the model never sends it.
wxDECLARE_EVENT(oxEVT_DEVICE_REFRESH_ALL, wxCommandEvent);

// What oxEVT_CONFIG_RECEIVED hands over: the image and its true length.
struct oxReceivedConfig
{
    const uint8_t* data;
    uint32_t size;
};

// The colour of a row whose microphone is open.
extern const wxColour g_MicActiveColour;

// Device addresses the model itself uses.
enum : uint32_t
{
    DMP_ADDR_DEVICE_WORD = 0x0000,
    DMP_ADDR_DEVICE_TYPE = 0x0001,
    DMP_ADDR_IDENTIFY = 0x0002,
    DMP_ADDR_USER_SLOT_COUNT = 0x0003,
    DMP_ADDR_DEVICE_NAME = 0x0004,
    DMP_ADDR_FIRMWARE = 0x0040,
    DMP_ADDR_CONFIG_TIMESTAMP = 0x00F0,
    DMP_ADDR_CONFIG_NAME = 0x00F1,
    DMP_ADDR_TRANSFER_CONTROL = 0x00F8,
    DMP_ADDR_TRANSFER_DATA = 0x00F9,
    DMP_ADDR_USER_SLOT_BASE = 0x2000,
    DMP_ADDR_CHANNEL_BASE = 0x2200,
    DMP_ADDR_GPIO_SOURCE = 0x8000,
    DMP_ADDR_GPIO_INPUT_COUNT = 0x8001,
    DMP_ADDR_GPIO_OUTPUT_COUNT = 0x8002,
    DMP_ADDR_GPIO_BASE = 0x8100,
};

// Sub-addresses inside a user slot's block.
enum : uint32_t
{
    DMP_SLOT_USER = 0x000,
    DMP_SLOT_NAME = 0x001,
    DMP_SLOT_SELECT = 0x00F,
    DMP_SLOT_MAIN_VOLUME = 0x020,
    DMP_SLOT_FLAG = 0x040,
    DMP_SLOT_GAIN = 0x044,
    DMP_SLOT_GAIN_RANGE = 0x047,
    DMP_SLOT_LINE_IN_DESTINATION = 0x050,
    DMP_SLOT_LINE_OUT_SOURCE = 0x058,
    DMP_SLOT_TEXT_MESSAGE = 0x103,
    DMP_SLOT_CHANNEL_COUNT = 0x1FF,
};

// Fields of a channel entry; an entry spans 64 addresses.
enum : uint32_t
{
    DMP_CHANNEL_TARGET = 0,
    DMP_CHANNEL_VOLUME = 1,
    DMP_CHANNEL_ENABLED = 2,
    DMP_CHANNEL_TALK_ENABLE = 3,
    DMP_CHANNEL_MIC_STATE = 4,
    DMP_CHANNEL_CALL_RECEIVE = 5,
    DMP_CHANNEL_CALL_SEND = 6,
    DMP_CHANNEL_ENHANCED = 7,
    DMP_CHANNEL_ALTERNATIVE_ID = 8,
    DMP_CHANNEL_FIELD_COUNT = 9,
    DMP_CHANNEL_STRIDE = 64,
};

// The address of field f of channel number n (1 to 32).
constexpr uint32_t oxChannelAddress(int number, uint32_t field)
{
    return DMP_ADDR_CHANNEL_BASE + DMP_CHANNEL_STRIDE * static_cast<uint32_t>(number - 1) + field;
}

// A device's channels, inputs, outputs and user slots are counted up to this.
constexpr int oxMAX_DEVICE_CHANNELS = 32;
constexpr int oxMAX_GPIO = 32;

// The part of a device that the link needs: the pool it belongs to, its
// component, and the link's entry points.
class oxAcnOrvaneDevice : public bxObjectWithPropertiesDV
{
public:
    // Null information gives a component without information.
    oxAcnOrvaneDevice(bxSelectionContainer* grid, const bxAcnComponentInfo* info);
    ~oxAcnOrvaneDevice() override;

    // Called when the reported configuration time stamp changes.
    virtual void OnConfigTimeStampChanged();
    // Asks the device for every property that has an address (any status
    // but 0).
    virtual void RequestProperties(int status);
    // Writes a trace line only.
    virtual void OnDmpPropertyGetReply(uint32_t address, const uint8_t* data, uint16_t length);
    virtual void OnDmpReserved(uint32_t address, const uint8_t* data, uint16_t length);

    oxIntercomComponent* GetComponent() const { return m_Component; }
    bxPool* GetPool() const { return m_Pool; }

private:
    bxPool* m_Pool;
    oxIntercomComponent* m_Component;
};

// One intercom device.
class oxOrvaneDevice : public oxAcnOrvaneDevice, public oxDeviceActions
{
public:
    // An empty device (component without information, no properties).
    oxOrvaneDevice();
    oxOrvaneDevice(bxSelectionContainer* grid, const bxAcnComponentInfo* info);
    ~oxOrvaneDevice() override;
    // A device that only carries the properties, for a list to build its
    // columns from: no session, no channels, and it takes in no other device.
    static oxOrvaneDevice* CreateTemplate();

    // Settings only: identity, state, user slots, counts and visibility
    // stay this device's own; the result is written to the device.
    void CopyFrom(bxObjectWithProperties* other) override;
    void UpdateChoices(bxProperty* property, wxPGChoices& choices) override;
    int GetImageIndex(int column) override;
    bool GetAttr(unsigned int column, wxDataViewItemAttr& attribute) override;

    // The reported configuration is the one being edited.
    bool IsRunningCurrentConfig() const;
    // What the operator is told the device as: its name, or, while it has
    // told none (a device heard from before its name was read), the
    // address it was found at, which the device list shows too.
    wxString GetNameToTell() const;

    // Connection status: 0 disconnected, 1 connected, 2 lost.
    void SetStatus(int status);
    int GetStatus() const { return m_StatusMirror; }

    // User links; slot -1 means every slot the device reported.
    void LinkUsers(int slot);
    void UnlinkUsers(int slot);
    void NotifyUsers(int slot);

    // oxDeviceActions
    void SendUserBlock(int slot) override;
    void LoadAudioSettings(oxOrvaneAudioSetting* preset) override;
    void SendGPIOFunction(int address, uint16_t packedValue) override;

    void SendProperty(uint32_t address);
    void SendAllProperties();
    void SendIdentify();
    void SetMicOff(int slot, int channelIndex);
    void SendText(int slot, const wxString& text);
    int FindChannelNumberForGroup(const oxOrvaneGroup* group) const;
    void SyncUserFromDevice();
    bool IsMicOn(int channelIndex) const;

    void SetGpioInputCount(int count);
    void SetGpioOutputCount(int count);
    void ShowLineIn(bool on);
    void ShowLineOut(bool on);
    void UpdateConfigText();

    // The number of user slots; rebuilds the "User" property when it changes.
    void SetUserCount(int count);
    int GetUserCount() const { return m_UserCount; }
    bool GetFlagByte() const { return m_FlagByte; }
    void SetFlagByte(bool on) { m_FlagByte = on; }
    uint32_t GetReportedTimeStamp() const { return m_ReportedTimeStamp; }
    void SetReportedTimeStamp(uint32_t stamp) { m_ReportedTimeStamp = stamp; }
    const wxString& GetReportedConfigName() const { return m_ReportedConfigName; }
    void SetReportedConfigName(const wxString& name) { m_ReportedConfigName = name; }
    // False for the empty device made by name, which mirrors nothing.
    bool HasProperties() const { return m_HasProperties; }
    oxChannelPool& GetChannels() { return m_Channels; }
    const oxChannelPool& GetChannels() const { return m_Channels; }
    // The property of an input or output 0 to 31; null outside.
    oxGPIOProperty* GetGpio(bool input, int index);

    bxCategoryProperty m_Generic;
    oxDeviceUserProperty m_User;
    bxEnumProperty m_Status;
    oxDeviceTextProperty m_DeviceName;
    bxStringProperty m_ConfigName;
    bxStringProperty m_Type;
    bxStringProperty m_Firmware;
    bxStringProperty m_IPAddress;
    bxEnumProperty m_ChannelActiveTime;
    bxEnumProperty m_AutoTalk;
    bxBoolProperty m_Isolate;
    bxBoolProperty m_ListenOnTalk;

    bxCategoryProperty m_CueCall;
    bxBoolProperty m_BuzzerOn;
    oxDBProperty m_BuzzerVolume;
    oxDBProperty m_ToneVolume;
    oxDBProperty m_DirectVolume;
    bxEnumProperty m_DirectPriority;
    bxEnumProperty m_PriorityDim;
    bxEnumProperty m_Announcement;
    bxEnumProperty m_Emergency;
    bxEnumProperty m_PartyLineCallMode;
    bxEnumProperty m_CueStatus;
    bxEnumProperty m_CueMode;

    bxCategoryProperty m_Program;
    bxEnumProperty m_ProgramSource;
    oxDBProperty m_ProgramLevel;
    bxEnumProperty m_ProgramDim;

    bxCategoryProperty m_Audio;
    oxAudioSettingsProperty m_LoadAudioSettings;
    bxEnumProperty m_PartyLineLineLevel;
    bxEnumProperty m_AutoNulling;
    oxDBProperty m_PartyLineOutputVolume;
    oxDBProperty m_MainVolume;
    oxDBProperty m_HeadsetVolume;
    oxDBProperty m_SpeakerVolume;
    bxEnumProperty m_AudioSource;
    oxDBProperty m_SideTone;
    bxEnumProperty m_BiasVoltage;
    oxDBProperty m_Gain;
    bxEnumProperty m_AutoGain;
    bxEnumProperty m_Threshold;
    bxEnumProperty m_GateHold;

    bxCategoryProperty m_LineIn;
    bxEnumProperty m_LineInDestination;
    oxDBProperty m_LineInGain;
    bxEnumProperty m_LineInAutoGain;
    bxEnumProperty m_LineInThreshold;

    bxCategoryProperty m_LineOut;
    bxEnumProperty m_LineOutSource;
    oxDBProperty m_LineOutVolume;

    bxCategoryProperty m_ContactClosures;
    bxEnumProperty m_GpioSource;
    bxIntProperty m_GpioInputs;
    bxIntProperty m_GpioOutputs;
    oxGPIOProperty m_Inputs[oxMAX_GPIO];
    oxGPIOProperty m_Outputs[oxMAX_GPIO];

private:
    // A user of the pool with a watch on its lifetime.
    struct WatchedUser
    {
        oxOrvaneUser* user;
        bxLiveness alive;
    };
    std::vector<WatchedUser> WatchUsers(int slot, uint32_t code) const;

    void CreateProperties();
    void AdoptSameAddressDevices();
    void UpdateContactClosuresCategory();

    oxChannelPool m_Channels;
    int m_UserCount = 0;
    uint32_t m_ReportedTimeStamp = 0;
    wxString m_ReportedConfigName;
    bool m_FlagByte = false;
    int m_StatusMirror = 0;
    bool m_HasProperties = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(oxOrvaneDevice);
};

// An entry of a user's device list: the device and the user slot on it.
class oxOrvaneDeviceWithIndex : public bxObjectWithProperties
{
public:
    oxOrvaneDeviceWithIndex(oxOrvaneDevice* device = nullptr, int slot = 0)
        : m_Device(device), m_Index(slot)
    {
    }

    oxOrvaneDevice* m_Device;
    int m_Index;
};

// A user's device-list entries naming that device and slot (-1: any
// slot) are removed; the user updates its status.
void oxRemoveUserDeviceEntries(oxOrvaneUser* user, const oxOrvaneDevice* device, int slot);
bool oxHasUserDeviceEntry(const oxOrvaneUser* user, const oxOrvaneDevice* device, int slot);

#endif
