/*
 * Models an intercom device reached over an ACN session, together with its property grid, channels
 * and user slots. oxAcnOrvaneDevice owns the session component; it reads properties by address
 * when the session is up and detaches the component before deleting it. oxOrvaneDevice builds its
 * properties so that each property's identifier is its device address and its tag a width;
 * SendProperty, SendAllProperties and CopyFrom push values through the component by those
 * identifiers. The device also links the users in g_UserPool to its slots by user code. Because
 * user observers can delete the device or other users during those calls, every such step rechecks
 * a liveness token before it goes on.
 */
#include "common/orvaneobjects/orvanedevice.h"

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "common/orvaneobjects/orvanemainframelink.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/acn/acncomponentinfo.h"
#include "library/object/pool.h"

// The row attributes live in the toolkit's data-view header; only this file
// of the model needs them.
#include <wx/dataview.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

wxDEFINE_EVENT(oxEVT_CHANNEL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(oxEVT_CHANNEL_MIC_STATE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(oxEVT_BLOCK_FLAG_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(oxEVT_CONFIG_RECEIVED, wxCommandEvent);
wxDEFINE_EVENT(oxEVT_CONFIG_FAILED, wxCommandEvent);
wxDEFINE_EVENT(oxEVT_UPLOAD_FAILED, wxCommandEvent);
wxDEFINE_EVENT(oxEVT_DEVICE_REFRESH_ALL, wxCommandEvent);

// The column-0 text colour of a device with an open microphone whose flag byte is 0.
const wxColour g_MicActiveColour(0, 180, 0);

// Stays null until set elsewhere. While it is null, IsRunningCurrentConfig always answers false.
oxMainFrameLink* g_MainFrameLink = nullptr;

wxIMPLEMENT_DYNAMIC_CLASS(oxOrvaneDevice, bxObjectWithProperties);

namespace
{
wxPGChoices Choices(std::initializer_list<std::pair<const char*, int>> entries)
{
    // The labels are translated, the values are kept as given, and the list order is the display
    // order.
    wxPGChoices choices;
    for (const auto& e : entries)
        choices.Add(wxGetTranslation(e.first), e.second);
    return choices;
}

wxPGChoices TargetChoices()
{
    // Program source, announcement, emergency and line-in destination start with these entries.
    // UpdateChoices later rebuilds the lists of the first three.
    return Choices({{"None", 0}, {"Local IFB", 251}});
}

wxPGChoices DimChoices()
{
    return Choices({{"Mute", 0}, {"-24 dB", 207}, {"-12 dB", 231}, {"-6 dB", 243}, {"0 dB", 255}});
}

wxPGChoices AutoGainChoices()
{
    return Choices({{"Off", 0}, {"Fast", 1}, {"Medium", 2}, {"Slow", 3}});
}

wxPGChoices ThresholdChoices()
{
    // "Off" is the largest code and is listed first. The other entries follow from -45 dB down to
    // the -20 dB code.
    return Choices({{"Off", 190},
                    {"-45 dB", 90},
                    {"-40 dB", 80},
                    {"-35 dB", 70},
                    {"-30 dB", 60},
                    {"-25 dB", 50},
                    {"-20 dB", 40}});
}

// A connected device's user slots are list columns that ask before a change. An offline one adds
// the disabled flag, so the slots cannot be edited until the status is 1.
constexpr int USER_FLAGS_CONNECTED = bxPROPERTY_LIST_COLUMN | bxPROPERTY_CONFIRM_CHANGE;
constexpr int USER_FLAGS_OFFLINE = USER_FLAGS_CONNECTED | bxPROPERTY_DISABLED;

// Preset source numbering (Headset 0, Mic 1, Line 2) to the device's
// (Headset 0, Line 1, Mic 2): by meaning, not by number.
int DeviceSourceFromPreset(int presetSource)
{
    // Values other than 1 and 2, including 0 (Headset), pass through unchanged.
    switch (presetSource)
    {
    case 1:
        return 2; // Mic
    case 2:
        return 1; // Line
    default:
        return presetSource;
    }
}

oxOrvaneUser* FindUserByCode(uint32_t code)
{
    // A user's code is its ID plus USER_CODE_OFFSET, so codes at or below the offset name no user.
    // The first user in the pool with a matching code wins.
    if (!g_UserPool || code <= oxDeviceUserProperty::USER_CODE_OFFSET)
        return nullptr;
    for (bxObjectWithProperties* object : *g_UserPool->GetList())
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(object);
        if (user && user->GetID() + oxDeviceUserProperty::USER_CODE_OFFSET == code)
            return user;
    }
    return nullptr;
}
}

// ---------------------------------------------------------------------------
// oxAcnOrvaneDevice

oxAcnOrvaneDevice::oxAcnOrvaneDevice(bxSelectionContainer* grid, const bxAcnComponentInfo* info)
    : bxObjectWithPropertiesDV(grid), m_Pool(g_DevicePool), m_Component(nullptr)
{
    // The component gets this device as its owner and lives until the destructor deletes it.
    m_Component = new oxIntercomComponent(info, this);
}

oxAcnOrvaneDevice::~oxAcnOrvaneDevice()
{
    // The member leaves the session before it goes, so nothing the session
    // still holds or queues can reach a deleted device.
    m_Component->Detach();
    delete m_Component;
}

void oxAcnOrvaneDevice::OnConfigTimeStampChanged() {}

void oxAcnOrvaneDevice::RequestProperties(int status)
{
    // Only a session that is up is read: reads asked for while the device
    // is away would wait for it, more at every failed rejoin.
    if (status != 1)
        return;
    // Properties with identifier -1 have no device address and are not read. Every other property
    // gets one read request by its address.
    for (bxProperty* property : *GetProperties())
        if (property->GetId() != -1)
            m_Component->Read(static_cast<uint32_t>(property->GetId()));
}

void oxAcnOrvaneDevice::OnDmpPropertyGetReply(uint32_t address, const uint8_t*, uint16_t length)
{
    // The reply is only logged: the address in hex and the byte count. Nothing is stored.
    std::printf("Property reply: %X (%u bytes)\n", static_cast<unsigned>(address), static_cast<unsigned>(length));
}

void oxAcnOrvaneDevice::OnDmpReserved(uint32_t, const uint8_t*, uint16_t) {}

// ---------------------------------------------------------------------------
// oxOrvaneDevice: construction

oxOrvaneDevice::oxOrvaneDevice() : oxAcnOrvaneDevice(nullptr, nullptr)
{
    // This constructor builds no properties and no channels. CreateTemplate adds the properties
    // afterwards.
    SetXmlElementName("Orvane_Device");
}

oxOrvaneDevice::oxOrvaneDevice(bxSelectionContainer* grid, const bxAcnComponentInfo* info)
    : oxAcnOrvaneDevice(grid, info)
{
    SetXmlElementName("Orvane_Device");
    SetUndoController(g_UndoController);
    // The properties must exist before the IP address is set. AdoptSameAddressDevices compares
    // that address, so it has to run after both.
    CreateProperties();
    m_IPAddress.SetValue(info && info->m_AddressCount > 0 ? FormatIPv4(info->m_Addresses[0])
                                                           : wxString("0.0.0.0"));
    // Channels start with talk mode 1 and priority 0, which passes IsDefault.
    oxCreateChannels(m_Channels, 1, 0);
    AdoptSameAddressDevices();
}

oxOrvaneDevice* oxOrvaneDevice::CreateTemplate()
{
    // A template has properties but no channels and no component info. SendAllProperties then
    // sends no channel fields for it.
    auto* device = new oxOrvaneDevice();
    device->CreateProperties();
    return device;
}

oxOrvaneDevice::~oxOrvaneDevice()
{
    // The session member goes first: its queued replies then find nothing.
    GetComponent()->Detach();
    UnlinkUsers(-1);
    oxDeleteChannels(m_Channels);
}

void oxOrvaneDevice::CreateProperties()
{
    // Marks that the member properties have been built. Every method that touches them returns
    // early while this is false.
    m_HasProperties = true;
    const wxString label = bxPG_LABEL;

    m_Generic.InitNameless(this, "Generic");
    AddProperty(&m_Generic);
    // The user property starts with 0 slots and offline flags. SetUserCount and SetStatus change
    // both later.
    m_User.Init(this, "User", 0, USER_FLAGS_OFFLINE);
    AddProperty(&m_User);
    m_Status = bxEnumProperty(this, "Status", Choices({{"Disconnected", 0}, {"Connected", 1}, {"Lost", 2}}),
                              label, bxPROPERTY_DISABLED, 0);
    AddProperty(&m_Status);
    m_DeviceName.Init(this, "Device Name", label, bxPROPERTY_LIST_COLUMN | bxPROPERTY_CONFIRM_CHANGE, "-");
    m_DeviceName.SetId(DMP_ADDR_DEVICE_NAME);
    AddProperty(&m_DeviceName);
    m_ConfigName.Init(this, "Config Name", label, bxPROPERTY_DISABLED, "-");
    AddProperty(&m_ConfigName);
    m_Type.Init(this, "Type", label, bxPROPERTY_DISABLED | bxPROPERTY_LIST_COLUMN, "-");
    AddProperty(&m_Type);
    // The firmware is reported by the device, so it is shown but never saved.
    m_Firmware.Init(this, "Firmware", label, bxPROPERTY_DISABLED | bxPROPERTY_NOT_SAVED, "-");
    m_Firmware.SetId(DMP_ADDR_FIRMWARE);
    AddProperty(&m_Firmware);
    m_IPAddress.Init(this, "IP Address", label, bxPROPERTY_DISABLED | bxPROPERTY_LIST_COLUMN, "-");
    AddProperty(&m_IPAddress);
    m_ChannelActiveTime = bxEnumProperty(this, "Channel Active Time",
                                         Choices({{"0.5 Sec", 500},
                                                  {"1 Sec", 1000},
                                                  {"2 Sec", 2000},
                                                  {"3 Sec", 3000},
                                                  {"4 Sec", 4000},
                                                  {"5 Sec", 5000},
                                                  {"8 Sec", 8000},
                                                  {"10 Sec", 10000},
                                                  {"12 Sec", 12000},
                                                  {"15 Sec", 15000},
                                                  {"20 Sec", 20000},
                                                  {"25 Sec", 25000},
                                                  {"30 Sec", 30000},
                                                  {"45 Sec", 45000}}),
                                         label, 0, 0);
    AddProperty(&m_ChannelActiveTime);
    wxPGChoices autoTalk = Choices({{"Off", 0}});
    // Entry n is "Channel n" with value n, after "Off" as 0, so the value is the channel number
    // itself.
    for (int n = 1; n <= oxMAX_DEVICE_CHANNELS; ++n)
        autoTalk.Add(wxString::Format(wxGetTranslation("Channel %d"), n), n);
    m_AutoTalk = bxEnumProperty(this, "Auto Talk", autoTalk, label, 0, 0);
    AddProperty(&m_AutoTalk);
    m_Isolate.Init(this, "Isolate", label, 0, true);
    AddProperty(&m_Isolate);
    m_ListenOnTalk.Init(this, "Listen on Talk", label, 0, true);
    AddProperty(&m_ListenOnTalk);

    m_CueCall.InitNameless(this, "Cue / Call");
    AddProperty(&m_CueCall);
    m_BuzzerOn.Init(this, "Buzzer On", label, 0, true);
    AddProperty(&m_BuzzerOn);
    m_BuzzerVolume.Init(this, "Buzzer Volume", 0, 150, label, 0, 0);
    AddProperty(&m_BuzzerVolume);
    m_ToneVolume.Init(this, "Tone Volume", 0, 150, label, 0, 0);
    AddProperty(&m_ToneVolume);
    m_DirectVolume.Init(this, "Direct Volume", 24, 150, label, 0, 0);
    AddProperty(&m_DirectVolume);
    m_DirectPriority = bxEnumProperty(this, "Direct Priority",
                                      Choices({{"-", 0}, {"Low", 1}, {"Normal", 2}, {"High", 3}}), label, 0, 0);
    AddProperty(&m_DirectPriority);
    m_PriorityDim = bxEnumProperty(this, "Priority Dim", DimChoices(), label, 0, 0);
    AddProperty(&m_PriorityDim);
    m_Announcement = bxEnumProperty(this, "Announcement", TargetChoices(), label, 0, 0);
    AddProperty(&m_Announcement);
    m_Emergency = bxEnumProperty(this, "Emergency", TargetChoices(), label, 0, 0);
    AddProperty(&m_Emergency);
    m_PartyLineCallMode = bxEnumProperty(this, "PartyLine Call Mode",
                                         Choices({{"disabled", 0}, {"DC", 1}, {"AC", 2}, {"AC/DC", 3}}), label, 0,
                                         0);
    AddProperty(&m_PartyLineCallMode);
    m_CueStatus = bxEnumProperty(this, "Status", Choices({{"-", 0}, {"Attention", 1}, {"Hold", 2}, {"Go", 3}}),
                                 label, bxPROPERTY_DISABLED, 0);
    AddProperty(&m_CueStatus);
    m_CueMode = bxEnumProperty(this, "Mode", Choices({{"Normal", 0}, {"Auto-Answer", 1}, {"Ignore", 2}}), label,
                               0, 0);
    AddProperty(&m_CueMode);

    m_Program.InitNameless(this, "Program");
    AddProperty(&m_Program);
    m_ProgramSource = bxEnumProperty(this, "Source", TargetChoices(), label, 0, 0);
    AddProperty(&m_ProgramSource);
    m_ProgramLevel.Init(this, "Level", 24, 138, label, 0, 0);
    AddProperty(&m_ProgramLevel);
    m_ProgramDim = bxEnumProperty(this, "Dim", DimChoices(), label, 0, 0);
    AddProperty(&m_ProgramDim);

    m_Audio.InitNameless(this, "Audio");
    AddProperty(&m_Audio);
    m_LoadAudioSettings.Init(this, "Load Audio Settings", label, bxPROPERTY_NOT_SAVED);
    AddProperty(&m_LoadAudioSettings);
    m_PartyLineLineLevel = bxEnumProperty(this, "PartyLine Line Level",
                                          Choices({{"Clearcom (-13dB)", 26},
                                                   {"RTS (-5dB)", 10},
                                                   {"-18dB", 36},
                                                   {"-15dB", 30},
                                                   {"-12dB", 24},
                                                   {"- 9dB", 18}}),
                                          label, 0, 0);
    AddProperty(&m_PartyLineLineLevel);
    m_AutoNulling = bxEnumProperty(this, "Auto Nulling", Choices({{"Ready", 0}, {"Running", 1}}), label, 0, 0);
    AddProperty(&m_AutoNulling);
    m_PartyLineOutputVolume.Init(this, "PartyLine Output Volume", 0, 150, label, 0, 0);
    AddProperty(&m_PartyLineOutputVolume);
    m_MainVolume.Init(this, "Main Volume", 24, 150, label, 0, 0);
    AddProperty(&m_MainVolume);
    m_HeadsetVolume.Init(this, "Headset Volume", 24, 150, label, 0, 0);
    AddProperty(&m_HeadsetVolume);
    m_SpeakerVolume.Init(this, "Speaker Volume", 24, 150, label, 0, 0);
    AddProperty(&m_SpeakerVolume);
    m_AudioSource = bxEnumProperty(this, "Source", Choices({{"Headset", 0}, {"Mic", 2}, {"Line", 1}}), label, 0, 0);
    AddProperty(&m_AudioSource);
    m_SideTone.Init(this, "Side Tone", 0, 206, label, 0, 0);
    AddProperty(&m_SideTone);
    m_BiasVoltage = bxEnumProperty(this, "Bias Voltage", Choices({{"Off", 0}, {"On", 1}}), label, 0, 0);
    AddProperty(&m_BiasVoltage);
    m_Gain.Init(this, "Gain", 140, -1, label, 0, 0);
    m_Gain.SetLimits(0, 80);
    AddProperty(&m_Gain);
    m_AutoGain = bxEnumProperty(this, "Auto Gain", AutoGainChoices(), label, 0, 0);
    AddProperty(&m_AutoGain);
    m_Threshold = bxEnumProperty(this, "Threshold", ThresholdChoices(), label, 0, 0);
    AddProperty(&m_Threshold);
    m_GateHold = bxEnumProperty(this, "Gate Hold",
                                Choices({{"Fast", 0}, {"Medium", 1}, {"Long", 2}, {"Extra Long", 3}}), label, 0, 0);
    AddProperty(&m_GateHold);

    m_LineIn.InitNameless(this, "Line In");
    // The Line In category stays hidden until ShowLineIn(true) clears the flag.
    m_LineIn.SetFlags(bxPROPERTY_HIDDEN);
    AddProperty(&m_LineIn);
    m_LineInDestination = bxEnumProperty(this, "Destination", TargetChoices(), label, 0, 0);
    AddProperty(&m_LineInDestination);
    m_LineInGain.Init(this, "Gain", 48, -12, label, 0, 0);
    m_LineInGain.SetLimits(-12, 60);
    AddProperty(&m_LineInGain);
    m_LineInAutoGain = bxEnumProperty(this, "Auto Gain", AutoGainChoices(), label, 0, 0);
    AddProperty(&m_LineInAutoGain);
    m_LineInThreshold = bxEnumProperty(this, "Threshold", ThresholdChoices(), label, 0, 0);
    AddProperty(&m_LineInThreshold);

    m_LineOut.InitNameless(this, "Line Out");
    m_LineOut.SetFlags(bxPROPERTY_HIDDEN);
    AddProperty(&m_LineOut);
    // Only "None" until UpdateChoices adds "Main Out" and the groups.
    m_LineOutSource = bxEnumProperty(this, "Source", Choices({{"None", 0}}), label, 0, 0);
    AddProperty(&m_LineOutSource);
    m_LineOutVolume.Init(this, "Volume", 0, 97, label, 0, 0);
    AddProperty(&m_LineOutVolume);

    m_ContactClosures.InitNameless(this, "Contact Closures");
    m_ContactClosures.SetFlags(bxPROPERTY_HIDDEN);
    AddProperty(&m_ContactClosures);
    m_GpioSource = bxEnumProperty(this, "Source", Choices({{"Local", 0}}), label, bxPROPERTY_HIDDEN, 0);
    AddProperty(&m_GpioSource);
    m_GpioInputs.Init(this, "GPIO Inputs", label, bxPROPERTY_HIDDEN, 0);
    AddProperty(&m_GpioInputs);
    m_GpioOutputs.Init(this, "GPIO Outputs", label, bxPROPERTY_HIDDEN, 0);
    AddProperty(&m_GpioOutputs);
    // Inputs and outputs are built hidden. SetGpioInputCount and SetGpioOutputCount show the first
    // count of them.
    for (int k = 0; k < oxMAX_GPIO; ++k)
    {
        m_Inputs[k].Init(this, wxString::Format(wxGetTranslation("Input %d"), k + 1), true, k, bxPROPERTY_HIDDEN);
        AddProperty(&m_Inputs[k]);
    }
    for (int k = 0; k < oxMAX_GPIO; ++k)
    {
        m_Outputs[k].Init(this, wxString::Format(wxGetTranslation("Output %d"), k + 1), false, k,
                          bxPROPERTY_HIDDEN);
        AddProperty(&m_Outputs[k]);
    }

    // Each property's identifier is its device address; the tag its width.
    const struct
    {
        bxProperty* property;
        uint32_t address;
        int tag;
    } addressed[] = {
        {&m_DeviceName, DMP_ADDR_DEVICE_NAME, 0},
        {&m_Firmware, DMP_ADDR_FIRMWARE, 0},
        {&m_ChannelActiveTime, 0x200E, 2},
        {&m_AutoTalk, 0x21FE, 1},
        {&m_Isolate, 0x2010, 1},
        {&m_ListenOnTalk, 0x2011, 1},
        {&m_BuzzerOn, 0x202F, 1},
        {&m_BuzzerVolume, 0x202E, 1},
        {&m_ToneVolume, 0x202D, 1},
        {&m_DirectVolume, 0x21E1, 1},
        {&m_DirectPriority, 0x21E2, 1},
        {&m_PriorityDim, 0x21FD, 1},
        {&m_Announcement, 0x21EC, 2},
        {&m_Emergency, 0x21EF, 2},
        {&m_PartyLineCallMode, 0x206F, 1},
        {&m_CueStatus, 0x2060, 1},
        {&m_CueMode, 0x2061, 1},
        {&m_ProgramSource, 0x21F0, 2},
        {&m_ProgramLevel, 0x21F1, 1},
        {&m_ProgramDim, 0x21F2, 1},
        {&m_PartyLineLineLevel, 0x204E, 1},
        {&m_AutoNulling, 0x204F, 1},
        {&m_PartyLineOutputVolume, 0x204D, 1},
        {&m_MainVolume, 0x2020, 1},
        {&m_HeadsetVolume, 0x2021, 1},
        {&m_SpeakerVolume, 0x2022, 1},
        {&m_AudioSource, 0x2041, 2},
        {&m_SideTone, 0x2042, 1},
        {&m_BiasVoltage, 0x2043, 1},
        {&m_Gain, 0x2044, 1},
        {&m_AutoGain, 0x2045, 1},
        {&m_Threshold, 0x2046, 1},
        {&m_GateHold, 0x2048, 1},
        {&m_LineInDestination, 0x2050, 2},
        {&m_LineInGain, 0x2051, 1},
        {&m_LineInAutoGain, 0x2052, 1},
        {&m_LineInThreshold, 0x2053, 1},
        {&m_LineOutSource, 0x2058, 2},
        {&m_LineOutVolume, 0x2059, 1},
        {&m_GpioSource, DMP_ADDR_GPIO_SOURCE, 0},
        {&m_GpioInputs, DMP_ADDR_GPIO_INPUT_COUNT, 0},
        {&m_GpioOutputs, DMP_ADDR_GPIO_OUTPUT_COUNT, 0},
    };
    // Each property gets both its identifier and its tag here. A property listed twice would keep
    // its last row.
    for (const auto& a : addressed)
    {
        a.property->SetId(static_cast<int>(a.address));
        a.property->SetTag(a.tag);
    }
}

void oxOrvaneDevice::AdoptSameAddressDevices()
{
    // Without a device pool there is nothing to adopt.
    if (!g_DevicePool)
        return;
    bool adopted = false;
    // The pool's list is copied so that moving devices under this one cannot disturb the loop.
    const bxObjectWithPropertiesPool devices = *g_DevicePool->GetList();
    for (bxObjectWithProperties* object : devices)
    {
        auto* other = dynamic_cast<oxOrvaneDevice*>(object);
        // Only top-level devices with built properties and the same IP address text qualify. This
        // device and objects of other types are skipped.
        if (!other || other == this || other->GetParentObject() || !other->m_HasProperties ||
            other->m_IPAddress.GetValue() != m_IPAddress.GetValue())
            continue;
        // The child list is copied because RemoveChild changes the list being walked.
        const bxObjectWithPropertiesPool children = other->GetChildren();
        for (bxObjectWithProperties* child : children)
        {
            // Children that are not data-view objects stay with the other device.
            auto* node = dynamic_cast<bxObjectWithPropertiesDV*>(child);
            if (!node)
                continue;
            other->RemoveChild(node);
            AddChild(node);
        }
        // The other device's children move first, then the device itself becomes a child, so
        // everything ends one level under this device.
        AddChild(other);
        adopted = true;
    }
    // One notification is sent for the whole adoption, and only if something moved.
    if (adopted)
        Notify(bxNotification(bxEVT_DV_CHILDREN_CHANGED, nullptr, -1, wxString()));
}

// ---------------------------------------------------------------------------
// Presentation

void oxOrvaneDevice::UpdateChoices(bxProperty* property, wxPGChoices& choices)
{
    const bool program = property == &m_ProgramSource;
    const bool lineOut = property == &m_LineOutSource;
    // Only program source, line-out source, announcement and emergency get their lists rebuilt.
    // Every other property keeps its choices.
    if (!program && !lineOut && property != &m_Announcement && property != &m_Emergency)
        return;
    choices.Clear();
    // The line-out list starts with "Main Out" (32768). Only the program list gets "Local IFB"
    // back, so announcement and emergency offer None and the groups only.
    if (lineOut)
        choices.Add(wxGetTranslation("Main Out"), 32768);
    choices.Add(wxGetTranslation("None"), 0);
    if (program)
        choices.Add(wxGetTranslation("Local IFB"), 251);
    if (!g_GroupPool)
        return;
    // One entry is added per group in pool order, valued by its ID. Without a group pool the list
    // ends at the fixed entries.
    for (bxObjectWithProperties* object : *g_GroupPool->GetList())
        if (auto* group = dynamic_cast<oxOrvaneGroup*>(object))
            choices.Add(group->GetGroupName(), static_cast<int>(group->GetID()));
}

int oxOrvaneDevice::GetImageIndex(int column)
{
    // Only column 0 has an image.
    if (column != 0)
        return -1;
    // Disconnected maps to 2 and Lost to 1. Connected maps to 0 when the device runs the current
    // configuration, otherwise 3. Any other mirror value shows no image.
    switch (m_StatusMirror)
    {
    case 0:
        return 2;
    case 1:
        return IsRunningCurrentConfig() ? 0 : 3;
    case 2:
        return 1;
    default:
        return -1;
    }
}

bool oxOrvaneDevice::GetAttr(unsigned int column, wxDataViewItemAttr& attribute)
{
    // Every column starts grey. Other columns return true at once, so they always use it.
    attribute.SetColour(wxColour(150, 150, 150));
    if (column != 0)
        return true;
    // An open microphone on any targeted channel wins: bright green when the flag byte is set,
    // g_MicActiveColour otherwise.
    if (IsMicOn(-1))
    {
        attribute.SetColour(m_FlagByte ? wxColour(0, 255, 0) : g_MicActiveColour);
        return true;
    }
    // Red marks a muted main volume while slot 0 holds a user code above 0.
    if (m_HasProperties && m_MainVolume.IsMuted() && m_UserCount != 0 && m_User.GetUser(0) > 0)
    {
        attribute.SetColour(wxColour(255, 0, 0));
        return true;
    }
    // Returning false leaves column 0 with the toolkit's default look.
    return false;
}

bool oxOrvaneDevice::IsRunningCurrentConfig() const
{
    // A reported stamp of 0 counts as none. The stamp must also match the global one, and the
    // reported name must match the current one.
    if (m_ReportedTimeStamp == 0 || m_ReportedTimeStamp != g_ConfigTimeStamp || !g_MainFrameLink)
        return false;
    return m_ReportedConfigName == g_MainFrameLink->GetCurrentName();
}

wxString oxOrvaneDevice::GetNameToTell() const
{
    // "-" is what the name shows before the device has told one.
    const wxString name = m_DeviceName.GetValueAsString();
    // The device name is used once the device has told one. Otherwise the address is used.
    if (!name.empty() && name != "-")
        return name;
    const wxString address = m_IPAddress.GetValueAsString();
    // When the address is also empty or "-", the name is returned as it is, which may be "-" or
    // empty.
    return address.empty() || address == "-" ? name : address;
}

bool oxOrvaneDevice::IsMicOn(int channelIndex) const
{
    // Index -1 asks about every channel, as in oxIsMicOn.
    return oxIsMicOn(m_Channels, channelIndex);
}

oxGPIOProperty* oxOrvaneDevice::GetGpio(bool input, int index)
{
    // Null for a template without properties or for an index outside 0 to oxMAX_GPIO - 1.
    if (!m_HasProperties || index < 0 || index >= oxMAX_GPIO)
        return nullptr;
    return input ? &m_Inputs[index] : &m_Outputs[index];
}

// ---------------------------------------------------------------------------
// Status and user links

void oxOrvaneDevice::SetStatus(int status)
{
    // An unchanged status returns before anything else, so it sends no notification.
    if (!m_HasProperties || m_Status.GetValue() == status)
        return;
    m_Status.SetValue(status);
    // The users' observers run inside UnlinkUsers and NotifyUsers and may
    // delete this device.
    const bxLiveness alive = GetLiveness();
    // Disconnected disables the user slots and drops the users' links. Connected only enables the
    // slots. Lost disables them and asks the linked users to update their status, but keeps the
    // links.
    switch (status)
    {
    case 0:
        m_User.SetFlags(USER_FLAGS_OFFLINE);
        // m_StatusMirror holds the same value for GetImageIndex.
        m_StatusMirror = 0;
        UnlinkUsers(-1);
        break;
    case 1:
        m_User.SetFlags(USER_FLAGS_CONNECTED);
        m_StatusMirror = 1;
        break;
    case 2:
        m_User.SetFlags(USER_FLAGS_OFFLINE);
        m_StatusMirror = 2;
        NotifyUsers(-1);
        break;
    default:
        break;
    }
    // If an observer deleted the device, no notification goes out from freed memory.
    if (alive.expired())
        return;
    Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
}

void oxOrvaneDevice::SetUserCount(int count)
{
    // The count is clamped before the comparison, so 300 and 255 count as the same value.
    count = std::clamp(count, 0, 255);
    if (!m_HasProperties || count == m_UserCount)
        return;
    // Slots that no longer exist lose their users first; the users'
    // observers may delete this device meanwhile.
    const bxLiveness alive = GetLiveness();
    // When the count shrinks from 4 to 2, slots 2 and 3 are unlinked one by one before m_UserCount
    // changes.
    for (int slot = count; slot < m_UserCount; ++slot)
    {
        UnlinkUsers(slot);
        if (alive.expired())
            return;
    }
    m_UserCount = count;
    const int flags = m_User.GetFlags();
    const wxString name = m_User.GetName();
    const wxString category = m_User.GetCategory();
    // Init rebuilds the slot property, so its flags, name and category are saved before the call
    // and restored after it.
    m_User.Init(this, "User", count, flags);
    m_User.SetName(name);
    m_User.SetCategory(category);
}

void oxOrvaneDevice::LinkUsers(int slot)
{
    if (!g_UserPool)
        return;
    // Users' observers run inside these calls and may delete this device
    // or other users: each step checks that both are still there.
    const bxLiveness alive = GetLiveness();
    // Slot -1 means every slot from 0 to m_UserCount - 1. An explicit slot at or above the count
    // runs no iteration.
    const int first = slot < 0 ? 0 : slot;
    const int last = slot < 0 ? m_UserCount - 1 : slot;
    for (int s = first; s <= last && s < m_UserCount; ++s)
    {
        // The user code the session reports for this slot.
        const uint32_t code = GetComponent()->GetUserSlotValue(s);
        // The slot's previous user lets go first; a user reported again
        // keeps its entry. Only this device's entry for this slot changes:
        // a user running on several devices keeps them all.
        const std::vector<WatchedUser> users = WatchUsers(s, code);
        for (const WatchedUser& watched : users)
        {
            if (alive.expired())
                return;
            // Every watched user whose code is not the reported one loses this device's entry for
            // this slot. The previous occupant is thereby released.
            if (!watched.alive.expired() &&
                watched.user->GetID() + oxDeviceUserProperty::USER_CODE_OFFSET != code)
                oxRemoveUserDeviceEntries(watched.user, this, s);
        }
        if (alive.expired())
            return;
        // A code at or below the offset leaves the slot without a user after the cleanup.
        if (code <= oxDeviceUserProperty::USER_CODE_OFFSET)
            continue;
        for (const WatchedUser& watched : users)
        {
            if (alive.expired())
                return;
            if (watched.alive.expired() ||
                watched.user->GetID() + oxDeviceUserProperty::USER_CODE_OFFSET != code)
                continue;
            // AddDevice returning false means the user did not take the entry, so it is deleted
            // here. A user that already has it stays as it is.
            auto* entry = new oxOrvaneDeviceWithIndex(this, s);
            if (!watched.user->AddDevice(entry))
                delete entry;
        }
        if (alive.expired())
            return;
    }
}

void oxOrvaneDevice::UnlinkUsers(int slot)
{
    if (!g_UserPool)
        return;
    const bxLiveness alive = GetLiveness();
    // Code 0 makes WatchUsers pick users by their existing entries for this device and slot.
    for (const WatchedUser& watched : WatchUsers(slot, 0))
    {
        if (alive.expired())
            return;
        if (!watched.alive.expired())
            oxRemoveUserDeviceEntries(watched.user, this, slot);
    }
}

std::vector<oxOrvaneDevice::WatchedUser> oxOrvaneDevice::WatchUsers(int slot, uint32_t code) const
{
    // Only the users a link or unlink can touch: those with an entry for
    // this device and slot, and those the code names. A pool of thousands
    // of users then costs one scan, not one watch per user.
    std::vector<WatchedUser> users;
    if (!g_UserPool)
        return users;
    // A user matches by code or by entry. Its liveness token is taken now, so later steps can tell
    // whether it was deleted.
    for (bxObjectWithProperties* object : *g_UserPool->GetList())
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(object);
        if (user && (user->GetID() + oxDeviceUserProperty::USER_CODE_OFFSET == code ||
                     oxHasUserDeviceEntry(user, this, slot)))
            users.push_back({user, user->GetLiveness()});
    }
    return users;
}

void oxOrvaneDevice::NotifyUsers(int slot)
{
    const bxLiveness alive = GetLiveness();
    // Asks each watched user that still exists to update its status, and stops if this device goes
    // away.
    for (const WatchedUser& watched : WatchUsers(slot, 0))
    {
        if (alive.expired())
            return;
        if (!watched.alive.expired())
            watched.user->UpdateStatus();
    }
}

// ---------------------------------------------------------------------------
// Writes to the device

void oxOrvaneDevice::SendUserBlock(int slot)
{
    // Only slots inside the current count on a device with properties are sent.
    if (!m_HasProperties || slot < 0 || slot >= m_UserCount)
        return;
    const bxLiveness alive = GetLiveness();
    // The slot's users let go of it before the new code is written.
    UnlinkUsers(slot);
    if (alive.expired())
        return;
    const int code = m_User.GetUser(slot);
    // A negative code is not written. The slot then stays unlinked after the unlink above.
    if (code < 0)
        return;
    // The code is narrowed to 16 bits for the write.
    GetComponent()->SetUserSlotValue(static_cast<uint16_t>(code), slot);
}

void oxOrvaneDevice::SendGPIOFunction(int address, uint16_t)
{
    // The property holds the packed value; the link writes what it holds.
    if (address >= static_cast<int>(DMP_ADDR_GPIO_BASE))
        SendProperty(static_cast<uint32_t>(address));
}

void oxOrvaneDevice::SendProperty(uint32_t address)
{
    // The component looks the value up by address and writes it.
    GetComponent()->SendProperty(address);
}

void oxOrvaneDevice::SendAllProperties()
{
    if (!m_HasProperties)
        return;
    // The firmware is the device's own and read-only values are never
    // written; the name goes too (a paste has put the target's own name
    // back first).
    for (bxProperty* property : *GetProperties())
    {
        const int id = property->GetId();
        // Skips unaddressed properties, the firmware and any disabled property.
        if (id == -1 || id == static_cast<int>(DMP_ADDR_FIRMWARE) || property->HasFlag(bxPROPERTY_DISABLED))
            continue;
        SendProperty(static_cast<uint32_t>(id));
    }
    int n = 0;
    // Channel numbers run from 1 in list order. Every field except the mic state is sent for each
    // channel.
    for (auto it = m_Channels.begin(); it != m_Channels.end(); ++it)
    {
        ++n;
        for (uint32_t f = 0; f < DMP_CHANNEL_FIELD_COUNT; ++f)
            if (f != DMP_CHANNEL_MIC_STATE) // a live state, never pasted
                SendProperty(oxChannelAddress(n, f));
    }
}

void oxOrvaneDevice::CopyFrom(bxObjectWithProperties* other)
{
    auto* source = dynamic_cast<oxOrvaneDevice*>(other);
    // The copy needs two distinct devices that both have built properties. Otherwise nothing
    // happens.
    if (!source || source == this || !m_HasProperties || !source->m_HasProperties)
        return;
    // Settings are copied by value, never through their texts, so a value
    // the target's list lacks is not turned into another one. Identity,
    // state, user slots, counts and visibility stay this device's own.
    bxEnumProperty* const choices[][2] = {
        {&m_ChannelActiveTime, &source->m_ChannelActiveTime},
        {&m_AutoTalk, &source->m_AutoTalk},
        {&m_DirectPriority, &source->m_DirectPriority},
        {&m_PriorityDim, &source->m_PriorityDim},
        {&m_Announcement, &source->m_Announcement},
        {&m_Emergency, &source->m_Emergency},
        {&m_PartyLineCallMode, &source->m_PartyLineCallMode},
        {&m_CueMode, &source->m_CueMode},
        {&m_ProgramSource, &source->m_ProgramSource},
        {&m_ProgramDim, &source->m_ProgramDim},
        {&m_PartyLineLineLevel, &source->m_PartyLineLineLevel},
        {&m_AutoNulling, &source->m_AutoNulling},
        {&m_AudioSource, &source->m_AudioSource},
        {&m_BiasVoltage, &source->m_BiasVoltage},
        {&m_AutoGain, &source->m_AutoGain},
        {&m_Threshold, &source->m_Threshold},
        {&m_GateHold, &source->m_GateHold},
        {&m_LineInDestination, &source->m_LineInDestination},
        {&m_LineInAutoGain, &source->m_LineInAutoGain},
        {&m_LineInThreshold, &source->m_LineInThreshold},
        {&m_LineOutSource, &source->m_LineOutSource},
    };
    for (const auto& pair : choices)
        pair[0]->SetValue(pair[1]->GetValue());
    bxBoolProperty* const switches[][2] = {
        {&m_Isolate, &source->m_Isolate},
        {&m_ListenOnTalk, &source->m_ListenOnTalk},
        {&m_BuzzerOn, &source->m_BuzzerOn},
    };
    for (const auto& pair : switches)
        pair[0]->SetValue(pair[1]->GetValue());
    oxDBProperty* const levels[][2] = {
        {&m_BuzzerVolume, &source->m_BuzzerVolume},
        {&m_ToneVolume, &source->m_ToneVolume},
        {&m_DirectVolume, &source->m_DirectVolume},
        {&m_ProgramLevel, &source->m_ProgramLevel},
        {&m_PartyLineOutputVolume, &source->m_PartyLineOutputVolume},
        {&m_MainVolume, &source->m_MainVolume},
        {&m_HeadsetVolume, &source->m_HeadsetVolume},
        {&m_SpeakerVolume, &source->m_SpeakerVolume},
        {&m_SideTone, &source->m_SideTone},
        {&m_Gain, &source->m_Gain},
        {&m_LineInGain, &source->m_LineInGain},
        {&m_LineOutVolume, &source->m_LineOutVolume},
    };
    for (const auto& pair : levels)
        pair[0]->SetRawValue(pair[1]->GetRawValue());

    // Channels: settings only; the mic state and the block flag are live.
    auto mine = m_Channels.begin();
    auto theirs = source->m_Channels.begin();
    // Channels pair up by position until either list ends. The channel number, mic state and block
    // flag are left alone.
    for (; mine != m_Channels.end() && theirs != source->m_Channels.end(); ++mine, ++theirs)
    {
        oxOrvaneChannel* to = *mine;
        const oxOrvaneChannel* from = *theirs;
        to->m_ID = from->m_ID;
        to->Is_User = from->Is_User;
        to->m_Volume = from->m_Volume;
        to->Channel_Enabled = from->Channel_Enabled;
        to->Talk_Enable = from->Talk_Enable;
        to->Call_Receive = from->Call_Receive;
        to->Call_Send = from->Call_Send;
        to->Channel_Enhanced = from->Channel_Enhanced;
        to->Alternative_ID = from->Alternative_ID;
        to->Priority = from->Priority;
    }
    // Once everything is copied, the whole device is pushed, channels included.
    SendAllProperties();
}

void oxOrvaneDevice::SendIdentify()
{
    GetComponent()->WriteU32(DMP_ADDR_IDENTIFY, 5000);
}

void oxOrvaneDevice::SetMicOff(int, int channelIndex)
{
    // -1 writes 0 to the mic state of channels 1 to oxMAX_DEVICE_CHANNELS. Other indexes are
    // 0-based, so index 0 writes channel 1.
    if (channelIndex == -1)
    {
        for (int j = 0; j < oxMAX_DEVICE_CHANNELS; ++j)
            GetComponent()->WriteU8(oxChannelAddress(j + 1, DMP_CHANNEL_MIC_STATE), 0);
        return;
    }
    // Indexes outside the channel range, other than -1, write nothing.
    if (channelIndex < 0 || channelIndex >= oxMAX_DEVICE_CHANNELS)
        return;
    GetComponent()->WriteU8(oxChannelAddress(channelIndex + 1, DMP_CHANNEL_MIC_STATE), 0);
}

void oxOrvaneDevice::SendText(int slot, const wxString& text)
{
    // Slots 0 to 254 are accepted.
    if (slot < 0 || slot >= 255)
        return;
    // Each slot's block sits at a multiple of DMP_ADDR_USER_SLOT_BASE, slot 0 at one base, slot 1
    // at two, and the text field lies at DMP_SLOT_TEXT_MESSAGE inside it.
    GetComponent()->WriteString(DMP_ADDR_USER_SLOT_BASE * static_cast<uint32_t>(slot + 1) + DMP_SLOT_TEXT_MESSAGE,
                                text);
}

int oxOrvaneDevice::FindChannelNumberForGroup(const oxOrvaneGroup* group) const
{
    if (!group)
        return -1;
    // The first non-user channel whose target is the group's ID wins. Its 1-based ChannelNr is
    // returned, and -1 means none or a null group.
    for (const oxOrvaneChannel* channel : m_Channels)
        if (!channel->Is_User && channel->m_ID == static_cast<int>(group->GetID()))
            return channel->ChannelNr;
    return -1;
}

void oxOrvaneDevice::SyncUserFromDevice()
{
    if (!m_HasProperties || m_UserCount == 0)
    {
        std::fputs("This should not happen.. -> oxOrvaneDevice::SyncUserFromDevice\n", stdout);
        return;
    }
    // Only slot 0's user is synchronised. A code that names no user ends the call without changes.
    const int code = m_User.GetUser(0);
    oxOrvaneUser* user = code > 0 ? FindUserByCode(static_cast<uint32_t>(code)) : nullptr;
    if (!user)
        return;
    user->m_CueMode.SetValue(m_CueMode.GetValue());
    user->m_Group.SetValue(m_ProgramSource.GetValue());
    // The user's volume range is -30..6 dB; a muted feed clamps low
    // instead of wrapping to the top.
    const int level = m_ProgramLevel.GetRawValue();
    // Each code step is half a dB, offset to 12 at 255. So 231 gives 0, 255 gives 12 and is
    // clamped to 6, and 0 gives -115 and is clamped to -30.
    user->m_Volume.SetValue(std::clamp(12 - (255 - level) / 2, -30, 6));
    const int dim = m_ProgramDim.GetValue();
    // Dim 0 becomes -255. Otherwise the dim is half the distance from 255, so 231 becomes -12 and
    // 255 becomes 0.
    user->m_Dim.SetValue(dim == 0 ? -255 : -((255 - dim) / 2));

    // Channels pair by position until either list ends. Target, user flag, call flags and the
    // enhanced flag are copied, and the talk mode is translated.
    auto theirs = m_Channels.begin();
    for (oxOrvaneChannel* channel : user->GetChannels())
    {
        if (theirs == m_Channels.end())
            break;
        const oxOrvaneChannel* from = *theirs++;
        channel->m_ID = from->m_ID;
        channel->Is_User = from->Is_User;
        // Device modes 1 and 3 swap when they become the user's, while 0 and 2 stay. Any other
        // value leaves the user's talk mode unchanged.
        switch (from->Talk_Enable)
        {
        case 0:
            channel->Talk_Enable = 0;
            break;
        case 1:
            channel->Talk_Enable = 3;
            break;
        case 2:
            channel->Talk_Enable = 2;
            break;
        case 3:
            channel->Talk_Enable = 1;
            break;
        default:
            break;
        }
        channel->Call_Send = from->Call_Send;
        channel->Call_Receive = from->Call_Receive;
        // Device channels carry no priority: the user's stays as it is.
        channel->Channel_Enhanced = from->Channel_Enhanced;
    }
    // A single notification covers all the changes to the user.
    user->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
}

void oxOrvaneDevice::LoadAudioSettings(oxOrvaneAudioSetting* preset)
{
    if (!preset || !m_HasProperties)
        return;
    m_Gain.SetRawValue(preset->m_Gain.GetRawValue());
    m_AutoGain.SetValue(preset->m_AutoGain.GetValue());
    m_Threshold.SetValue(preset->m_Threshold.GetValue());
    m_SideTone.SetRawValue(preset->m_SideTone.GetRawValue());
    // The preset numbers its sources differently, so the value is renumbered before it is stored.
    m_AudioSource.SetValue(DeviceSourceFromPreset(preset->m_Source.GetValue()));
    m_BiasVoltage.SetValue(preset->m_BiasVoltage.GetValue());
    // The six values are set first, then each is sent by its address.
    for (bxProperty* p : std::initializer_list<bxProperty*>{&m_Gain, &m_AutoGain, &m_Threshold, &m_SideTone,
                                                            &m_AudioSource, &m_BiasVoltage})
        SendProperty(static_cast<uint32_t>(p->GetId()));
}

// ---------------------------------------------------------------------------
// Decoder helpers

void oxOrvaneDevice::UpdateContactClosuresCategory()
{
    // The category shows when either count is above 0.
    const bool any = m_GpioInputs.GetValue() != 0 || m_GpioOutputs.GetValue() != 0;
    m_ContactClosures.SetFlags(any ? 0 : bxPROPERTY_HIDDEN);
}

void oxOrvaneDevice::SetGpioInputCount(int count)
{
    if (!m_HasProperties)
        return;
    // Counts above oxMAX_GPIO show every input, and negative counts show none.
    count = std::clamp(count, 0, oxMAX_GPIO);
    m_GpioInputs.SetValue(count);
    for (int k = 0; k < oxMAX_GPIO; ++k)
        m_Inputs[k].SetFlags(k < count ? 0 : bxPROPERTY_HIDDEN);
    UpdateContactClosuresCategory();
}

void oxOrvaneDevice::SetGpioOutputCount(int count)
{
    if (!m_HasProperties)
        return;
    count = std::clamp(count, 0, oxMAX_GPIO);
    m_GpioOutputs.SetValue(count);
    for (int k = 0; k < oxMAX_GPIO; ++k)
        m_Outputs[k].SetFlags(k < count ? 0 : bxPROPERTY_HIDDEN);
    UpdateContactClosuresCategory();
}

void oxOrvaneDevice::ShowLineIn(bool on)
{
    const int flags = on ? 0 : bxPROPERTY_HIDDEN;
    // SetFlags runs only when the visibility actually changes.
    if (m_HasProperties && m_LineIn.GetFlags() != flags)
        m_LineIn.SetFlags(flags);
}

void oxOrvaneDevice::ShowLineOut(bool on)
{
    const int flags = on ? 0 : bxPROPERTY_HIDDEN;
    if (m_HasProperties && m_LineOut.GetFlags() != flags)
        m_LineOut.SetFlags(flags);
}

void oxOrvaneDevice::UpdateConfigText()
{
    if (!m_HasProperties)
        return;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"};
    // The stamp packs its fields in bits: bits 0 to 4 are seconds in two-second steps, 5 to 10
    // minutes, 11 to 15 hours, 16 to 20 the day, 21 to 24 the month index, and 25 up the years
    // from 1980.
    const uint32_t t = m_ReportedTimeStamp;
    const unsigned month = (t >> 21) & 0x0F;
    wxString text = wxString::Format("%dh", static_cast<int>((t >> 11) & 0x1F));
    text += wxString::Format("%02d:", static_cast<int>((t >> 5) & 0x3F));
    // The seconds field counts two-second steps, so a field of 10 prints "20".
    text += wxString::Format("%02d ", static_cast<int>((t & 0x1F) * 2));
    text += wxString::Format("%d ", static_cast<int>((t >> 16) & 0x1F));
    // Month fields 12 to 15 add no name, and the text goes straight on to the year.
    if (month < 12)
        text += months[month];
    text += wxString::Format(" %d", static_cast<int>((t >> 25) + 1980));
    // The reported configuration name follows in brackets, and the whole text replaces the Config
    // Name value.
    text += " (" + m_ReportedConfigName + ")";
    m_ConfigName.SetValue(text);
}
