#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEBINARY_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEBINARY_H

// The configuration image the devices run: a flat little-endian block with
// a header, the configuration name, the groups, the users with their
// channels, and a settings block with the presets. The encoder builds it
// from the global pools; the decoder checks a whole image first and only
// then replaces the pools' contents with it.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class bxByteReader;
class bxByteWriter;
class bxSelectionContainer;
class oxOrvaneAudioSetting;
class oxOrvaneChannel;
class oxOrvaneColorSetting;
class oxOrvaneGenericSetting;
class oxOrvaneGroup;
class oxOrvaneSecuritySetting;
class oxOrvaneUser;

// Text fields of the image.
class oxOrvaneBinaryHelper
{
public:
    // Every text passes a 1024-byte conversion area: at most this many
    // bytes of UTF-8 before its zero byte.
    static const int MAX_TEXT_BYTES = 1023;

    // Writes the UTF-8 form of the text, cut at a character boundary to
    // maxBytes (-1: no limit of its own), and a zero byte; with align > 0
    // the field is padded with zeros to a multiple of align counted from its
    // start. False when it does not fit.
    static bool SaveString(bxByteWriter& out, const wxString& text, int align, int maxBytes);
    // Reads a text up to its zero byte, which must lie within the reader.
    // Bytes that are not UTF-8 become '?', so the text never needs more
    // bytes than it took; a text is cut to MAX_TEXT_BYTES.
    static bool ReadString(bxByteReader& in, wxString& text);
};

// A name the image carries shorter than it is: the devices keep a name of
// at most 251 bytes of UTF-8, a user's less by what its record holds
// before the name. 'what' says whose name it is ("user 12").
struct oxShortenedName
{
    wxString what;
    wxString name;
    wxString held;
};

class oxOrvaneBinary
{
public:
    // The largest image a device takes.
    static const std::size_t BUFFER_SIZE = 256000;
    static const std::size_t HEADER_SIZE = 32;
    static const std::size_t SETTINGS_HEADER_SIZE = 128;
    // The most presets of each kind an image may carry: what a
    // configuration can use. A larger image is refused before anything is
    // built (tiny records would otherwise cost gigabytes and minutes), and
    // such a configuration is not encoded. Audio and security presets: as
    // many as their pools hold. Colour settings: one per status number the
    // record can name (6 bits). User-interface presets: users refer to them
    // by one-byte positions, so only the first 256 are of use to them; the
    // bound leaves room beyond that while keeping the fullest image within
    // a few hundred megabytes.
    static const std::size_t MAX_AUDIO_PRESETS = 3000;
    static const std::size_t MAX_SECURITY_PRESETS = 3000;
    static const std::size_t MAX_COLOR_SETTINGS = 64;
    static const std::size_t MAX_UI_PRESETS = 1000;

    // Encoder: keeps the file's name without folder and extension as the
    // configuration name.
    oxOrvaneBinary(const wxString& path, std::uint32_t timeStamp);
    // Decoder.
    oxOrvaneBinary();
    ~oxOrvaneBinary();
    oxOrvaneBinary(const oxOrvaneBinary&) = delete;
    oxOrvaneBinary& operator=(const oxOrvaneBinary&) = delete;

    // Builds the image from the global pools and returns the buffer
    // (GetLength() bytes), or null when the configuration cannot be sent
    // as it is; GetError() then says why and nothing was produced. Creates
    // the generic setting with its defaults when there is none.
    std::uint8_t* Encode();

    // Checks the whole image (at most 'size' bytes are read) and, when it is
    // sound, replaces the pools' contents with it. Users get the user grid,
    // groups the group grid. A rejected image changes nothing: GetError()
    // says why. Values a property does not take are left at the property's
    // value and listed in GetWarnings().
    bool Decode(const std::uint8_t* image, std::size_t size, bxSelectionContainer* userGrid,
                bxSelectionContainer* groupGrid);

    const wxString& GetConfigName() const { return m_ConfigName; }
    std::uint32_t GetTimeStamp() const { return m_TimeStamp; }
    std::uint32_t GetLength() const { return m_Length; }
    const std::uint8_t* GetBuffer() const { return m_Buffer; }
    const wxString& GetError() const { return m_Error; }
    const wxArrayString& GetWarnings() const { return m_Warnings; }
    // The names the last image built carries shorter than they are, in the
    // image's order.
    const std::vector<oxShortenedName>& GetShortenedNames() const { return m_Shortened; }

    // Record writers. Each fails (false, with GetError() set) when the
    // record does not fit the writer or a value does not fit its field.
    bool SaveGroup(bxByteWriter& out, const oxOrvaneGroup& group, int align);
    bool SaveUser(bxByteWriter& out, oxOrvaneUser& user, int align);
    bool SaveChannel(bxByteWriter& out, const oxOrvaneChannel& channel, const oxOrvaneUser* owner);
    bool SaveAudioSetting(bxByteWriter& out, const oxOrvaneAudioSetting& preset);
    bool SaveSecuritySetting(bxByteWriter& out, const oxOrvaneSecuritySetting& preset);
    bool SaveColorSetting(bxByteWriter& out, const oxOrvaneColorSetting& preset);
    bool SaveGenericSetting(bxByteWriter& out, const oxOrvaneGenericSetting& setting);
    static bool WriteTag(bxByteWriter& out, std::uint8_t tag, std::uint8_t value);
    // Pads with zeros up to the next multiple of n counted from the start
    // of the writer's block.
    static bool Align(bxByteWriter& out, std::size_t n);

private:
    struct Contents;
    enum class Outcome
    {
        OK,
        TOO_BIG,
        REFUSED
    };

    Outcome EncodeInto(std::uint8_t* block, std::size_t capacity, std::size_t& length);
    bool Fail(const wxString& reason);
    bool Parse(const std::uint8_t* image, std::size_t size, Contents& contents);
    void Commit(const Contents& contents, bxSelectionContainer* userGrid, bxSelectionContainer* groupGrid);
    // After the presets are back, the users' preset choices are set again
    // so that their texts follow the new presets.
    void ReapplyUserPresetChoices();

    std::uint8_t* m_Buffer = nullptr;
    wxString m_ConfigName;
    std::uint32_t m_TimeStamp = 0;
    std::uint32_t m_Length = 0;
    wxString m_Error;
    wxArrayString m_Warnings;
    std::vector<oxShortenedName> m_Shortened;
};

// The names an image of the current configuration would carry shorter than
// they are (nothing when it cannot be built).
std::vector<oxShortenedName> oxNamesAnImageShortens();

// Tells the operator which names the devices will hold shorter: how many,
// and the first few with what the devices keep of them. Empty when none.
wxString oxShortenedNamesText(const std::vector<oxShortenedName>& names);

// The local date and time of the current clock packed as a configuration
// time stamp: year - 1980 in bits 25-31, month (0 = January) 21-24, day
// 16-20, hour 11-15, minute 5-10, second / 2 in 0-4.
std::uint32_t MakeConfigTimeStamp();

#endif
