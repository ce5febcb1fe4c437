#ifndef OX_COMMON_ORVANEOBJECTS_ORVANECHANNEL_H
#define OX_COMMON_ORVANEOBJECTS_ORVANECHANNEL_H

#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/arrstr.h>
#include <wx/list.h>

#include <cstdint>

// Every user and every device has exactly this many channels.
constexpr int oxCHANNEL_COUNT = 32;
// The mic state of a channel whose device has not reported it yet. It is
// never taken as an open microphone and never written to a device.
constexpr uint8_t oxMIC_STATE_UNKNOWN = 255;
// A merged table row holds these where the channels it stands for differ.
constexpr int oxMIXED_TARGET = -2;
constexpr uint8_t oxMIXED_BYTE = 255;
constexpr int oxMIXED_PRIORITY = -1;
constexpr int oxMIXED_VOLUME = -1;

// One channel of a user or a device: a target (group or user) and the
// channel's settings, plus the live mic state and block flag. The fields are
// plain members: the channel tables edit them directly, the user saves them
// as its own XML elements and the image codec packs them.
class oxOrvaneChannel : public bxObjectWithProperties
{
public:
    oxOrvaneChannel(int number = 1, int id = -1, int talkMode = 1, int priority = 0);
    ~oxOrvaneChannel() override;

    // Every field but the block flag, the channel number included.
    void CopyValues(const oxOrvaneChannel& other);
    // The settings are the defaults; target, display target, volume and the
    // live state do not count.
    bool IsDefault() const;
    // Reads the attributes of one "Channel" element; missing ones take the
    // constructor's defaults. Number, volume and live state are not read.
    void LoadFromXml(wxXmlNode* element) override;
    // The row texts, always one per column (10): number, target, talk mode,
    // call send, call receive, priority, volume, listen, enhanced, display
    // target.
    void GetColumnStrings(wxArrayString& texts) const;

    bool HasTarget() const { return m_ID >= 0 && m_ID <= 0x3FFF; }
    // True only for a reported open microphone (never for the unknown state).
    bool IsMicOn() const { return m_MicState != 0 && m_MicState != oxMIC_STATE_UNKNOWN; }
    bool IsMicStateKnown() const { return m_MicState != oxMIC_STATE_UNKNOWN; }

    int8_t Talk_Enable;
    int ChannelNr;
    int Priority;
    int m_ID;
    int m_Volume = 0;
    int Alternative_ID = -1;
    uint8_t Is_User = 0;
    uint8_t m_BlockFlag = 0;
    uint8_t Call_Send = 1;
    uint8_t Call_Receive = 1;
    uint8_t Channel_Enabled = 1;
    uint8_t m_MicState = 0;
    uint8_t Channel_Enhanced = 0;

    // The number of texts GetColumnStrings gives.
    static constexpr int COLUMN_COUNT = 10;
};

// An owner's 32 channels, channel 1 first. The owner creates and deletes them.
WX_DECLARE_LIST(oxOrvaneChannel, oxChannelPool);

// Appends oxCHANNEL_COUNT channels numbered 1 to 32 with no target and the
// given talk mode and priority.
void oxCreateChannels(oxChannelPool& pool, int talkMode = 1, int priority = 0);
// The text of a device channel's volume code: "Mute" at the bottom, else
// the level in dB with one decimal, " (Max)" at the top.
wxString oxVolumeText(int code);
// Deletes every channel and empties the list.
void oxDeleteChannels(oxChannelPool& pool);
// The channel at a position of the list; null outside it.
oxOrvaneChannel* oxGetChannel(const oxChannelPool& pool, int index);
// Index -1: some targeted channel has its microphone open. Index inside the
// list: that channel has a target and an open microphone. Anything else:
// false.
bool oxIsMicOn(const oxChannelPool& pool, int index);
// Stores a mic state in the channel at that position; false (nothing
// written) outside the list.
bool oxSetChannelMicState(oxChannelPool& pool, int index, uint8_t state);

#endif
