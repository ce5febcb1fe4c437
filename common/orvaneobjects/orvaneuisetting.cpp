/*
 * Builds a belt-pack UI preset as a property object whose button, encoder and mode settings all
 * start hidden and become visible once a file or a device record sets them. XML saving marks the
 * hidden ones as not saved, and XML loading shows each one the element holds. The device record is
 * a four-byte header (the total length and the name offset, each 16-bit little-endian), then
 * entries of identifier and value, then the UTF-8 name and a zero byte. Decoding checks every
 * entry before applying any, and each load ends by recomputing which categories are shown.
 */
#include "common/orvaneobjects/orvaneuisetting.h"

#include "common/orvaneobjects/orvaneglobals.h"
#include "library/network/byteorder.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <string>

namespace
{
const char* const UI_ELEMENT = "UISetting";
// Tags the configuration image groups the properties by.
const int PAGE1_TAG = 0;
const int OTHER_TAG = 4;
// Page 1 buttons take identifiers 32 to 49 and page 2 buttons take 64 to 81. The modes take 1 to 6
// and the encoders 16 and 17.
const int PAGE1_FIRST_ID = 32;
const int PAGE2_FIRST_ID = 64;
// The first byte of an entry whose identifier does not fit in one byte.
const std::uint8_t WIDE_ENTRY = 255;
// Identifiers below this take the two-byte entry form, and those from here to MAX_ID take the
// four-byte form.
const int FIRST_WIDE_ID = 250;
const int MAX_ID = 65534;
// The record's two 16-bit fields: the total length, then the offset of the name.
const std::size_t RECORD_HEADER = 4;

// Values are given in list order from 0, so a label's position is its value.
wxPGChoices MakeChoices(std::initializer_list<const char*> labels)
{
    wxPGChoices choices;
    int value = 0;
    for (const char* label : labels)
        choices.Add(wxGetTranslation(label), value++);
    return choices;
}

wxPGChoices ButtonFunctions()
{
    wxPGChoices choices = MakeChoices({"Default", "Program Audio", "Speaker Volume", "Headset Volume",
                                       "Sidetone", "Listen/Call Select", "Cue Mode", "Isolate", "Answer",
                                       "Kill Mic", "Kill Mic (Latching)", "Audio Switch"});
    // Values 12 to 30 are left out, so "No Function" is 31 and the channels follow it.
    choices.Add(wxGetTranslation("No Function"), 31);
    // Made for every preset, so without the toolkit's formatting (see the
    // button labels below).
    const wxString channel = wxGetTranslation("Channel %d");
    for (int n = 1; n <= 32; ++n)
    {
        wxString label = channel;
        label.Replace("%d", wxString(std::to_wstring(n)), false);
        // Channel n gets n + 31, so Channel 1 is 32 and Channel 32 is 63.
        choices.Add(label, n + 31);
    }
    return choices;
}

// The name as a record carries it: UTF-8, cut at a character boundary so
// that the bytes stay valid text.
std::string NameBytes(const wxString& name)
{
    const wxString text = name.empty() ? wxString("---") : name;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string bytes(utf8.data(), utf8.length());
    if (bytes.size() > static_cast<std::size_t>(oxOrvaneUISetting::MAX_NAME_BYTES))
    {
        std::size_t cut = oxOrvaneUISetting::MAX_NAME_BYTES;
        // bytes[cut] is the first byte dropped, and if it is a continuation byte (10xxxxxx), the
        // character began earlier. The cut therefore moves back to that character's lead byte. For
        // example, a two-byte character at bytes 250 and 251 makes cut 250, which keeps 250 bytes.
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.resize(cut);
    }
    return bytes;
}

// One entry: [identifier, value] or [255, value, identifier low, high].
bool ReadEntry(bxByteReader& in, int* id, int* value)
{
    std::uint8_t first = 0;
    std::uint8_t byte = 0;
    if (!in.ReadU8(first) || !in.ReadU8(byte))
        return false;
    *value = byte;
    // In both forms the value is the second byte, and only the identifier's place differs.
    if (first != WIDE_ENTRY)
    {
        *id = first;
        return true;
    }
    std::uint16_t wide = 0;
    if (!in.ReadU16LE(wide))
        return false;
    *id = wide;
    return true;
}
}

oxOrvaneUISetting::oxOrvaneUISetting(const wxString& name, bxSelectionContainer* grid)
    : bxObjectWithProperties(grid)
{
    SetXmlElementName(UI_ELEMENT);
    m_GenericCategory.InitNameless(this, "Generic");
    AddProperty(&m_GenericCategory);
    m_Name.Init(this, "Name", bxPG_LABEL, 0, name);
    AddProperty(&m_Name);
    m_Description.Init(this, "Description", bxPG_LABEL, bxPROPERTY_HIDDEN, "Orvane UI Setting");
    AddProperty(&m_Description);
    m_Name.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_Description.SetMaxLength(oxMAX_TEXT_LENGTH);
    // Runs after Generic's three properties, so the button categories come after them in the
    // property list that SaveToXml and UpdateCategoryVisibility walk.
    CreateProperties();
}

oxOrvaneUISetting::~oxOrvaneUISetting() = default;

void oxOrvaneUISetting::CreateProperties()
{
    // One list is shared by all 36 button properties.
    const wxPGChoices functions = ButtonFunctions();
    auto addChoice = [this](bxEnumProperty& property, const wxString& label, const wxPGChoices& choices,
                            int id, int tag)
    {
        // Every property is created hidden with value 0, and only loading or decoding clears that
        // flag.
        property = bxEnumProperty(this, label, choices, bxPG_LABEL, bxPROPERTY_HIDDEN, 0);
        property.SetId(id);
        property.SetTag(tag);
        AddProperty(&property);
    };
    auto addCategory = [this](bxCategoryProperty& category, const char* label)
    {
        category.InitNameless(this, label);
        category.SetFlags(bxPROPERTY_HIDDEN);
        AddProperty(&category);
    };

    // The labels are made in standard strings, which report memory that
    // runs out (a file's presets are made by the thousand): the toolkit's
    // formatting writes through a buffer it does not check, and a load that
    // runs out of memory there would end the program instead of being
    // refused.
    auto buttonLabel = [](int n) { return wxString(L"Button " + std::to_wstring(n)); };
    addCategory(m_Page1Category, "Buttons Page 1");
    for (int n = 0; n < BUTTONS_PER_PAGE; ++n)
        addChoice(m_Page1[n], buttonLabel(n + 1), functions, PAGE1_FIRST_ID + n, PAGE1_TAG);
    addCategory(m_Page2Category, "Buttons Page 2");
    for (int n = 0; n < BUTTONS_PER_PAGE; ++n)
        addChoice(m_Page2[n], buttonLabel(n + 1), functions, PAGE2_FIRST_ID + n, OTHER_TAG);

    addCategory(m_ModesCategory, "Generic Buttons and Encoders");
    addChoice(m_UserInterfaceMode, "User Interface Mode",
              MakeChoices({"2 Channels", "3 Channels", "4 Channels", "2ch Direct", "2ch Toggle", "2ch Toggle Inv"}),
              1, OTHER_TAG);
    addChoice(m_DisplayFlip, "Display Flip", MakeChoices({"Off", "Main", "Menu", "Both"}), 2, OTHER_TAG);
    const wxPGChoices encoderFunctions = MakeChoices({"Volume", "Program Audio", "Sidetone"});
    addChoice(m_Encoders[0], "Encoder 1", encoderFunctions, 16, OTHER_TAG);
    addChoice(m_Encoders[1], "Encoder 2", encoderFunctions, 17, OTHER_TAG);
    const wxPGChoices noYes = MakeChoices({"No", "Yes"});
    addChoice(m_ChannelAnnounce, "Channel Announce", noYes, 3, OTHER_TAG);
    addChoice(m_FlexChannel, "Flex Channel", noYes, 4, OTHER_TAG);
    addChoice(m_ShiftPage, "Shift Page", MakeChoices({"Enabled", "Disabled"}), 5, OTHER_TAG);
    addChoice(m_TalkButton, "Talk Button", MakeChoices({"Talk Only", "Talk/Call/Cue"}), 6, OTHER_TAG);
}

bxEnumProperty* oxOrvaneUISetting::Button(int page, int button)
{
    if (button < 1 || button > BUTTONS_PER_PAGE)
        return nullptr;
    if (page == 1)
        return &m_Page1[button - 1];
    if (page == 2)
        return &m_Page2[button - 1];
    return nullptr;
}

bxEnumProperty* oxOrvaneUISetting::Encoder(int encoder)
{
    return encoder == 1 || encoder == 2 ? &m_Encoders[encoder - 1] : nullptr;
}

std::vector<bxEnumProperty*> oxOrvaneUISetting::RecordOrder()
{
    // This order is eight mode and encoder properties, then the 18 buttons of page 1, then the 18
    // of page 2, which makes 44 entries at most.
    std::vector<bxEnumProperty*> order = {&m_UserInterfaceMode, &m_DisplayFlip, &m_ChannelAnnounce,
                                          &m_FlexChannel,       &m_ShiftPage,   &m_TalkButton,
                                          &m_Encoders[0],       &m_Encoders[1]};
    for (bxEnumProperty& button : m_Page1)
        order.push_back(&button);
    for (bxEnumProperty& button : m_Page2)
        order.push_back(&button);
    return order;
}

bxObjectWithProperties* oxOrvaneUISetting::Clone(bxObjectWithProperties* source)
{
    // A null source gives a default preset with everything hidden.
    auto* copy = new oxOrvaneUISetting(wxString(), nullptr);
    if (source)
        copy->bxObjectWithProperties::CopyFrom(source);
    return copy;
}

void oxOrvaneUISetting::SaveToXml(wxXmlNode* parent)
{
    bool afterFirstPage = false;
    for (bxProperty* p : *GetProperties())
    {
        // The Generic properties come before this category and keep their flags, so the name is
        // saved and the description stays hidden.
        if (p == &m_Page1Category)
            afterFirstPage = true;
        if (!afterFirstPage || p->IsCategory())
            continue;
        // This replaces every other flag. A visible property gets 0, which also clears a not-saved
        // mark left by an earlier save.
        p->SetFlags(p->HasFlag(bxPROPERTY_HIDDEN) ? (bxPROPERTY_HIDDEN | bxPROPERTY_NOT_SAVED) : 0);
    }
    bxObjectWithProperties::SaveToXml(parent);
}

void oxOrvaneUISetting::LoadFromXml(wxXmlNode* objectElement)
{
    if (!objectElement)
        return;
    bxProperty* category = nullptr;
    for (bxProperty* p : *GetProperties())
    {
        if (p->IsCategory())
        {
            category = p;
            continue;
        }
        if (p->HasFlag(bxPROPERTY_NOT_SAVED))
            continue;
        // A property whose category has no child element is skipped and stays as it was.
        if (!FindChildElement(objectElement, p->GetCategory()))
            continue;
        // Only properties outside Generic are made visible. The description therefore keeps its
        // hidden flag even when the element holds it.
        if (p->LoadFromXml(objectElement) && category && category != &m_GenericCategory)
        {
            p->SetFlags(0);
            category->SetFlags(0);
        }
    }
    AfterLoad(objectElement);
    UpdateCategoryVisibility();
}

void oxOrvaneUISetting::UpdateCategoryVisibility()
{
    bxProperty* category = nullptr;
    bool anyVisible = false;
    // Closes one category: shown if any of its properties is visible, otherwise hidden. Generic is
    // never changed.
    auto settle = [&]()
    {
        if (category && category != &m_GenericCategory)
            category->SetFlags(anyVisible ? 0 : bxPROPERTY_HIDDEN);
    };
    for (bxProperty* p : *GetProperties())
    {
        if (p->IsCategory())
        {
            settle();
            category = p;
            anyVisible = false;
        }
        else if (!p->HasFlag(bxPROPERTY_HIDDEN))
        {
            anyVisible = true;
        }
    }
    // Settles the last category, which no following category closes.
    settle();
}

void oxOrvaneUISetting::LoadListXml(wxXmlNode* element, bxObjectWithPropertiesPool& list)
{
    for (wxXmlNode* child = element ? element->GetChildren() : nullptr; child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != UI_ELEMENT)
            continue;
        auto* preset = new oxOrvaneUISetting(wxString(), nullptr);
        preset->LoadFromXml(child);
        list.push_back(preset);
    }
}

bool oxOrvaneUISetting::EncodeProperty(bxByteWriter& out, const bxProperty* property)
{
    // True here means "nothing to write", so the caller can move on to the next property.
    if (!property || property->HasFlag(bxPROPERTY_HIDDEN))
        return true;
    const int id = property->GetId();
    if (id < 0 || id > MAX_ID)
        return true;
    // Only the low byte is sent. For example, value 300 becomes 44.
    const auto value = static_cast<std::uint8_t>(property->GetValueAsInt() & 0xFF);
    if (id < FIRST_WIDE_ID)
        return out.WriteU8(static_cast<std::uint8_t>(id)) && out.WriteU8(value);
    // Identifier 300 with value 5 is written as 255, 5, 44, 1.
    return out.WriteU8(WIDE_ENTRY) && out.WriteU8(value) && out.WriteU16LE(static_cast<std::uint16_t>(id));
}

bool oxOrvaneUISetting::EncodeBinary(bxByteWriter& out, int position)
{
    // Returns true without writing anything.
    if (position < 0 || position > MAX_ID)
        return true;
    // The entries go first into a scratch block, so the length is known
    // before the record is written.
    std::uint8_t entries[4 * (2 * BUTTONS_PER_PAGE + 8)];
    bxByteWriter scratch(entries, sizeof entries);
    for (bxEnumProperty* p : RecordOrder())
        EncodeProperty(scratch, p);
    const std::string name = NameBytes(m_Name.GetValue());
    const std::size_t nameOffset = RECORD_HEADER + scratch.Position();
    // The length adds the header, the entries, the name and its zero byte. For example, three
    // short entries (6 bytes) and the name "Desk" give nameOffset 10 and length 15. The largest
    // record is 4 + 176 + 251 + 1 = 432 bytes, so it fits the 16-bit field.
    const std::size_t length = nameOffset + name.size() + 1;
    // Room is checked before the first write, so a record that does not fit leaves nothing partly
    // written.
    if (!scratch.Ok() || out.Remaining() < length)
        return false;
    return out.WriteU16LE(static_cast<std::uint16_t>(length)) &&
           out.WriteU16LE(static_cast<std::uint16_t>(nameOffset)) && out.WriteBytes(entries, scratch.Position()) &&
           out.WriteBytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()) && out.WriteU8(0);
}

bool oxOrvaneUISetting::DecodeProperty(bxByteReader& in)
{
    int id = 0;
    int value = 0;
    if (!ReadEntry(in, &id, &value))
        return false;
    // An unknown identifier, or one that belongs to a category, is read past and ignored, and the
    // call still returns true.
    bxProperty* p = FindPropertyById(id);
    if (p && !p->IsCategory())
    {
        p->SetValue(wxVariant(static_cast<long>(value)), 0);
        // Only the property becomes visible here. Its category is updated by the caller through
        // UpdateCategoryVisibility.
        p->SetFlags(0);
    }
    return true;
}

bool oxOrvaneUISetting::DecodeBinary(bxByteReader& in)
{
    const std::uint8_t* start = in.Current();
    // The header is read through a separate reader, so `in` does not move unless the whole record
    // is accepted.
    bxByteReader header(start, in.Remaining());
    std::uint16_t length = 0;
    std::uint16_t nameOffset = 0;
    if (!header.ReadU16LE(length) || !header.ReadU16LE(nameOffset) || length < RECORD_HEADER ||
        length > in.Remaining())
        return false;
    // A name offset of 4 or less means no entries are applied and no name is read. The record is
    // still accepted and skipped whole.
    if (nameOffset > RECORD_HEADER)
    {
        if (nameOffset > length)
            return false;
        // A dry run first, so a record cut short changes nothing.
        bxByteReader check(start + RECORD_HEADER, nameOffset - RECORD_HEADER);
        int id = 0;
        int value = 0;
        while (check.Remaining() > 0)
            if (!ReadEntry(check, &id, &value))
                return false;

        // After the dry run, every entry in this range is known to be complete, so the results of
        // the second pass can be ignored.
        bxByteReader entries(start + RECORD_HEADER, nameOffset - RECORD_HEADER);
        while (entries.Remaining() > 0)
            DecodeProperty(entries);

        // The name runs to its zero byte or to the end of the record.
        const char* text = reinterpret_cast<const char*>(start + nameOffset);
        std::size_t size = 0;
        const std::size_t room = length - nameOffset;
        // The name ends at the first of these: the zero byte, the end of the record, or
        // MAX_NAME_BYTES.
        while (size < room && size < static_cast<std::size_t>(MAX_NAME_BYTES) && text[size] != '\0')
            ++size;
        wxString name = wxString::FromUTF8(text, size);
        if (name.empty() && size > 0)
            name = wxString::From8BitData(text, size); // not UTF-8: keep what can be read
        m_Name.SetValue(name);
    }
    UpdateCategoryVisibility();
    // Moves past the whole record by its stated length, including any bytes after the name.
    in.Skip(length);
    return true;
}
