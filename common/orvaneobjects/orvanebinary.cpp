/*
 * Converts the configuration held in the global pools to a checksummed binary image of at most
 * BUFFER_SIZE bytes, and back again. Encode runs EncodeInto, which reserves the header and then
 * writes the configuration name, the group and user lists, and a settings block holding audio,
 * security, colour, generic and user-interface lists. Once those are written it fills in the
 * offsets, length and checksum; when the buffer overflows, it re-encodes into larger scratch
 * buffers only to tell how many bytes would be needed. Decode runs Parse, which checks the whole
 * image into a plain Contents record without touching any pool, and only then Commit, which clears
 * and refills the pools and collects values the properties reject as warnings. Refusals leave
 * their reason in m_Error, and names the image must cut are collected in m_Shortened for the
 * report oxShortenedNamesText builds.
 */
#include "common/orvaneobjects/orvanebinary.h"

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanechannel.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/network/byteorder.h"
#include "library/object/clock.h"
#include "library/object/pool.h"

#include <wx/datetime.h>
#include <wx/filename.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The four bytes every image starts with; Parse refuses an image that lacks them.
const std::uint8_t MAGIC[4] = {'O', 'r', 'V', 0};
// The checksum word sits at bytes 8-11 of the header; the encoder sums it as zero and Parse skips
// it, so it never guards itself.
const std::size_t CHECKSUM_OFFSET = 8;
// The total image length follows the four magic bytes, so Parse skips exactly the magic to reach
// it.
const std::size_t LENGTH_OFFSET = 4;
// Largest user record; its length travels in one byte, and SaveUser builds the record in a
// 256-byte block before checking this bound.
const std::size_t MAX_RECORD_BYTES = 254;
// In a group record, 2 header bytes plus 251 name bytes plus a terminator make 254, which still
// fits the one-byte length; audio and security names are cut at the same size.
const int MAX_NAME_BYTES = 251;
// A channel word keeps its target in the low 12 bits (0 to 4095) and a count or type in the top 4
// bits.
const std::uint16_t TARGET_MASK = 0x0FFF;
// Top nibble that marks the extra channel word holding a display target.
const int DISPLAY_TARGET_TYPE = 1;
// Dim value that the encoder leaves out and that the decoder restores when a user record has no
// Dim tag.
const int DIM_MUTE = -255;
// Identifier byte that marks a user record whose real identifier follows the length byte as a
// 16-bit word; it is used for every identifier from 255 up.
const std::uint8_t LONG_USER_FORM = 255;
// Audio name offset: 4 header bytes, 7 tag pairs of 2 bytes each and a terminating 0 byte, so 4 +
// 14 + 1 = 19.
const std::size_t AUDIO_NAME_OFFSET = 19;
// Security name offset: 16-bit length, 16-bit name offset and the 32-bit denied bits, so 2 + 2 + 4
// = 8.
const std::size_t SECURITY_NAME_OFFSET = 8;
// Generic record: length byte, flag byte, 16-bit pin and 4 address octets, so 1 + 1 + 2 + 4 = 8.
const std::size_t GENERIC_RECORD_SIZE = 8;
// A user-interface record starts with its 16-bit length and 16-bit name offset; its entries lie
// between these 4 bytes and the name.
const std::size_t UI_RECORD_HEADER = 4;
// These checks tie the limits the codec enforces to the sizes of the preset pools, so changing
// either side means changing both.
static_assert(oxOrvaneBinary::MAX_AUDIO_PRESETS == static_cast<std::size_t>(oxMAX_AUDIO_SETTINGS),
              "an image carries as many audio presets as the pool holds");
static_assert(oxOrvaneBinary::MAX_SECURITY_PRESETS == static_cast<std::size_t>(oxMAX_SECURITY_SETTINGS),
              "an image carries as many security presets as the pool holds");
static_assert(oxOrvaneBinary::MAX_COLOR_SETTINGS == static_cast<std::size_t>(oxMAX_COLOR_SETTINGS),
              "an image carries as many colour settings as the pool holds");
static_assert(oxOrvaneBinary::MAX_UI_PRESETS == static_cast<std::size_t>(oxMAX_UI_SETTINGS),
              "an image carries as many user-interface presets as the pool holds");
// A generous ceiling for measuring a configuration that does not fit.
const std::size_t MEASURE_LIMIT = 64u * 1024u * 1024u;

// Tag bytes of the settings pairs that follow a user's channels. Each tag carries one value byte,
// and the pair (TAG_END, 0) ends the list; tags ApplyUser does not know are read and then ignored.
enum UserTag : std::uint8_t
{
    TAG_END = 0,
    TAG_PIN_LOW = 1,
    TAG_PIN_HIGH = 2,
    TAG_SECURITY = 3,
    TAG_REMOTE_ENABLE = 4,
    TAG_REMOTE_DISABLE = 5,
    TAG_DEFAULT_PRIORITY = 6,
    TAG_CUE_MODE = 7,
    TAG_ISOLATE = 8,
    TAG_PROGRAM_GROUP = 16,
    TAG_PROGRAM_VOLUME = 17,
    TAG_PROGRAM_DIM = 18,
    TAG_UI_SETTINGS = 19,
    TAG_AUDIO_SETTINGS = 20,
    TAG_ANNOUNCEMENT = 21,
    TAG_EMERGENCY = 22,
};

// Tag bytes of an audio record's value pairs; unlike the user tags, a single 0 tag byte with no
// value after it ends this list.
enum AudioTag : std::uint8_t
{
    AUDIO_SOURCE = 1,
    AUDIO_GAIN = 2,
    AUDIO_AUTO_GAIN = 3,
    AUDIO_THRESHOLD = 4,
    AUDIO_BIAS = 5,
    AUDIO_SIDE_TONE = 6,
    AUDIO_GATE_HOLD = 7,
};

// An a of 0 or 1 leaves n unchanged. Example: RoundUp(7, 4) = 8 and RoundUp(8, 4) = 8.
std::size_t RoundUp(std::size_t n, std::size_t a)
{
    return a > 1 ? (n + a - 1) / a * a : n;
}

// The UTF-8 bytes of a text, cut at a character boundary to the limit.
std::string Utf8Cut(const wxString& text, int maxBytes)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string bytes(utf8.data(), utf8.length());
    // The limit is MAX_TEXT_BYTES, lowered to maxBytes when maxBytes lies between 0 and that
    // value; a negative maxBytes adds no limit of its own.
    std::size_t limit = static_cast<std::size_t>(oxOrvaneBinaryHelper::MAX_TEXT_BYTES);
    if (maxBytes >= 0 && static_cast<std::size_t>(maxBytes) < limit)
        limit = static_cast<std::size_t>(maxBytes);
    if (bytes.size() > limit)
    {
        std::size_t cut = limit;
        // bytes[cut] exists because the text is longer than the limit, and stepping back over
        // continuation bytes (10xxxxxx) keeps a character whole. Example: "aé" (61 C3 A9) cut to 2
        // finds A9 at index 2, backs up to 1 and keeps "a".
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.resize(cut);
    }
    return bytes;
}

// Length of the well-formed UTF-8 sequence at text[0], or 0.
std::size_t Utf8Sequence(const unsigned char* text, std::size_t size)
{
    const unsigned char c = text[0];
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    // The lead byte sets the sequence length and the smallest code point that length may encode,
    // which lets the check below catch overlong forms.
    if ((c & 0xE0) == 0xC0)
        n = 2, cp = c & 0x1F, least = 0x80;
    else if ((c & 0xF0) == 0xE0)
        n = 3, cp = c & 0x0F, least = 0x800;
    else if ((c & 0xF8) == 0xF0)
        n = 4, cp = c & 0x07, least = 0x10000;
    else
        return 0;
    // A sequence that would run past the given size is refused instead of being read beyond it.
    if (n > size)
        return 0;
    for (std::size_t i = 1; i < n; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (text[i] & 0x3F);
    }
    // Rejects overlong encodings, values beyond U+10FFFF and UTF-16 surrogates. Example: C0 80
    // decodes to 0, which is below 0x80, so the result is 0.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Reads "limit" bytes as a reader of their own, so nothing past a record's
// end can be reached.
bxByteReader SubReader(const std::uint8_t* base, std::size_t start, std::size_t length)
{
    return bxByteReader(base + start, length);
}

// One channel entry as the image holds it.
struct ChannelEntry
{
    // One-based position of the channel in the user's record.
    int number;
    // Target code: 0 for none, below 256 a group, and 256 plus the identifier for a user.
    std::uint16_t code;
    // Set when the entry had at least one extra word; settings then holds the first of them.
    bool hasSettings;
    std::uint16_t settings;
    int display; // -1: none
};

struct UserRecord
{
    // Identifier taken from the record's first byte, or from the 16-bit word of the long form.
    unsigned int id;
    std::vector<ChannelEntry> channels;
    // Settings pairs (tag, value) in image order, without the end pair.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> tags;
    wxString name;
};

struct GroupRecord
{
    unsigned int id;
    wxString name;
};

struct AudioRecord
{
    // Value pairs in image order, without the 0 byte that ends them.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> tags;
    wxString name;
};

struct SecurityRecord
{
    // Denied bits, copied as the image holds them.
    std::uint32_t denied;
    wxString name;
};

struct GenericRecord
{
    // Only bit 0 is applied: it sets Read Out Blocked.
    std::uint8_t flags;
    std::uint16_t pin;
    // Multicast address octets, most significant first.
    std::uint8_t address[4];
};

struct UIRecord
{
    // The whole record, its length and name-offset words included, handed to the preset's
    // DecodeBinary at commit.
    std::vector<std::uint8_t> bytes;
    wxString name;
};

// The colour record: blink colour in bits 0-2, colour 3-5, behaviour 6-9,
// status number 10-15. Not masked, so only a setting whose fields are all 0
// packs to 0; values outside their bits are refused by the writer.
std::uint32_t PackColor(const oxOrvaneColorSetting& preset)
{
    // Example: blink colour 1, colour 2, behaviour 3 and status 4 pack to 1 + 16 + 192 + 4096 =
    // 4305 (0x10D1).
    return static_cast<std::uint32_t>(preset.GetBlinkColor()) | static_cast<std::uint32_t>(preset.GetColor()) << 3 |
           static_cast<std::uint32_t>(preset.GetBehaviour()) << 6 | preset.GetStatusNr() << 10;
}

wxString UserLabel(const oxOrvaneUser& user)
{
    // Prefix of every user-related refusal message.
    return wxString::Format("User %u \"%s\"", user.GetID(), user.GetUserName());
}

// The UTF-8 length of a text, which must stay within the conversion area
// every text of the image passes.
std::size_t Utf8Length(const wxString& text)
{
    return text.utf8_str().length();
}

// The start of a text too long to quote whole.
wxString Opening(const wxString& text)
{
    // Keeps the first 24 characters, so an over-long name does not flood the message.
    return "\"" + text.Left(24) + "...\"";
}

wxString TextTooLong(const wxString& whose, std::size_t bytes)
{
    return wxString::Format("%s is %zu bytes long; a text of the image holds at most %d.", whose, bytes,
                            oxOrvaneBinaryHelper::MAX_TEXT_BYTES);
}

// Notes a name the image carries shorter than it is.
void NoteCut(std::vector<oxShortenedName>& cut, const wxString& what, const wxString& name, const std::string& held)
{
    // Compares UTF-8 byte counts, not characters, and stores the held bytes decoded back to text
    // for the report.
    if (held.size() < Utf8Length(name))
        cut.push_back({what, name, wxString::FromUTF8(held.data(), held.size())});
}

wxString PresetLabel(const char* kind, const wxString& name, std::size_t position)
{
    // Positions are shown counting from 1.
    return wxString::Format("%s preset %zu \"%s\"", kind, position + 1, name);
}

wxString TooManyPresets(std::size_t count, const char* kind, std::size_t most)
{
    return wxString::Format("The image carries %zu %s; a configuration takes at most %zu.", count, kind, most);
}

bool ChoiceHolds(bxEnumProperty& property, int value)
{
    // Only values in the property's choice list count, not just any value inside a range.
    return property.GetChoices().Index(value) != wxNOT_FOUND;
}

// Objects of a pool sorted by an identifier, first of equal ones first.
template <class T>
std::vector<T*> SortedById(bxPool& pool)
{
    std::vector<T*> list;
    list.reserve(pool.GetCount());
    for (bxObjectWithProperties* o : *pool.GetList())
        if (auto* typed = dynamic_cast<T*>(o))
            list.push_back(typed);
    // stable_sort keeps pool order among equal identifiers, so the encoder keeps the first of a
    // duplicate and skips the rest; objects that are not of type T are left out.
    std::stable_sort(list.begin(), list.end(), [](const T* a, const T* b) { return a->GetID() < b->GetID(); });
    return list;
}
} // namespace

// ---------------------------------------------------------------------------
// Text fields

bool oxOrvaneBinaryHelper::SaveString(bxByteWriter& out, const wxString& text, int align, int maxBytes)
{
    // The field holds the cut text and a terminator, padded with zeros to a multiple of align when
    // align is positive. Example: "Show" with align 4 needs 5 bytes and takes 8.
    const std::string bytes = Utf8Cut(text, maxBytes);
    const std::size_t field = align > 0 ? RoundUp(bytes.size() + 1, static_cast<std::size_t>(align)) : bytes.size() + 1;
    if (out.Remaining() < field)
        return out.WriteZeros(field); // marks the writer as failed
    // The zeros after the text include the terminator, so both the text and the field end on a 0
    // byte.
    return out.WriteBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) &&
           out.WriteZeros(field - bytes.size());
}

bool oxOrvaneBinaryHelper::ReadString(bxByteReader& in, wxString& text)
{
    const std::uint8_t* start = in.Current();
    std::size_t size = 0;
    // Scans only within the reader's remaining bytes, so a sub-reader limits the search to one
    // record.
    while (size < in.Remaining() && start[size] != 0)
        ++size;
    if (size == in.Remaining())
        return false; // no terminator before the end
    std::string clean;
    clean.reserve(size);
    // Each invalid byte is replaced by '?' on its own, while each valid sequence is copied whole,
    // so the result is valid UTF-8.
    for (std::size_t i = 0; i < size;)
    {
        const std::size_t n = Utf8Sequence(start + i, size - i);
        if (n == 0)
        {
            clean.push_back('?');
            ++i;
            continue;
        }
        // Stops before a valid character would cross MAX_TEXT_BYTES, so no character is split; the
        // bytes left over are skipped along with the rest.
        if (clean.size() + n > static_cast<std::size_t>(MAX_TEXT_BYTES))
            break;
        clean.append(reinterpret_cast<const char*>(start + i), n);
        i += n;
    }
    if (clean.size() > static_cast<std::size_t>(MAX_TEXT_BYTES))
        clean.resize(MAX_TEXT_BYTES); // only '?' bytes can run over here
    text = wxString::FromUTF8(clean.data(), clean.size());
    // Skips the text and its terminator, leaving the reader on the next field even when the text
    // was cut.
    return in.Skip(size + 1);
}

// ---------------------------------------------------------------------------
// Construction

oxOrvaneBinary::oxOrvaneBinary(const wxString& path, std::uint32_t timeStamp)
    : m_Buffer(new std::uint8_t[BUFFER_SIZE]()), m_ConfigName(wxFileName(path).GetName()), m_TimeStamp(timeStamp)
{
}

// A codec built this way has no buffer, so only Decode works with it; Encode refuses it.
oxOrvaneBinary::oxOrvaneBinary() = default;

oxOrvaneBinary::~oxOrvaneBinary()
{
    // delete[] on a null buffer does nothing, so a decoding codec is destroyed the same way.
    delete[] m_Buffer;
}

bool oxOrvaneBinary::Fail(const wxString& reason)
{
    // Keeps only the latest reason; callers return the false it gives, so a refusal reads as a
    // single expression.
    m_Error = reason;
    return false;
}

// ---------------------------------------------------------------------------
// Record writers

bool oxOrvaneBinary::WriteTag(bxByteWriter& out, std::uint8_t tag, std::uint8_t value)
{
    // Each tag travels as a tag byte followed by its value byte.
    return out.WriteU8(tag) && out.WriteU8(value);
}

bool oxOrvaneBinary::Align(bxByteWriter& out, std::size_t n)
{
    if (n <= 1)
        return out.Ok();
    // Pads by absolute position in the image. Example: at position 13 with n = 4 the pad is 3
    // bytes; at 16 it is 0.
    const std::size_t pad = (n - out.Position() % n) % n;
    return out.WriteZeros(pad);
}

bool oxOrvaneBinary::SaveGroup(bxByteWriter& out, const oxOrvaneGroup& group, int align)
{
    const unsigned int id = group.GetID();
    // Group identifiers must fit the one-byte identifier field and must not be 0, because
    // identifier 0 with length 0 ends the list.
    if (id < 1 || id > oxMAX_GROUP_ID)
        return Fail(wxString::Format("Group \"%s\" has the identifier %u; the image takes 1 to %u.",
                                     group.GetGroupName(), id, oxMAX_GROUP_ID));
    const std::size_t textBytes = Utf8Length(group.GetGroupName());
    // A name longer than any image text is refused; a shorter one that only exceeds the record is
    // cut and noted instead.
    if (textBytes > static_cast<std::size_t>(oxOrvaneBinaryHelper::MAX_TEXT_BYTES))
        return Fail(TextTooLong(wxString::Format("The name of group %u", id), textBytes));
    // An empty name is sent as the default name.
    const wxString name = group.GetGroupName().empty() ? wxString("Orvane Group") : group.GetGroupName();
    const std::string bytes = Utf8Cut(name, MAX_NAME_BYTES);
    NoteCut(m_Shortened, wxString::Format("group %u", id), name, bytes);
    // The length covers identifier, length byte, name and terminator, rounded to align. Example:
    // "Desk" with align 2 gives 2 + 4 + 1 = 7, rounded to 8; the largest case, 2 + 251 + 1 = 254,
    // still fits the length byte.
    const std::size_t length = RoundUp(2 + bytes.size() + 1, align > 0 ? static_cast<std::size_t>(align) : 1);
    return out.WriteU8(static_cast<std::uint8_t>(id)) && out.WriteU8(static_cast<std::uint8_t>(length)) &&
           out.WriteBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) &&
           out.WriteZeros(length - 2 - bytes.size());
}

bool oxOrvaneBinary::SaveChannel(bxByteWriter& out, const oxOrvaneChannel& channel, const oxOrvaneUser* owner)
{
    auto who = [owner]() { return owner ? UserLabel(*owner) : wxString("A user"); };
    std::uint32_t code = 0;
    // A negative identifier means the channel has no target, and it is sent as code 0.
    if (channel.m_ID >= 0)
    {
        // Codes below 256 stand for groups, so a group from 256 up would
        // come back as a user; no identifier above 3000 exists.
        const bool fits = channel.Is_User ? channel.m_ID <= static_cast<int>(oxMAX_USER_ID)
                                          : channel.m_ID < 256;
        if (!fits)
            return Fail(wxString::Format("%s: channel %d targets %s %d, which the image cannot carry.", who(),
                                         channel.ChannelNr, channel.Is_User ? "user" : "group", channel.m_ID));
        // Example: user 5 becomes code 261, while group 7 stays 7.
        code = static_cast<std::uint32_t>(channel.m_ID) + (channel.Is_User ? 256u : 0u);
    }
    // -1 means no display target; any other value must fit the 12-bit target field.
    const bool hasDisplay = channel.Alternative_ID != -1;
    if (hasDisplay && (channel.Alternative_ID < 0 || channel.Alternative_ID > TARGET_MASK))
        return Fail(wxString::Format("%s: channel %d has the display target %d, which the image cannot carry.", who(),
                                     channel.ChannelNr, channel.Alternative_ID));
    // The top nibble of the first word counts the extra words: 0 for a default channel without a
    // display target, 1 for a settings word, 2 for settings plus display. Example: group 7 with
    // display 12 writes 0x2007, then the settings word, then 0x100C.
    const unsigned int extra = hasDisplay ? 2 : (channel.IsDefault() ? 0 : 1);
    if (!out.WriteU16LE(static_cast<std::uint16_t>(code | (extra << 12))))
        return false;
    if (extra == 0)
        return true;
    const auto talk = static_cast<std::uint8_t>(channel.Talk_Enable);
    // Settings word: priority in bits 0-1, Talk_Enable bit 0 in bit 2, call send in bit 3, call
    // receive in bit 4, Talk_Enable bit 1 in bit 5, enhanced in bit 6, and bit 7 set for a
    // disabled channel. ApplyUser unpacks the same bits.
    std::uint16_t settings = static_cast<std::uint16_t>(channel.Priority & 3);
    if (talk & 1)
        settings |= 1 << 2;
    if (talk & 2)
        settings |= 1 << 5;
    if (channel.Call_Send)
        settings |= 1 << 3;
    if (channel.Call_Receive)
        settings |= 1 << 4;
    if (channel.Channel_Enhanced)
        settings |= 1 << 6;
    if (!channel.Channel_Enabled)
        settings |= 1 << 7;
    if (!out.WriteU16LE(settings))
        return false;
    if (extra == 2)
        return out.WriteU16LE(static_cast<std::uint16_t>((DISPLAY_TARGET_TYPE << 12) | channel.Alternative_ID));
    return true;
}

bool oxOrvaneBinary::SaveUser(bxByteWriter& out, oxOrvaneUser& user, int align)
{
    const unsigned int id = user.GetID();
    if (id < 1 || id > oxMAX_USER_ID)
        return Fail(wxString::Format("%s: the image takes identifiers 1 to %u.", UserLabel(user), oxMAX_USER_ID));

    // Checks a value against the field it travels in.
    wxString problem;
    // Records only the first out-of-range value, so the whole record is built before it is
    // refused. Each value is still masked to a byte, so a signed -5 travels as 251 and is read
    // back through int8_t.
    auto byteField = [&](int value, const char* what, int low, int high) -> std::uint8_t {
        if (problem.empty() && (value < low || value > high))
            problem = wxString::Format("%s: %s %d does not fit the image (%d to %d).", UserLabel(user), what, value,
                                       low, high);
        return static_cast<std::uint8_t>(value & 0xFF);
    };

    // A record is at most 254 bytes by construction, so it is built in a
    // block of its own and then copied.
    std::uint8_t record[MAX_RECORD_BYTES + 2] = {};
    bxByteWriter rec(record, sizeof record);
    // Identifiers from 255 up use the long form: byte 255, then the length byte, then the
    // identifier as a 16-bit word.
    const bool longForm = id >= LONG_USER_FORM;
    rec.WriteU8(longForm ? LONG_USER_FORM : static_cast<std::uint8_t>(id));
    rec.WriteU8(0); // length, filled in below
    if (longForm)
        rec.WriteU16LE(static_cast<std::uint16_t>(id));
    // The channel count byte sits here, and the name offset byte comes right after it, at countAt
    // + 1.
    const std::size_t countAt = rec.Position();

    oxChannelPool& channels = user.GetChannels();
    int count = 0;
    int number = 0;
    // count is the number of the last channel with a target, so trailing channels without a target
    // are dropped while earlier ones are kept as code 0. Example: targets on channels 1 and 4 of 6
    // give a count of 4.
    for (oxOrvaneChannel* channel : channels)
    {
        ++number;
        if (channel->m_ID >= 0)
            count = number;
    }
    rec.WriteU8(static_cast<std::uint8_t>(count));
    rec.WriteU8(0); // name offset, filled in below
    number = 0;
    for (oxOrvaneChannel* channel : channels)
    {
        if (++number > count)
            break;
        if (!SaveChannel(rec, *channel, &user))
            return false;
    }

    const int pin = user.m_Pincode.GetValue();
    // The pin's low byte is always sent, the high byte only when the pin exceeds 255. Example:
    // 12345 sends low 57 and high 48, which ApplyUser rejoins as 48 * 256 + 57.
    WriteTag(rec, TAG_PIN_LOW, byteField(pin, "Pincode", 0, 65535));
    if (pin > 255)
        WriteTag(rec, TAG_PIN_HIGH, static_cast<std::uint8_t>((pin >> 8) & 0xFF));
    WriteTag(rec, TAG_SECURITY, byteField(user.m_SecuritySetting.GetValue(), "Security Setting", 0, 255));
    WriteTag(rec, TAG_REMOTE_ENABLE, user.GetRemoteEnable() ? 1 : 0);
    WriteTag(rec, TAG_REMOTE_DISABLE, user.GetRemoteDisable() ? 1 : 0);
    if (user.m_Isolate.GetValue())
        WriteTag(rec, TAG_ISOLATE, 1);
    WriteTag(rec, TAG_DEFAULT_PRIORITY, byteField(user.m_DefaultPriority.GetValue(), "Default Priority", 0, 255));
    // The optional tags here and below are sent only when they differ from the value named in each
    // test; ApplyUser leaves a property untouched when its tag is absent, with the sole exception
    // of Dim.
    if (user.m_CueMode.GetValue() != 0)
        WriteTag(rec, TAG_CUE_MODE, byteField(user.m_CueMode.GetValue(), "Cue Mode", 0, 255));
    if (user.m_Group.GetValue() != 0)
        WriteTag(rec, TAG_PROGRAM_GROUP, byteField(user.m_Group.GetValue(), "program-audio Group", 0, 255));
    if (user.m_Volume.GetValue() != -6)
        WriteTag(rec, TAG_PROGRAM_VOLUME, byteField(user.m_Volume.GetValue(), "program-audio Volume", -128, 127));
    // Mute is what an absent Dim tag stands for.
    if (user.m_Dim.GetValue() != DIM_MUTE)
        WriteTag(rec, TAG_PROGRAM_DIM, byteField(user.m_Dim.GetValue(), "program-audio Dim", -128, 127));
    if (user.m_Announcement.GetValue() != 0)
        WriteTag(rec, TAG_ANNOUNCEMENT, byteField(user.m_Announcement.GetValue(), "Announcement", 0, 255));
    if (user.m_Emergency.GetValue() != 0)
        WriteTag(rec, TAG_EMERGENCY, byteField(user.m_Emergency.GetValue(), "Emergency", 0, 255));
    if (user.m_AudioSettings.GetValue() != -1)
        WriteTag(rec, TAG_AUDIO_SETTINGS, byteField(user.m_AudioSettings.GetValue(), "Audio Settings", 0, 255));
    if (user.m_UISettings.GetValue() != -1)
        WriteTag(rec, TAG_UI_SETTINGS, byteField(user.m_UISettings.GetValue(), "User Interface Settings", 0, 255));
    WriteTag(rec, TAG_END, 0);
    // Refusal comes only after all tags are written, and it reports the first misfit that
    // byteField recorded.
    if (!problem.empty())
        return Fail(problem);

    const std::size_t textBytes = Utf8Length(user.GetUserName());
    if (textBytes > static_cast<std::size_t>(oxOrvaneBinaryHelper::MAX_TEXT_BYTES))
        return Fail(TextTooLong(wxString::Format("The name of user %u", id), textBytes));

    // The name starts right after the end pair, and its offset must fit the one-byte field filled
    // in below.
    const std::size_t nameOffset = rec.Position();
    const wxString name = user.GetUserName().empty() ? wxString("Orvane User") : user.GetUserName();
    // room keeps the name and its terminator within byte 253, so the record ends by 254. It is
    // clamped to 0 because a negative maxBytes would lift the limit entirely; at 0 the name is
    // empty and only a terminator is written.
    const int room = 253 - static_cast<int>(nameOffset);
    oxOrvaneBinaryHelper::SaveString(rec, name, -1, room > 0 ? room : 0);
    NoteCut(m_Shortened, wxString::Format("user %u", id), name, Utf8Cut(name, room > 0 ? room : 0));
    // Rounding to align is checked together with overflow: a record that ran past the 256-byte
    // block leaves rec in its failed state.
    const std::size_t length = RoundUp(rec.Position(), align > 0 ? static_cast<std::size_t>(align) : 1);
    if (!rec.Ok() || length > MAX_RECORD_BYTES)
        return Fail(wxString::Format("%s: the record does not fit its 254 bytes.", UserLabel(user)));
    // Length and name offset are written into the block only now that both are known; then exactly
    // length bytes are copied out.
    record[1] = static_cast<std::uint8_t>(length);
    record[countAt + 1] = static_cast<std::uint8_t>(nameOffset);
    return out.WriteBytes(record, length);
}

bool oxOrvaneBinary::SaveAudioSetting(bxByteWriter& out, const oxOrvaneAudioSetting& preset)
{
    auto& p = const_cast<oxOrvaneAudioSetting&>(preset);
    // Values go out in this fixed order as seven tag pairs, which is what makes the name offset a
    // constant 19.
    const std::pair<std::uint8_t, int> values[] = {
        {AUDIO_SOURCE, p.m_Source.GetValue()},       {AUDIO_GAIN, p.m_Gain.GetRawValue()},
        {AUDIO_AUTO_GAIN, p.m_AutoGain.GetValue()},  {AUDIO_THRESHOLD, p.m_Threshold.GetValue()},
        {AUDIO_BIAS, p.m_BiasVoltage.GetValue()},    {AUDIO_SIDE_TONE, p.m_SideTone.GetRawValue()},
        {AUDIO_GATE_HOLD, p.m_GateHold.GetValue()},
    };
    // Every value must fit its value byte; the refusal names the field by its tag number.
    for (const auto& v : values)
        if (v.second < 0 || v.second > 255)
            return Fail(wxString::Format("Audio preset \"%s\": the value %d of field %d does not fit the image.",
                                         p.m_Name.GetValue(), v.second, v.first));
    const std::size_t textBytes = Utf8Length(p.m_Name.GetValue());
    if (textBytes > static_cast<std::size_t>(oxOrvaneBinaryHelper::MAX_TEXT_BYTES))
        return Fail(TextTooLong("The name of audio preset " + Opening(p.m_Name.GetValue()), textBytes));
    const wxString name = p.m_Name.GetValue().empty() ? wxString("---") : p.m_Name.GetValue();
    const std::string bytes = Utf8Cut(name, MAX_NAME_BYTES);
    NoteCut(m_Shortened, "audio preset", name, bytes);
    // Example: the name "Desk" gives 19 + 4 + 1 = 24, already a multiple of 4.
    const std::size_t length = RoundUp(AUDIO_NAME_OFFSET + bytes.size() + 1, 4);
    bool ok = out.WriteU16LE(static_cast<std::uint16_t>(length)) &&
              out.WriteU16LE(static_cast<std::uint16_t>(AUDIO_NAME_OFFSET));
    for (const auto& v : values)
        ok = ok && WriteTag(out, v.first, static_cast<std::uint8_t>(v.second));
    // The 0 byte ends the tag list at offset 18, right before the name.
    return ok && out.WriteU8(0) && out.WriteBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) &&
           out.WriteZeros(length - AUDIO_NAME_OFFSET - bytes.size());
}

bool oxOrvaneBinary::SaveSecuritySetting(bxByteWriter& out, const oxOrvaneSecuritySetting& preset)
{
    const std::size_t textBytes = Utf8Length(preset.GetName());
    if (textBytes > static_cast<std::size_t>(oxOrvaneBinaryHelper::MAX_TEXT_BYTES))
        return Fail(TextTooLong("The name of security preset " + Opening(preset.GetName()), textBytes));
    const wxString name = preset.GetName().empty() ? wxString("---") : preset.GetName();
    const std::string bytes = Utf8Cut(name, MAX_NAME_BYTES);
    NoteCut(m_Shortened, "security preset", name, bytes);
    // Example: the name "Ops" gives 8 + 3 + 1 = 12.
    const std::size_t length = RoundUp(SECURITY_NAME_OFFSET + bytes.size() + 1, 4);
    return out.WriteU16LE(static_cast<std::uint16_t>(length)) &&
           out.WriteU16LE(static_cast<std::uint16_t>(SECURITY_NAME_OFFSET)) &&
           out.WriteU32LE(preset.GetDeniedBits()) &&
           out.WriteBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) &&
           out.WriteZeros(length - SECURITY_NAME_OFFSET - bytes.size());
}

bool oxOrvaneBinary::SaveColorSetting(bxByteWriter& out, const oxOrvaneColorSetting& preset)
{
    const int blink = preset.GetBlinkColor();
    const int color = preset.GetColor();
    const int behaviour = preset.GetBehaviour();
    const unsigned int status = preset.GetStatusNr();
    // Each field must fit its bit range in the 16-bit word: 3 bits for each colour, 4 for
    // behaviour and 6 for the status number.
    if (blink < 0 || blink > 7 || color < 0 || color > 7 || behaviour < 0 || behaviour > 15 || status > 63)
        return Fail(wxString::Format("Colour setting \"%s\" holds a value the image cannot carry "
                                     "(colour %d, blink colour %d, behaviour %d, status %u).",
                                     preset.GetName(), color, blink, behaviour, status));
    return out.WriteU16LE(static_cast<std::uint16_t>(PackColor(preset)));
}

bool oxOrvaneBinary::SaveGenericSetting(bxByteWriter& out, const oxOrvaneGenericSetting& setting)
{
    // The pin travels in a 16-bit field.
    const unsigned int pin = setting.GetTechPincode();
    if (pin > 0xFFFF)
        return Fail(wxString::Format("Generic setting: Tech Pincode %u does not fit the image.", pin));
    // Octets are written most significant first, unlike the little-endian numbers around them.
    const std::uint32_t address = setting.GetEffectiveMulticastAddress();
    const std::uint8_t octets[4] = {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                                    static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    return out.WriteU8(static_cast<std::uint8_t>(GENERIC_RECORD_SIZE)) &&
           out.WriteU8(setting.GetReadOutBlocked() ? 1 : 0) && out.WriteU16LE(static_cast<std::uint16_t>(pin)) &&
           out.WriteBytes(octets, sizeof octets);
}

// ---------------------------------------------------------------------------
// Encoder

oxOrvaneBinary::Outcome oxOrvaneBinary::EncodeInto(std::uint8_t* block, std::size_t capacity, std::size_t& length)
{
    // Zeroing first makes every pad byte, reserved word and not-yet-filled header field 0, and it
    // lets the measuring runs reuse this routine on fresh buffers; the shortened-name list also
    // starts anew on each run.
    std::fill(block, block + capacity, 0);
    m_Shortened.clear();
    bxByteWriter out(block, capacity);
    // A writer that ran out of room means the image is too big; any other
    // failure is a value that does not fit, with the reason in m_Error.
    auto failed = [&out]() { return out.Ok() ? Outcome::REFUSED : Outcome::TOO_BIG; };

    // The header is reserved now and filled at the end, once the list offsets and the total length
    // are known.
    out.WriteZeros(HEADER_SIZE);
    const std::size_t nameBytes = Utf8Length(m_ConfigName);
    if (nameBytes > static_cast<std::size_t>(oxOrvaneBinaryHelper::MAX_TEXT_BYTES))
    {
        Fail(TextTooLong("The configuration name", nameBytes));
        return Outcome::REFUSED;
    }
    // The configuration name follows the header, padded to a multiple of 4 bytes.
    oxOrvaneBinaryHelper::SaveString(out, m_ConfigName, 4, -1);
    Align(out, 4);
    const std::size_t groupList = out.Position();

    unsigned int lastId = 0;
    for (oxOrvaneGroup* group : SortedById<oxOrvaneGroup>(*g_GroupPool))
    {
        // A group whose identifier was never set is not part of the
        // configuration yet; one record per identifier.
        if (group->GetID() == 0 || group->GetID() == lastId)
            continue;
        lastId = group->GetID();
        if (!SaveGroup(out, *group, 2))
            return failed();
    }
    // The two zero bytes read as identifier 0 with length 0, which ends the group list.
    out.WriteU16LE(0);
    Align(out, 4);
    const std::size_t userList = out.Position();

    lastId = 0;
    for (oxOrvaneUser* user : SortedById<oxOrvaneUser>(*g_UserPool))
    {
        // Only repeats are skipped here; a user with identifier 0 still reaches SaveUser, which
        // refuses it.
        if (lastId != 0 && user->GetID() == lastId)
            continue;
        lastId = user->GetID();
        if (!SaveUser(out, *user, 2))
            return failed();
    }
    out.WriteU16LE(0);
    Align(out, 4);
    const std::size_t settings = out.Position();
    // Overflow is checked before the presets, so running out of room is reported as TOO_BIG rather
    // than as a refusal.
    if (!out.Ok())
        return Outcome::TOO_BIG;

    // An image with more presets of a kind than a configuration can take
    // would be refused when it is loaded back.
    const struct
    {
        bxPool* pool;
        const char* kind;
        std::size_t most;
    } kinds[] = {{g_AudioSettingPool, "audio presets", MAX_AUDIO_PRESETS},
                 {g_SecuritySettingPool, "security presets", MAX_SECURITY_PRESETS},
                 {g_ColorSettingPool, "colour settings", MAX_COLOR_SETTINGS},
                 {g_UISettingPool, "user-interface presets", MAX_UI_PRESETS}};
    for (const auto& kind : kinds)
        if (kind.pool->GetCount() > kind.most)
        {
            Fail(wxString::Format("The configuration has %zu %s; an image carries at most %zu.", kind.pool->GetCount(),
                                  kind.kind, kind.most));
            return Outcome::REFUSED;
        }

    // Room for the five words of the settings header, written once the list offsets are known.
    out.WriteZeros(SETTINGS_HEADER_SIZE);
    std::size_t position = 0;
    for (bxObjectWithProperties* o : *g_AudioSettingPool->GetList())
    {
        auto* preset = dynamic_cast<oxOrvaneAudioSetting*>(o);
        if (preset && !SaveAudioSetting(out, *preset))
            return failed();
    }
    out.WriteU16LE(0);
    Align(out, 4);
    // Settings list offsets are relative to the start of the settings block, while the group and
    // user list offsets in the main header are absolute.
    const std::size_t securityList = out.Position() - settings;
    for (bxObjectWithProperties* o : *g_SecuritySettingPool->GetList())
    {
        auto* preset = dynamic_cast<oxOrvaneSecuritySetting*>(o);
        if (preset && !SaveSecuritySetting(out, *preset))
            return failed();
    }
    out.WriteU16LE(0);
    Align(out, 4);
    const std::size_t colorList = out.Position() - settings;
    for (bxObjectWithProperties* o : *g_ColorSettingPool->GetList())
    {
        auto* preset = dynamic_cast<oxOrvaneColorSetting*>(o);
        // A setting that packs to 0 reads as the list's end marker: sent, it
        // would cut off every colour after it. It carries nothing a device
        // could show, so it stays out of the image.
        if (preset && PackColor(*preset) == 0)
            continue;
        if (preset && !SaveColorSetting(out, *preset))
            return failed();
    }
    out.WriteU16LE(0);
    // The generic record follows the colour list's end marker without alignment and is then closed
    // by its own zero word.
    const std::size_t genericRecord = out.Position() - settings;
    if (!SaveGenericSetting(out, *g_GenericSetting))
        return failed();
    out.WriteU16LE(0);
    Align(out, 4);
    const std::size_t uiList = out.Position() - settings;
    position = 0;
    for (bxObjectWithProperties* o : *g_UISettingPool->GetList())
    {
        auto* preset = dynamic_cast<oxOrvaneUISetting*>(o);
        // Names are checked here because the preset encodes itself; position is the preset's index
        // in the pool.
        const std::size_t textBytes = preset ? Utf8Length(preset->GetName()) : 0;
        if (textBytes > static_cast<std::size_t>(oxOrvaneBinaryHelper::MAX_TEXT_BYTES))
        {
            Fail(TextTooLong(wxString::Format("The name of user-interface preset %zu", position + 1), textBytes));
            return Outcome::REFUSED;
        }
        // Any failure of the preset's own encoder is treated as running out of room.
        if (preset && !preset->EncodeBinary(out, static_cast<int>(position)))
            return Outcome::TOO_BIG;
        // Shortening is judged against the preset's own name limit, and an empty name is never
        // reported.
        if (preset && !preset->GetName().empty())
            NoteCut(m_Shortened, wxString::Format("user-interface preset %zu", position + 1), preset->GetName(),
                    Utf8Cut(preset->GetName(), oxOrvaneUISetting::MAX_NAME_BYTES));
        ++position;
    }
    out.WriteU16LE(0);
    Align(out, 4);
    if (!out.Ok())
        return Outcome::TOO_BIG;
    length = out.Position();

    // The first settings word is the header size, which is also the audio list's offset because
    // that list starts right after the header; Parse reads the word both ways.
    bxByteWriter sub(block + settings, SETTINGS_HEADER_SIZE);
    sub.WriteU32LE(static_cast<std::uint32_t>(SETTINGS_HEADER_SIZE));
    sub.WriteU32LE(static_cast<std::uint32_t>(securityList));
    sub.WriteU32LE(static_cast<std::uint32_t>(colorList));
    sub.WriteU32LE(static_cast<std::uint32_t>(genericRecord));
    sub.WriteU32LE(static_cast<std::uint32_t>(uiList));

    bxByteWriter header(block, HEADER_SIZE);
    // Header order: magic, total length, checksum, time stamp, group list offset, user list
    // offset, settings block offset, and a reserved zero word.
    header.WriteBytes(MAGIC, sizeof MAGIC);
    header.WriteU32LE(static_cast<std::uint32_t>(length));
    header.WriteU32LE(0); // checksum, below
    header.WriteU32LE(m_TimeStamp);
    header.WriteU32LE(static_cast<std::uint32_t>(groupList));
    header.WriteU32LE(static_cast<std::uint32_t>(userList));
    header.WriteU32LE(static_cast<std::uint32_t>(settings));
    header.WriteU32LE(0);

    // With the checksum field still 0, storing 0 minus the sum makes all the bytes add up to 0
    // modulo 2^32. Example: a sum of 0x1234 stores 0xFFFFEDCC.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; ++i)
        sum += block[i];
    bxByteWriter checksum(block + CHECKSUM_OFFSET, 4);
    checksum.WriteU32LE(0u - sum);
    return Outcome::OK;
}

std::uint8_t* oxOrvaneBinary::Encode()
{
    // Length and error are reset so that a failure never leaves the previous result behind.
    m_Length = 0;
    m_Error.clear();
    if (!m_Buffer)
    {
        Fail("This codec was made for decoding.");
        return nullptr;
    }
    if (!g_GroupPool || !g_UserPool || !g_AudioSettingPool || !g_SecuritySettingPool || !g_ColorSettingPool ||
        !g_UISettingPool)
    {
        Fail("The configuration is not loaded.");
        return nullptr;
    }
    // A missing generic setting is created with defaults; this changes the global even if the
    // encoding then fails.
    if (!g_GenericSetting)
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();

    std::size_t length = 0;
    const Outcome outcome = EncodeInto(m_Buffer, BUFFER_SIZE, length);
    if (outcome == Outcome::OK)
    {
        m_Length = static_cast<std::uint32_t>(length);
        return m_Buffer;
    }
    if (outcome == Outcome::TOO_BIG)
    {
        // Measure what it would take, so the operator knows how far off it is.
        wxString reason = wxString::Format("The configuration does not fit the %zu bytes a device takes.", BUFFER_SIZE);
        // Re-encodes into doubling scratch buffers, from twice the device size up to
        // MEASURE_LIMIT, until the image fits. A REFUSED result means a value misfit that the
        // smaller buffer hid, and its reason replaces the size message.
        for (std::size_t capacity = 2 * BUFFER_SIZE; capacity <= MEASURE_LIMIT; capacity *= 2)
        {
            std::vector<std::uint8_t> scratch(capacity);
            const Outcome measured = EncodeInto(scratch.data(), capacity, length);
            if (measured == Outcome::OK)
            {
                reason = wxString::Format("The configuration needs %zu bytes; a device takes at most %zu.", length,
                                          BUFFER_SIZE);
                break;
            }
            if (measured == Outcome::REFUSED)
            {
                reason = m_Error;
                break;
            }
        }
        m_Error = reason;
    }
    // Any failure leaves the buffer zeroed and the shortened-name list empty, so no partial image
    // or report can be picked up.
    std::fill(m_Buffer, m_Buffer + BUFFER_SIZE, 0);
    m_Shortened.clear();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Decoder: everything is read into plain records first; the pools are only
// touched once the whole image has proved sound.

struct oxOrvaneBinary::Contents
{
    // The time stamp and configuration name are copied into the codec at commit.
    std::uint32_t timeStamp = 0;
    wxString name;
    std::vector<GroupRecord> groups;
    std::vector<UserRecord> users;
    std::vector<AudioRecord> audio;
    std::vector<SecurityRecord> security;
    std::vector<std::uint16_t> colors;
    // Set when a generic record was found; otherwise Commit leaves the generic setting as it is.
    bool hasGeneric = false;
    GenericRecord generic{};
    std::vector<UIRecord> ui;
    // True when the image had a user-interface list at all, even an empty one; Commit adds the
    // standard colours only when this is false and no colours arrived.
    bool hasUiList = false;
};

namespace
{
// Where a list starts: an offset that must leave room for its end marker.
bool ListStart(std::size_t base, std::uint32_t offset, std::size_t length, std::size_t& start)
{
    // Example: length 100, base 40 and offset 58 give start 98, leaving 2 bytes for the end
    // marker, while offset 59 is refused. The comparisons are ordered so that no unsigned
    // subtraction wraps around.
    if (base > length || offset > length - base || length - base - offset < 2)
        return false;
    start = base + offset;
    return true;
}

bool ReadChannelEntry(bxByteReader& in, int number, ChannelEntry& entry)
{
    std::uint16_t word = 0;
    if (!in.ReadU16LE(word))
        return false;
    entry.number = number;
    entry.code = word & TARGET_MASK;
    entry.hasSettings = false;
    entry.settings = 0;
    entry.display = -1;
    // The top nibble counts the extra words. The first is the settings word, and a later one
    // becomes the display target only if its own top nibble is DISPLAY_TARGET_TYPE; any others are
    // read and ignored so the reader stays aligned.
    const int extra = word >> 12;
    for (int i = 0; i < extra; ++i)
    {
        std::uint16_t more = 0;
        if (!in.ReadU16LE(more))
            return false;
        if (i == 0)
        {
            entry.hasSettings = true;
            entry.settings = more;
        }
        else if ((more >> 12) == DISPLAY_TARGET_TYPE)
            entry.display = more & TARGET_MASK;
    }
    return true;
}

// Walks the entries of a user-interface record without applying them.
bool CheckUIEntries(bxByteReader in)
{
    // Each entry is 2 bytes, or 4 when its first byte is 255; an entry that runs past the reader
    // fails the check.
    while (in.Remaining() > 0)
    {
        std::uint8_t first = 0;
        if (!in.ReadU8(first) || !in.Skip(first == 255 ? 3 : 1))
            return false;
    }
    return true;
}
} // namespace

bool oxOrvaneBinary::Parse(const std::uint8_t* image, std::size_t size, Contents& c)
{
    if (!image)
        return Fail("There is no image.");
    if (size < HEADER_SIZE)
        return Fail(wxString::Format("The image is %zu bytes long, shorter than its header.", size));
    if (std::memcmp(image, MAGIC, sizeof MAGIC) != 0)
        return Fail("This is not a configuration image.");

    bxByteReader header(image, HEADER_SIZE);
    std::uint32_t length = 0;
    std::uint32_t stored = 0;
    std::uint32_t groupOffset = 0;
    std::uint32_t userOffset = 0;
    std::uint32_t settingsOffset = 0;
    // Skipping the magic puts the reader on the length word; the reads need no checks because size
    // is at least HEADER_SIZE.
    header.Skip(LENGTH_OFFSET);
    header.ReadU32LE(length);
    header.ReadU32LE(stored);
    header.ReadU32LE(c.timeStamp);
    header.ReadU32LE(groupOffset);
    header.ReadU32LE(userOffset);
    header.ReadU32LE(settingsOffset);
    // Everything after this relies on length, so it must cover the header, stay within the largest
    // image a device takes, and not exceed the bytes that arrived.
    if (length < HEADER_SIZE)
        return Fail(wxString::Format("The image gives its length as %u bytes, shorter than its header.", length));
    if (length > BUFFER_SIZE)
        return Fail(wxString::Format("The image gives its length as %u bytes; at most %zu are allowed.", length,
                                     BUFFER_SIZE));
    if (length > size)
        return Fail(wxString::Format("The image gives its length as %u bytes but only %zu arrived.", length, size));

    // Devices have formed the sum over signed bytes too; either is taken.
    std::uint32_t unsignedSum = 0;
    // A byte such as 0xFF adds 255 to the unsigned sum but -1 to the signed one; the stored word
    // may match either sum.
    std::uint32_t signedSum = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        // The checksum field itself is left out of both sums.
        if (i >= CHECKSUM_OFFSET && i < CHECKSUM_OFFSET + 4)
            continue;
        unsignedSum += image[i];
        signedSum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(image[i])));
    }
    if (0u - unsignedSum != stored && 0u - signedSum != stored)
    {
        std::fputs("Invalid Checksum\n", stdout);
        return Fail("The image's checksum does not match its content.");
    }

    // The name is read within the declared length, so a missing terminator fails instead of
    // reading on.
    bxByteReader nameField = SubReader(image, HEADER_SIZE, length - HEADER_SIZE);
    if (!oxOrvaneBinaryHelper::ReadString(nameField, c.name))
        return Fail("The configuration name has no end.");

    // Groups.
    std::size_t at = 0;
    // The list must start past the header and leave room for its end marker.
    if (groupOffset < HEADER_SIZE || !ListStart(0, groupOffset, length, at))
        return Fail(wxString::Format("The group list offset %u lies outside the image.", groupOffset));
    // Identifiers are single bytes, so 256 bits cover every possible one.
    std::bitset<256> seenGroups;
    for (;;)
    {
        if (length - at < 2)
            return Fail("The group list has no end.");
        const std::uint8_t id = image[at];
        const std::uint8_t recordLength = image[at + 1];
        if (id == 0 && recordLength == 0)
            break;
        if (id == 0 || id > oxMAX_GROUP_ID)
            return Fail(wxString::Format("A group record has the identifier %u.", id));
        // A length of at least 3 holds the two header bytes and a terminator, and it guarantees
        // that the walk moves forward.
        if (recordLength < 3 || recordLength > length - at)
            return Fail(wxString::Format("The record of group %u has the length %u.", id, recordLength));
        if (seenGroups.test(id))
            return Fail(wxString::Format("Group %u appears twice.", id));
        seenGroups.set(id);
        GroupRecord group{id, wxString()};
        // The name is read inside its own record only.
        bxByteReader name = SubReader(image, at + 2, recordLength - 2u);
        if (!oxOrvaneBinaryHelper::ReadString(name, group.name))
            return Fail(wxString::Format("The name of group %u has no end inside its record.", id));
        c.groups.push_back(group);
        at += recordLength;
    }

    // Users.
    if (userOffset < HEADER_SIZE || !ListStart(0, userOffset, length, at))
        return Fail(wxString::Format("The user list offset %u lies outside the image.", userOffset));
    // One flag per possible identifier; index 0 is never set.
    std::vector<bool> seenUsers(oxMAX_USER_ID + 1, false);
    for (;;)
    {
        if (length - at < 2)
            return Fail("The user list has no end.");
        const std::uint8_t first = image[at];
        const std::uint8_t recordLength = image[at + 1];
        if (first == 0 && recordLength == 0)
            break;
        // A zero identifier byte is valid only in the end marker, and a zero length would stall
        // the walk.
        if (first == 0 || recordLength == 0 || recordLength > length - at)
            return Fail(wxString::Format("A user record at %zu has the identifier byte %u and the length %u.", at,
                                         first, recordLength));
        // This reader is bounded to the record, so the long-form identifier and the count bytes
        // cannot be taken from the next record.
        bxByteReader rec = SubReader(image, at, recordLength);
        rec.Skip(2);
        UserRecord user;
        user.id = first;
        if (first == LONG_USER_FORM)
        {
            std::uint16_t id = 0;
            if (!rec.ReadU16LE(id))
                return Fail(wxString::Format("The user record at %zu is cut short.", at));
            user.id = id;
        }
        std::uint8_t count = 0;
        std::uint8_t nameOffset = 0;
        if (!rec.ReadU8(count) || !rec.ReadU8(nameOffset))
            return Fail(wxString::Format("The user record at %zu is cut short.", at));
        // Long-form identifiers are checked as well, so a 16-bit value beyond oxMAX_USER_ID is
        // refused.
        if (user.id < 1 || user.id > oxMAX_USER_ID)
            return Fail(wxString::Format("A user record has the identifier %u.", user.id));
        if (seenUsers[user.id])
            return Fail(wxString::Format("User %u appears twice.", user.id));
        seenUsers[user.id] = true;
        // The name must start after the fixed fields and inside the record.
        if (nameOffset < rec.Position() || nameOffset >= recordLength)
            return Fail(wxString::Format("The name offset of user %u lies outside its record.", user.id));

        // Channels and settings pairs must both fit between the fixed fields and the name; running
        // into the name fails.
        bxByteReader body = SubReader(image, at + rec.Position(), nameOffset - rec.Position());
        user.channels.reserve(count);
        for (int n = 1; n <= count; ++n)
        {
            ChannelEntry entry{};
            if (!ReadChannelEntry(body, n, entry))
                return Fail(wxString::Format("The channels of user %u run into its name.", user.id));
            // Channels past oxCHANNEL_COUNT are still read, so the reader stays in step, but they
            // are dropped.
            if (n <= oxCHANNEL_COUNT)
                user.channels.push_back(entry);
        }
        for (;;)
        {
            std::uint8_t tag = 0;
            std::uint8_t value = 0;
            if (!body.ReadU8(tag) || !body.ReadU8(value))
                return Fail(wxString::Format("The settings of user %u have no end.", user.id));
            // Only the pair (0, 0) ends the list; a tag 0 with any other value is kept and later
            // ignored.
            if (tag == TAG_END && value == 0)
                break;
            user.tags.emplace_back(tag, value);
        }
        bxByteReader name = SubReader(image, at + nameOffset, recordLength - nameOffset);
        if (!oxOrvaneBinaryHelper::ReadString(name, user.name))
            return Fail(wxString::Format("The name of user %u has no end inside its record.", user.id));
        c.users.push_back(std::move(user));
        at += recordLength;
    }

    // An offset of 0 means the image has no settings block; the groups and users already read
    // stand on their own.
    if (settingsOffset == 0)
        return true;
    // The first word, the settings header size, must fit inside the image.
    if (settingsOffset < HEADER_SIZE || settingsOffset > length - 4)
        return Fail(wxString::Format("The settings block offset %u lies outside the image.", settingsOffset));
    bxByteReader sub = SubReader(image, settingsOffset, length - settingsOffset);
    std::uint32_t words[5] = {};
    sub.ReadU32LE(words[0]);
    const std::uint32_t headerSize = words[0];
    // Only the words the header size covers are read; the rest stay 0 and their lists count as
    // absent. Example: a header size of 12 gives audio, security and colour offsets, while the
    // generic and user-interface lists are absent.
    for (int i = 1; i < 5; ++i)
        if (headerSize >= 4u * (i + 1) && !sub.ReadU32LE(words[i]))
            return Fail("The settings block's header is cut short.");
    std::uint32_t offsets[5] = {};
    for (int i = 0; i < 5; ++i)
        offsets[i] = headerSize >= 4u * (i + 1) ? words[i] : 0;
    std::size_t lists[5] = {};
    // Every nonzero offset is checked before any list is walked.
    for (int i = 0; i < 5; ++i)
        if (offsets[i] != 0 && !ListStart(settingsOffset, offsets[i], length, lists[i]))
            return Fail(wxString::Format("A settings list offset (%u) lies outside the image.", offsets[i]));

    // Audio presets.
    std::size_t audioCount = 0;
    if (offsets[0] != 0)
        for (at = lists[0];;)
        {
            if (length - at < 2)
                return Fail("The audio preset list has no end.");
            const std::uint16_t recordLength = static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
            if (recordLength == 0)
                break;
            // The reader is clamped to the image so that it can be made before the record length
            // is checked on the next line.
            bxByteReader rec = SubReader(image, at, std::min<std::size_t>(recordLength, length - at));
            std::uint16_t nameOffset = 0;
            // The name offset must lie past the 4-byte head and inside the record; since it is
            // below recordLength, each record is at least 5 bytes long and the walk always moves
            // on.
            if (recordLength > length - at || !rec.Skip(2) || !rec.ReadU16LE(nameOffset) || nameOffset < 4 ||
                nameOffset >= recordLength)
                return Fail(wxString::Format("The audio preset record at %zu is damaged.", at));
            AudioRecord audio;
            // Tag pairs are read only between the head and the name.
            bxByteReader tags = SubReader(image, at + 4, nameOffset - 4u);
            for (;;)
            {
                std::uint8_t tag = 0;
                std::uint8_t value = 0;
                if (!tags.ReadU8(tag))
                    return Fail(wxString::Format("The values of the audio preset at %zu have no end.", at));
                if (tag == 0)
                    break;
                if (!tags.ReadU8(value))
                    return Fail(wxString::Format("The values of the audio preset at %zu have no end.", at));
                audio.tags.emplace_back(tag, value);
            }
            bxByteReader name = SubReader(image, at + nameOffset, recordLength - nameOffset);
            if (!oxOrvaneBinaryHelper::ReadString(name, audio.name))
                return Fail(wxString::Format("The name of the audio preset at %zu has no end.", at));
            // Beyond the bound the list is only walked, to name the count.
            if (++audioCount <= MAX_AUDIO_PRESETS)
                c.audio.push_back(std::move(audio));
            at += recordLength;
        }
    if (audioCount > MAX_AUDIO_PRESETS)
        return Fail(TooManyPresets(audioCount, "audio presets", MAX_AUDIO_PRESETS));

    // Security presets.
    std::size_t securityCount = 0;
    if (offsets[1] != 0)
        for (at = lists[1];;)
        {
            if (length - at < 2)
                return Fail("The security preset list has no end.");
            const std::uint16_t recordLength = static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
            if (recordLength == 0)
                break;
            bxByteReader rec = SubReader(image, at, std::min<std::size_t>(recordLength, length - at));
            std::uint16_t nameOffset = 0;
            SecurityRecord security{0, wxString()};
            // The name offset must lie past the 8 fixed bytes; the denied bits are read before
            // that check is made.
            if (recordLength > length - at || !rec.Skip(2) || !rec.ReadU16LE(nameOffset) ||
                !rec.ReadU32LE(security.denied) || nameOffset < SECURITY_NAME_OFFSET || nameOffset >= recordLength)
                return Fail(wxString::Format("The security preset record at %zu is damaged.", at));
            bxByteReader name = SubReader(image, at + nameOffset, recordLength - nameOffset);
            if (!oxOrvaneBinaryHelper::ReadString(name, security.name))
                return Fail(wxString::Format("The name of the security preset at %zu has no end.", at));
            if (++securityCount <= MAX_SECURITY_PRESETS)
                c.security.push_back(std::move(security));
            at += recordLength;
        }
    if (securityCount > MAX_SECURITY_PRESETS)
        return Fail(TooManyPresets(securityCount, "security presets", MAX_SECURITY_PRESETS));

    // Colour settings: a value of 0 ends the list.
    std::size_t colorCount = 0;
    if (offsets[2] != 0)
    {
        bxByteReader colors = SubReader(image, lists[2], length - lists[2]);
        for (;;)
        {
            std::uint16_t value = 0;
            if (!colors.ReadU16LE(value))
                return Fail("The colour list has no end.");
            if (value == 0)
                break;
            // Values past MAX_COLOR_SETTINGS are only counted, so the refusal can say how many
            // there were.
            if (++colorCount <= MAX_COLOR_SETTINGS)
                c.colors.push_back(value);
        }
    }
    if (colorCount > MAX_COLOR_SETTINGS)
        return Fail(TooManyPresets(colorCount, "colour settings", MAX_COLOR_SETTINGS));

    // The generic record; should there be several, the last counts.
    if (offsets[3] != 0)
        for (at = lists[3];;)
        {
            if (length - at < 2)
                return Fail("The generic record list has no end.");
            // The end marker is two zero bytes; a zero first byte followed by a nonzero second
            // byte fails the length check below.
            if (image[at] == 0 && image[at + 1] == 0)
                break;
            const std::uint8_t recordLength = image[at];
            // Lengths above 8 are accepted, and the bytes after the first eight are skipped.
            if (recordLength < GENERIC_RECORD_SIZE || recordLength > length - at)
                return Fail(wxString::Format("The generic record has the length %u.", recordLength));
            bxByteReader rec = SubReader(image, at, recordLength);
            rec.Skip(1);
            // These reads cannot fail, because the record holds at least 8 bytes.
            rec.ReadU8(c.generic.flags);
            rec.ReadU16LE(c.generic.pin);
            rec.ReadBytes(c.generic.address, 4);
            c.hasGeneric = true;
            at += recordLength;
        }

    // User-interface presets.
    std::size_t uiCount = 0;
    if (offsets[4] != 0)
    {
        c.hasUiList = true;
        for (at = lists[4];;)
        {
            if (length - at < 2)
                return Fail("The user-interface preset list has no end.");
            const std::uint16_t recordLength = static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
            if (recordLength == 0)
                break;
            bxByteReader rec = SubReader(image, at, std::min<std::size_t>(recordLength, length - at));
            std::uint16_t nameOffset = 0;
            // The entries between head and name are walked here, so a damaged record is refused
            // before any pool is touched.
            if (recordLength > length - at || !rec.Skip(2) || !rec.ReadU16LE(nameOffset) ||
                nameOffset < UI_RECORD_HEADER || nameOffset >= recordLength ||
                !CheckUIEntries(SubReader(image, at + UI_RECORD_HEADER, nameOffset - UI_RECORD_HEADER)))
                return Fail(wxString::Format("The user-interface preset record at %zu is damaged.", at));
            UIRecord ui;
            bxByteReader name = SubReader(image, at + nameOffset, recordLength - nameOffset);
            if (!oxOrvaneBinaryHelper::ReadString(name, ui.name))
                return Fail(wxString::Format("The name of the user-interface preset at %zu has no end.", at));
            if (++uiCount <= MAX_UI_PRESETS)
            {
                // The whole record is kept, head and name included, for the preset's own decoder.
                ui.bytes.assign(image + at, image + at + recordLength);
                c.ui.push_back(std::move(ui));
            }
            at += recordLength;
        }
    }
    if (uiCount > MAX_UI_PRESETS)
        return Fail(TooManyPresets(uiCount, "user-interface presets", MAX_UI_PRESETS));
    return true;
}

namespace
{
// Applies one user's record to a new user. Values a property does not take
// leave it as it is and are reported.
void ApplyUser(oxOrvaneUser& user, const UserRecord& record, wxArrayString& warnings)
{
    for (const ChannelEntry& entry : record.channels)
    {
        // Channel numbers in the image start at 1 and FindChannel positions at 0; an entry for
        // which the user has no channel is skipped.
        oxOrvaneChannel* channel = user.FindChannel(entry.number - 1);
        // Code 256 would name user 0, which cannot exist: like code 0 it
        // leaves the channel without a target, and settings of a channel
        // without a target do not travel. So do codes past user 3000, which
        // no image can carry; they are reported.
        if (!channel || entry.code == 0 || entry.code == 256)
            continue;
        if (entry.code > 256 + oxMAX_USER_ID)
        {
            warnings.Add(wxString::Format("User %u: channel %d targets user %d, which cannot exist; the channel was "
                                          "left without a target.",
                                          record.id, entry.number, entry.code - 256));
            continue;
        }
        if (entry.code < 256)
        {
            channel->m_ID = entry.code;
            channel->Is_User = 0;
        }
        else
        {
            channel->m_ID = entry.code - 256;
            channel->Is_User = 1;
        }
        // Settings and display apply only to a channel that got a target, matching what the
        // encoder sends.
        if (entry.hasSettings)
        {
            const std::uint16_t s = entry.settings;
            channel->Priority = s & 3;
            // Bits 2 and 5 rebuild Talk_Enable as bit 0 plus twice bit 1. Example: settings 0x24
            // gives Talk_Enable 3.
            channel->Talk_Enable = static_cast<int8_t>(((s >> 2) & 1) + 2 * ((s >> 5) & 1));
            channel->Call_Send = (s >> 3) & 1;
            channel->Call_Receive = (s >> 4) & 1;
            channel->Channel_Enhanced = (s >> 6) & 1;
            channel->Channel_Enabled = ((s >> 7) & 1) ? 0 : 1;
        }
        if (entry.display >= 0)
            channel->Alternative_ID = entry.display;
    }

    const wxString who = wxString::Format("User %u", record.id);
    auto warn = [&](const char* what, int value) {
        warnings.Add(wxString::Format("%s: %s %d is not allowed; the value was left as it was.", who, what, value));
    };
    // Edit-enum properties take any value in their range; choice properties take only values in
    // their list.
    auto setEditEnum = [&](bxEditEnumProperty& p, const char* what, int value) {
        if (value < p.GetMin() || value > p.GetMax())
            warn(what, value);
        else
            p.SetValue(value);
    };
    auto setChoice = [&](bxEnumProperty& p, const char* what, int value) {
        if (ChoiceHolds(p, value))
            p.SetValue(value);
        else
            warn(what, value);
    };

    bool pinLow = false;
    int low = 0;
    int high = 0;
    bool dim = false;
    for (const auto& tag : record.tags)
    {
        const int value = tag.second;
        // Volume and Dim are read as signed, because the encoder masked them from -128..127 into a
        // byte.
        const int signedValue = static_cast<std::int8_t>(tag.second);
        switch (tag.first)
        {
        case TAG_PIN_LOW:
            pinLow = true;
            low = value;
            break;
        case TAG_PIN_HIGH:
            high = value;
            break;
        // Security, user-interface and audio preset numbers are set unchecked;
        // ReapplyUserPresetChoices refreshes their choices once all presets exist.
        case TAG_SECURITY:
            user.m_SecuritySetting.SetValue(value);
            break;
        case TAG_REMOTE_ENABLE:
            user.SetRemoteEnable(value != 0);
            break;
        case TAG_REMOTE_DISABLE:
            user.SetRemoteDisable(value != 0);
            break;
        case TAG_ISOLATE:
            user.m_Isolate.SetValue(value != 0);
            break;
        case TAG_DEFAULT_PRIORITY:
            setChoice(user.m_DefaultPriority, "Default Priority", value);
            break;
        case TAG_CUE_MODE:
            setChoice(user.m_CueMode, "Cue Mode", value);
            break;
        case TAG_UI_SETTINGS:
            user.m_UISettings.SetValue(value);
            break;
        case TAG_AUDIO_SETTINGS:
            user.m_AudioSettings.SetValue(value);
            break;
        case TAG_PROGRAM_GROUP:
            setEditEnum(user.m_Group, "program-audio Group", value);
            break;
        case TAG_ANNOUNCEMENT:
            setEditEnum(user.m_Announcement, "Announcement", value);
            break;
        case TAG_EMERGENCY:
            setEditEnum(user.m_Emergency, "Emergency", value);
            break;
        case TAG_PROGRAM_VOLUME:
            if (signedValue < user.m_Volume.GetMin() || signedValue > user.m_Volume.GetMax())
                warn("program-audio Volume", signedValue);
            else
                user.m_Volume.SetValue(signedValue);
            break;
        case TAG_PROGRAM_DIM:
            dim = true;
            setChoice(user.m_Dim, "program-audio Dim", signedValue);
            break;
        default:
            break; // a setting this program does not know
        }
    }
    // The pin is set only after all tags, since its two bytes arrive in separate tags; without a
    // low byte, a high byte alone is ignored.
    if (pinLow)
        setEditEnum(user.m_Pincode, "Pincode", high * 256 + low);
    // The encoder leaves Dim out for Mute only.
    if (!dim)
        user.m_Dim.SetValue(DIM_MUTE);
    user.SetUserName(record.name);
}

void ApplyAudio(oxOrvaneAudioSetting& preset, const AudioRecord& record, std::size_t position,
                wxArrayString& warnings)
{
    const wxString who = PresetLabel("Audio", record.name, position);
    auto warn = [&](const char* what, int value) {
        warnings.Add(wxString::Format("%s: %s %d is not allowed; the value was left as it was.", who, what, value));
    };
    auto setChoice = [&](bxEnumProperty& p, const char* what, int value) {
        if (ChoiceHolds(p, value))
            p.SetValue(value);
        else
            warn(what, value);
    };
    // Gain and side tone are checked against the raw floor and maximum, in the units the image
    // carries.
    auto setRaw = [&](oxDBProperty& p, const char* what, int value) {
        if (value < p.GetFloor() || value > p.GetMaximum())
            warn(what, value);
        else
            p.SetRawValue(value);
    };
    for (const auto& tag : record.tags)
    {
        switch (tag.first)
        {
        case AUDIO_SOURCE:
            setChoice(preset.m_Source, "Source", tag.second);
            break;
        case AUDIO_GAIN:
            setRaw(preset.m_Gain, "Gain", tag.second);
            break;
        case AUDIO_AUTO_GAIN:
            setChoice(preset.m_AutoGain, "Auto Gain", tag.second);
            break;
        case AUDIO_THRESHOLD:
            setChoice(preset.m_Threshold, "Threshold", tag.second);
            break;
        case AUDIO_BIAS:
            setChoice(preset.m_BiasVoltage, "Bias Voltage", tag.second);
            break;
        case AUDIO_SIDE_TONE:
            setRaw(preset.m_SideTone, "Side Tone", tag.second);
            break;
        case AUDIO_GATE_HOLD:
            setChoice(preset.m_GateHold, "Gate Hold", tag.second);
            break;
        default:
            break;
        }
    }
    preset.m_Name.SetValue(record.name);
}

// A new object cannot be in the pool yet, so the pool need not look for it.
template <class T>
void AddOrDiscard(bxPool& pool, T* object)
{
    if (!pool.Add(object, true, true))
        delete object; // the pool is full
}
} // namespace

void oxOrvaneBinary::ReapplyUserPresetChoices()
{
    for (bxObjectWithProperties* o : *g_UserPool->GetList())
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(o);
        if (!user)
            continue;
        // Negative values mean no preset and are left alone. The value is read before
        // UpdateChoices and written back after it, so rebuilding the list keeps the selection.
        for (bxEnumProperty* p : {&user->m_UISettings, &user->m_AudioSettings, &user->m_SecuritySetting})
        {
            const int value = p->GetValue();
            if (value < 0)
                continue;
            user->UpdateChoices(p, p->GetChoices());
            p->SetValue(value);
        }
    }
}

void oxOrvaneBinary::Commit(const Contents& c, bxSelectionContainer* userGrid, bxSelectionContainer* groupGrid)
{
    // The pools are replaced as a whole: their views rebuild once at the
    // end instead of following thousands of single changes.
    for (bxPool* pool : {g_GroupPool, g_UserPool})
        pool->BeginUpdate();
    // All six pools are emptied before refilling, so nothing of the earlier configuration
    // survives; records are added in image order.
    for (bxPool* pool :
         {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool, g_ColorSettingPool, g_UISettingPool})
        pool->Clear(true, true, true);

    m_TimeStamp = c.timeStamp;
    m_ConfigName = c.name;

    for (const GroupRecord& record : c.groups)
    {
        auto* group = new oxOrvaneGroup(wxString(), groupGrid);
        group->SetID(record.id);
        group->SetGroupName(record.name);
        AddOrDiscard(*g_GroupPool, group);
    }
    for (const UserRecord& record : c.users)
    {
        auto* user = new oxOrvaneUser(userGrid);
        user->SetID(record.id);
        ApplyUser(*user, record, m_Warnings);
        AddOrDiscard(*g_UserPool, user);
    }
    std::size_t position = 0;
    for (const AudioRecord& record : c.audio)
    {
        auto* preset = new oxOrvaneAudioSetting();
        ApplyAudio(*preset, record, position++, m_Warnings);
        AddOrDiscard(*g_AudioSettingPool, preset);
    }
    for (const SecurityRecord& record : c.security)
    {
        auto* preset = new oxOrvaneSecuritySetting(record.name, nullptr);
        preset->SetDeniedBits(record.denied);
        AddOrDiscard(*g_SecuritySettingPool, preset);
    }
    for (std::uint16_t value : c.colors)
    {
        auto* preset = new oxOrvaneColorSetting(wxString(), nullptr, 0);
        // The fields come out of the 16-bit word just as PackColor put them in.
        preset->SetStatusNr(value >> 10);
        preset->SetColors((value >> 3) & 7, value & 7, (value >> 6) & 15);
        preset->SetNameFromStatus();
        AddOrDiscard(*g_ColorSettingPool, preset);
    }
    if (!g_GenericSetting)
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
    if (c.hasGeneric)
    {
        g_GenericSetting->SetReadOutBlocked(c.generic.flags & 1);
        // Pins above 9999 are reported, and the current pin is kept.
        if (c.generic.pin > 9999)
            m_Warnings.Add(wxString::Format("Generic setting: Tech Pincode %u is not allowed; the value was left as it was.",
                                            c.generic.pin));
        else
            g_GenericSetting->SetTechPincode(c.generic.pin);
        const std::uint8_t* a = c.generic.address;
        g_GenericSetting->SetCustomMulticastAddress(wxString::Format("%d.%d.%d.%d", a[0], a[1], a[2], a[3]));
        // An all-zero address switches the custom multicast address off; any other address
        // switches it on.
        g_GenericSetting->SetUseCustomMulticast(a[0] || a[1] || a[2] || a[3]);
    }
    position = 0;
    for (const UIRecord& record : c.ui)
    {
        auto* preset = new oxOrvaneUISetting(wxString(), nullptr);
        bxByteReader in(record.bytes.data(), record.bytes.size());
        preset->DecodeBinary(in);
        // The name as every other text of the image is read; this also
        // keeps the name of a preset with no button in use.
        preset->SetName(record.name);
        AddOrDiscard(*g_UISettingPool, preset);
        ++position;
    }

    // An image with neither a user-interface list nor any colours gets the standard colour
    // settings.
    if (!c.hasUiList && g_ColorSettingPool->GetCount() == 0)
    {
        bxObjectWithPropertiesPool standard;
        oxOrvaneColorSetting::CreateStandardSettings(standard);
        for (bxObjectWithProperties* o : standard)
            AddOrDiscard(*g_ColorSettingPool, o);
    }
    // Runs after every preset pool is filled, so the users' preset choices list all presets.
    ReapplyUserPresetChoices();
    // Update mode ends in the reverse order of its start.
    for (bxPool* pool : {g_UserPool, g_GroupPool})
        pool->EndUpdate();
}

bool oxOrvaneBinary::Decode(const std::uint8_t* image, std::size_t size, bxSelectionContainer* userGrid,
                            bxSelectionContainer* groupGrid)
{
    // Errors and warnings from an earlier call are dropped first.
    m_Error.clear();
    m_Warnings.clear();
    if (!g_GroupPool || !g_UserPool || !g_AudioSettingPool || !g_SecuritySettingPool || !g_ColorSettingPool ||
        !g_UISettingPool)
        return Fail("The configuration is not loaded.");
    Contents contents;
    // A failed parse leaves every pool as it was.
    if (!Parse(image, size, contents))
        return false;
    Commit(contents, userGrid, groupGrid);
    return true;
}

std::uint32_t MakeConfigTimeStamp()
{
    const wxDateTime now = bxGetClock().Now();
    // Packed as years since 1980 in bits 25-31, month in 21-24, day in 16-20, hour in 11-15,
    // minute in 5-10 and halved seconds in 0-4, so the stamp has a two-second resolution. Example:
    // 14:30:10 packs the time part as 14 << 11 | 30 << 5 | 5 = 29637.
    const std::uint32_t year = static_cast<std::uint32_t>(now.GetYear() - 1980) & 0x7F;
    const std::uint32_t month = static_cast<std::uint32_t>(now.GetMonth()) & 0x0F;
    const std::uint32_t day = static_cast<std::uint32_t>(now.GetDay()) & 0x1F;
    const std::uint32_t hour = static_cast<std::uint32_t>(now.GetHour()) & 0x1F;
    const std::uint32_t minute = static_cast<std::uint32_t>(now.GetMinute()) & 0x3F;
    const std::uint32_t second = static_cast<std::uint32_t>(now.GetSecond()) / 2;
    return (year << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5) | second;
}

std::vector<oxShortenedName> oxNamesAnImageShortens()
{
    // Encodes the current configuration only to learn which names the image would cut; the image
    // itself is thrown away, and a configuration that cannot be encoded gives an empty list.
    oxOrvaneBinary encoder(wxString(), 0);
    if (!encoder.Encode())
        return {};
    return encoder.GetShortenedNames();
}

wxString oxShortenedNamesText(const std::vector<oxShortenedName>& names)
{
    if (names.empty())
        return wxString();
    // At most five names are listed, each shown with up to 40 characters, and the rest are only
    // counted. Example: 7 names give five lines followed by "and 2 more".
    const std::size_t listed = std::min<std::size_t>(names.size(), 5);
    wxString text = names.size() == 1
                        ? wxString(_("The devices will hold one name shorter than it is:"))
                        : wxString::Format(_("The devices will hold %zu names shorter than they are:"), names.size());
    for (std::size_t i = 0; i < listed; ++i)
    {
        const oxShortenedName& cut = names[i];
        const wxString start = cut.name.length() > 40 ? cut.name.Left(40) + "..." : cut.name;
        text += "\n" + wxString::Format(_("%s \"%s\": %zu of its %zu characters are kept"), cut.what, start,
                                        cut.held.length(), cut.name.length());
    }
    if (names.size() > listed)
        text += "\n" + wxString::Format(_("and %zu more"), names.size() - listed);
    return text;
}
