#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEUSER_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEUSER_H

#include "common/orvaneobjects/orvanechannel.h"
#include "library/propertygridbaseclasses/boolproperty.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

class bxPool;
class oxOrvaneDeviceWithIndex;

// User identifiers run from 1 to this.
constexpr unsigned int oxMAX_USER_ID = 3000;
// The program-audio group entry that stands for the device's local feed.
constexpr int oxLOCAL_IFB = 251;

// A person's profile: identifier, name, PIN code, program audio, the
// presets it refers to by position, and 32 channels. The devices that run
// the user and the status derived from them are live state, never saved.
class oxOrvaneUser : public bxObjectWithProperties
{
public:
    enum Status
    {
        DISCONNECTED = 0,
        CONNECTED,
        LOST,
        MULTIPLE,
        MULTIPLE_ONLINE
    };

    explicit oxOrvaneUser(bxSelectionContainer* grid = nullptr);
    ~oxOrvaneUser() override;

    // Properties by name, then every channel's values (block flags kept).
    void CopyFrom(bxObjectWithProperties* other) override;
    // The "Channels" element stands first in the user's element.
    void SaveToXml(wxXmlNode* parent) override;
    // Channels and the remote switches.
    void SaveExtraXml(wxXmlNode* element) override;
    void AfterLoad(wxXmlNode* element) override;
    // Refills the group and preset lists from the pools.
    void UpdateChoices(bxProperty* property, wxPGChoices& choices) override;

    // Every child element "Orvane_User" becomes a new user with the given
    // grid, reads itself and is added to the pool with notification. IDs
    // are kept unique among the pool's users as a user's ID property keeps
    // them, in one pass for the whole list. Returns the number added; users
    // the pool has no room for are not created.
    static int LoadListXml(wxXmlNode* element, bxPool* pool, bxSelectionContainer* grid);

    // The channel whose number is index + 1, or null.
    oxOrvaneChannel* FindChannel(int index) const;
    oxChannelPool& GetChannels() { return m_ChannelPool; }
    // Index 0 to 31; any other index is reported and nothing is set.
    void SetChannelMicState(int index, bool on);
    // A channel targets that group and its microphone is reported open.
    bool IsTalkingToGroup(int groupId) const;

    unsigned int GetID() const { return m_ID.GetValue(); }
    // Range and uniqueness apply.
    void SetID(unsigned int id) { m_ID.SetValue(id); }
    const wxString& GetUserName() const { return m_Name.GetValue(); }
    void SetUserName(const wxString& name) { m_Name.SetValue(name); }
    int GetStatus() const { return m_Status.GetValue(); }

    bool GetRemoteEnable() const { return m_RemoteEnable; }
    void SetRemoteEnable(bool on) { m_RemoteEnable = on; }
    bool GetRemoteDisable() const { return m_RemoteDisable; }
    void SetRemoteDisable(bool on) { m_RemoteDisable = on; }
    bool GetMicActive() const { return m_MicActive; }
    // The devices (with their user-slot index) that run this user; owned
    // with its entries.
    bxPool* GetDeviceList() const { return m_DeviceList; }
    // Takes the entry unless the list already names that device and slot
    // (false: the entry stays the caller's); the status follows either way.
    bool AddDevice(oxOrvaneDeviceWithIndex* entry);
    // Removes and deletes the entry; the status follows.
    bool RemoveDevice(oxOrvaneDeviceWithIndex* entry);
    // Status from the device list; a change is announced with the code 6000.
    void UpdateStatus();
    // Some device of the list has an open microphone on a targeted channel.
    bool UpdateMicActive();

    bxCategoryProperty m_GenericCategory;
    bxUIntProperty m_ID;
    bxStringProperty m_Name;
    bxStringProperty m_Description;
    bxEnumProperty m_Status;
    bxEditEnumProperty m_Announcement;
    bxEditEnumProperty m_Emergency;
    bxEnumProperty m_CueMode;
    bxBoolProperty m_Isolate;
    bxEnumProperty m_DefaultPriority;
    bxEnumProperty m_UISettings;
    bxEnumProperty m_AudioSettings;
    bxCategoryProperty m_ProgramAudioCategory;
    bxEditEnumProperty m_Group;
    bxIntProperty m_Volume;
    bxEnumProperty m_Dim;
    bxCategoryProperty m_SecurityCategory;
    bxEditEnumProperty m_Pincode;
    bxEnumProperty m_SecuritySetting;

private:
    oxChannelPool m_ChannelPool;
    bxPool* m_DeviceList;
    bool m_RemoteEnable = false;
    bool m_RemoteDisable = false;
    bool m_MicActive = false;

    wxDECLARE_NO_COPY_CLASS(oxOrvaneUser);
};

// The Name of the first user of the list with that ID; "" when none.
wxString GetUserNameById(int id, const bxObjectWithPropertiesPool& list);

#endif
