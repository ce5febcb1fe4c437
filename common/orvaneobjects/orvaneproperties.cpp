/*
 * Implements the grid properties the intercom model adds: a device text cut to what the device
 * keeps, a level stored as a raw byte but shown and edited in half-decibel steps, the user codes
 * of a device's user slots, and an audio-preset choice whose button loads the preset into the
 * selected devices. Each property keeps its own state. AddPropertyToPropertyGrid and
 * GetValueAsString show that state, and SetValueFromGridProperty reads an edited row back into it.
 * User labels and preset choices are read from the global user and audio setting pools when they
 * are needed. User-slot edits from the grid and restored snapshots go to the owner's device
 * actions at once, and copies do too unless held.
 */
#include "common/orvaneobjects/orvaneproperties.h"

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanedeviceactions.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/acn/acnremotecomponentdmp.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/numbertext.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/intl.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>
#include <wx/xml/xml.h>

#include <cmath>

// ---------------------------------------------------------------------------
// oxDeviceTextProperty

bool oxDeviceTextProperty::CutToDevice()
{
    // The text is cut through its UTF-8 bytes, so a cut never splits a character; the result is
    // turned back into a wxString to compare with what is held.
    const std::string held = DmpUtf8Cut(GetValue(), bxAcnRemoteComponentDmp::MAX_READABLE_STRING_BYTES);
    const wxString text = wxString::FromUTF8(held.data(), held.size());
    if (text == GetValue())
        return false;
    // The base setter is called here, not this class's SetValue, because that one calls
    // CutToDevice again.
    bxStringProperty::SetValue(text);
    return true;
}

void oxDeviceTextProperty::SetValue(const wxString& text)
{
    bxStringProperty::SetValue(text);
    CutToDevice();
}

void oxDeviceTextProperty::SetValue(const wxVariant& value, int item)
{
    bxStringProperty::SetValue(value, item);
    CutToDevice();
}

bool oxDeviceTextProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous)
{
    // The base stores the row's text first; the cut then works on what was stored.
    const bool changed = bxStringProperty::SetValueFromGridProperty(gridProperty, previous);
    // The row then shows the text set back, not the longer one typed.
    return CutToDevice() || changed;
}

wxIMPLEMENT_DYNAMIC_CLASS(oxDBProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(oxDeviceUserProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(oxAudioSettingsProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(oxButtonProperty, wxEnumProperty);

namespace
{
constexpr int MUTE_CHOICE = -200;

bool IsMuteText(const wxString& text)
{
    return text == "Mute" || text == wxGetTranslation("Mute");
}

// Leading spaces, an optional sign, digits with an optional fraction (after
// a point, or a comma as typed in some languages); the rest of the text is
// ignored and a text without a number reads 0.
double ReadLeadingDecimal(const wxString& text)
{
    // Parsed byte by byte on UTF-8 so no locale decides the decimal separator. Example: "-3,5 dB"
    // skips nothing, takes the sign -1, reads 3, then ",5" adds 0.5, and " dB" is ignored, giving
    // -3.5.
    const std::string s = text.utf8_string();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    double sign = 1.0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        sign = s[i++] == '-' ? -1.0 : 1.0;
    double value = 0.0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        value = value * 10.0 + (s[i++] - '0');
    if (i < s.size() && (s[i] == '.' || s[i] == ','))
    {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10.0)
            value += (s[i] - '0') * scale;
    }
    return sign * value;
}

// The value of the first choice whose label is the text.
bool ChoiceValueOfLabel(const wxPGChoices& choices, const wxString& text, int* value)
{
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
        if (choices.GetLabel(i) == text)
        {
            *value = choices.GetValue(i);
            return true;
        }
    return false;
}

// The label of the first choice holding the value, or the fallback when no choice holds it.
wxString LabelOfValue(const wxPGChoices& choices, int value, const wxString& fallback)
{
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
        if (choices.GetValue(i) == value)
            return choices.GetLabel(i);
    return fallback;
}

// The slot a grid row edits: its position among its parent's children, 0
// for the single row of a one-slot device.
int RowSlot(wxPGProperty* row, int count)
{
    if (count <= 1)
        return 0;
    // For several slots each slot is a child row, so the child's position is the slot number.
    return static_cast<int>(row->GetIndexInParent());
}

// The identifier and name of a user of the pool. Users are read directly;
// anything else through its "ID" and "Name" properties.
bool UserIdAndName(bxObjectWithProperties* object, int* id, const wxString** name)
{
    if (auto* user = dynamic_cast<oxOrvaneUser*>(object))
    {
        *id = static_cast<int>(user->GetID());
        *name = &user->GetUserName();
        return true;
    }
    // Any other object gives false, and the caller then reads its GenericID and GenericName
    // properties.
    return false;
}

// The label the choice list gives a user code, found without building the
// list: a device view asks for the texts of every device, and building a
// list of thousands of users per device made it crawl.
bool LabelOfUserCode(int code, wxString* label)
{
    // Checked before the pool, so code 0 and code 256 always get these labels, whatever the users'
    // identifiers are.
    if (code == 0)
    {
        *label = wxGetTranslation("None");
        return true;
    }
    if (code == static_cast<int>(oxDeviceUserProperty::LINE_IN_OUT))
    {
        *label = wxGetTranslation("Line In/Out");
        return true;
    }
    if (!g_UserPool)
        return false;
    // Example: code 261 looks for identifier 5.
    const int wanted = code - static_cast<int>(oxDeviceUserProperty::USER_CODE_OFFSET);
    // A linear walk; the first match wins, so with two users of the same identifier the earlier
    // one names the code.
    for (bxObjectWithProperties* object : *g_UserPool->GetList())
    {
        if (!object)
            continue;
        int id = 0;
        const wxString* name = nullptr;
        if (UserIdAndName(object, &id, &name))
        {
            if (id == wanted)
            {
                *label = *name;
                return true;
            }
            // A user whose identifier differs is not looked up again through its properties.
            continue;
        }
        bxProperty* idProperty = object->FindProperty("GenericID");
        if (idProperty && idProperty->GetValueAsInt() == wanted)
        {
            *label = object->GetPropertyValueAsString("GenericName");
            return true;
        }
    }
    return false;
}

// A snapshot of all of a level's state, so an undo also brings back the range and the choices
// built from it.
struct DBValue
{
    int headroom;
    int floor;
    int maximum;
    int muteThreshold;
    int raw;
};

// A snapshot of a user property: every slot's code, the element name and the slot count.
struct DeviceUserValue
{
    std::vector<uint32_t> codes;
    wxString elementName;
    int count;
};
}

// ---------------------------------------------------------------------------
// oxDBProperty

oxDBProperty::oxDBProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

void oxDBProperty::Init(bxObjectWithProperties* owner, const wxString& label, int headroom,
                        int muteThreshold, const wxString& name, int flags, int rawValue)
{
    m_Headroom = headroom;
    m_MuteThreshold = muteThreshold;
    m_Raw = rawValue;
    m_Floor = 0;
    m_Maximum = 255;
    // Built before the base Init and after the headroom is stored, since the "Max" choice is
    // derived from the headroom.
    BuildChoices();
    bxProperty::Init(owner, label, name, flags);
}

// The choices' values are decibels, not raw bytes. With headroom 20, "Max" holds 10, the decibel
// value at the maximum. "0 dB" is left out for headroom 0, where it would equal "Max". "Mute"
// holds -200, which RawFromDecibels always clamps to the floor in a 0 to 255 range.
void oxDBProperty::BuildChoices()
{
    m_Choices = wxPGChoices();
    m_Choices.Add(wxGetTranslation("Mute"), MUTE_CHOICE);
    if (m_Headroom != 0)
        m_Choices.Add(wxGetTranslation("0 dB"), 0);
    m_Choices.Add(wxGetTranslation("Max"), m_Headroom / 2);
}

// The choices are not rebuilt and the property is not marked modified, since only the headroom
// feeds the choices.
void oxDBProperty::SetLimits(int floor, int maximum)
{
    if (floor != 0)
        m_Floor = floor;
    if (maximum != 255)
        m_Maximum = maximum;
}

bool oxDBProperty::SetRange(int headroom, int floor, int maximum)
{
    if (floor > maximum)
        return false; // a range without values: the device's report is damaged
    m_Headroom = headroom;
    m_Floor = floor;
    m_Maximum = maximum;
    BuildChoices(); // "Max" follows the headroom
    SetModified(true);
    return true;
}

void oxDBProperty::StoreRaw(int raw)
{
    // Compared before storing, so setting the same value leaves the modified flag as it was.
    if (raw != m_Raw)
        SetModified(true);
    m_Raw = raw;
}

void oxDBProperty::SetRawValue(int raw)
{
    StoreRaw(raw);
}

double oxDBProperty::DecibelsFromRaw(int raw) const
{
    // Example with maximum 255 and headroom 20: raw 235 gives (235 - 255 + 20) * 0.5 = 0 dB, and
    // raw 255 gives 10 dB.
    return (static_cast<double>(raw) - m_Maximum + m_Headroom) * 0.5;
}

int oxDBProperty::RawFromDecibels(double decibels) const
{
    // Computed and clamped in double before the cast, so a huge decibel value cannot overflow the
    // int. Example with maximum 255 and headroom 20: 3.2 dB gives round(6.4 + 235) = 241.
    const double raw = std::round(2.0 * decibels + m_Maximum - m_Headroom);
    if (raw > m_Maximum)
        return m_Maximum;
    if (raw < m_Floor)
        return m_Floor;
    return static_cast<int>(raw);
}

int oxDBProperty::RawFromText(const wxString& text) const
{
    // Both the untranslated and the translated word are accepted, so files and typed text both
    // read as mute.
    if (IsMuteText(text))
        return m_Floor;
    return RawFromDecibels(ReadLeadingDecimal(text));
}

wxString oxDBProperty::GetValueAsString(int) const
{
    if (IsMuted())
        return wxGetTranslation("Mute");
    // FromCDouble always writes a decimal point with one digit, whatever the locale; a raw at the
    // maximum gets the " (Max)" suffix.
    wxString text = wxString::FromCDouble(DecibelsFromRaw(m_Raw), 1) + " dB";
    if (m_Raw == m_Maximum)
        text += wxGetTranslation(" (Max)");
    return text;
}

void oxDBProperty::SaveToXml(wxXmlNode* element)
{
    if (!element)
        return;
    // Files hold the untranslated word and a decimal point, so they read
    // back in any language and locale.
    element->AddAttribute(GetXmlName(),
                          IsMuted() ? wxString("Mute") : wxString::FromCDouble(DecibelsFromRaw(m_Raw), 1));
}

void oxDBProperty::SetValue(const wxVariant& value, int)
{
    // A null variant leaves the level unchanged and the property not marked modified.
    if (value.IsNull())
        return;
    StoreRaw(RawFromText(bxVariantText(value)));
}

wxPGProperty* oxDBProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    // An editable choice, so the user can pick "Mute", "0 dB" or "Max", or type any decibel text.
    auto* row = new wxEditEnumProperty(GetLabel(), GetName(), m_Choices, GetValueAsString(0));
    if (grid)
        grid->Append(row);
    return row;
}

bool oxDBProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    if (!gridProperty)
        return false;
    const wxVariant rowValue = gridProperty->GetValue();
    int raw = m_Raw;
    // A picked entry arrives as its decibel value, so "Mute" at -200 clamps to the floor.
    if (rowValue.GetType() == "long")
        raw = RawFromDecibels(rowValue.GetLong()); // an entry's value
    else
    {
        const wxString text = bxVariantText(rowValue);
        int chosen = 0;
        // A typed text equal to a label is taken as that choice.
        if (ChoiceValueOfLabel(m_Choices, text, &chosen))
            raw = RawFromDecibels(chosen);
        else
            raw = RawFromText(text);
    }
    StoreRaw(raw);
    // The row is rewritten with the stored level. Example with maximum 255 and headroom 20: typing
    // "3.2" stores raw 241, and the row then reads "3.0 dB".
    gridProperty->SetValue(wxVariant(GetValueAsString(0)));
    return false;
}

void oxDBProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty)
        return;
    // An unspecified row stays unspecified.
    if (gridProperty->IsValueUnspecified())
        return;
    wxVariant rowValue = gridProperty->GetValue();
    // A row already showing another text is blanked, so one row shared by several levels that
    // differ shows no value.
    if (gridProperty->ValueToString(rowValue, 0) != GetValueAsString(0))
        gridProperty->SetValueToUnspecified();
}

bxValueCopy* oxDBProperty::CopyValue()
{
    return new bxValueCopyOf<DBValue>({m_Headroom, m_Floor, m_Maximum, m_MuteThreshold, m_Raw});
}

void oxDBProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    auto* typed = dynamic_cast<const bxValueCopyOf<DBValue>*>(copy);
    if (!typed)
        return;
    // Only the headroom feeds the choices, so they are rebuilt only when it changes; a restore
    // does not mark the property modified.
    const bool rangeChanged = typed->m_Value.headroom != m_Headroom;
    m_Headroom = typed->m_Value.headroom;
    m_Floor = typed->m_Value.floor;
    m_Maximum = typed->m_Value.maximum;
    m_MuteThreshold = typed->m_Value.muteThreshold;
    m_Raw = typed->m_Value.raw;
    if (rangeChanged)
        BuildChoices();
}

int oxDBProperty::Compare(const bxProperty*) const
{
    return 0;
}

int oxDBProperty::GetValueAsInt() const
{
    return m_Raw;
}

wxVariant oxDBProperty::GetValueAsVariant() const
{
    return wxVariant(GetValueAsString(0));
}

// ---------------------------------------------------------------------------
// oxDeviceUserProperty

oxDeviceUserProperty::oxDeviceUserProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

void oxDeviceUserProperty::Init(bxObjectWithProperties* owner, const wxString& label, int count,
                                int flags)
{
    // A negative count is taken as no slots.
    if (count < 0)
        count = 0;
    m_Values.assign(static_cast<size_t>(count), 0);
    m_ElementName = label;
    m_Count = count;
    m_ItemNames.Clear();
    // The names of the child rows, one per slot, from "User 1" up.
    for (int i = 1; i <= count; ++i)
        m_ItemNames.Add(wxString::Format("User %d", i));
    // The label also becomes the element name that copies carry.
    bxProperty::Init(owner, label, bxPG_LABEL, flags);
}

wxPGChoices oxDeviceUserProperty::BuildChoices() const
{
    wxPGChoices choices;
    choices.Add(wxGetTranslation("None"), 0);
    choices.Add(wxGetTranslation("Line In/Out"), static_cast<int>(LINE_IN_OUT));
    if (!g_UserPool)
        return choices;
    // Every pool object with a GenericID gets an entry, identifier + 256, so building this walks
    // the whole pool each time.
    for (bxObjectWithProperties* user : *g_UserPool->GetList())
    {
        bxProperty* id = user ? user->FindProperty("GenericID") : nullptr;
        if (!id)
            continue;
        choices.Add(user->GetPropertyValueAsString("GenericName"),
                    id->GetValueAsInt() + static_cast<int>(USER_CODE_OFFSET));
    }
    return choices;
}

int oxDeviceUserProperty::GetUser(int slot) const
{
    // Bounded by both the names and the values, so a slot out of either gives -1.
    if (slot < 0 || slot >= static_cast<int>(m_ItemNames.GetCount()) ||
        slot >= static_cast<int>(m_Values.size()))
        return -1;
    return static_cast<int>(m_Values[static_cast<size_t>(slot)]);
}

void oxDeviceUserProperty::SetUser(uint32_t code, int slot)
{
    if (slot < 0 || slot >= static_cast<int>(m_ItemNames.GetCount()) ||
        slot >= static_cast<int>(m_Values.size()))
        return;
    // No check against the choices: a device's report is kept even for a user the pool does not
    // hold.
    if (m_Values[static_cast<size_t>(slot)] != code)
        SetModified(true);
    m_Values[static_cast<size_t>(slot)] = code;
}

void oxDeviceUserProperty::SetValue(const wxVariant& value, int slot)
{
    // Unlike GetUser, only the values bound the slot here.
    if (slot < 0 || slot >= static_cast<int>(m_Values.size()))
        return;
    const int number = bxVariantNumber(value);
    wxString label;
    // A code with no label, such as a user no longer in the pool, is stored as 0.
    const uint32_t code = LabelOfUserCode(number, &label) ? static_cast<uint32_t>(number) : 0;
    if (m_Values[static_cast<size_t>(slot)] != code)
        SetModified(true);
    m_Values[static_cast<size_t>(slot)] = code;
}

void oxDeviceUserProperty::SendSlot(int slot)
{
    // A property whose owner has no device actions sends nothing.
    if (oxDeviceActions* device = oxGetDeviceActions(GetOwner()))
        device->SendUserBlock(slot);
}

wxString oxDeviceUserProperty::GetValueAsString(int) const
{
    const wxString none = wxGetTranslation("None");
    wxString text;
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        if (i)
            text += " / ";
        wxString label;
        // Example for two slots with codes 256 and an unknown code: "Line In/Out / None".
        text += LabelOfUserCode(static_cast<int>(m_Values[i]), &label) ? label : none;
    }
    return text;
}

int oxDeviceUserProperty::Compare(const bxProperty* other) const
{
    auto* theirs = dynamic_cast<const oxDeviceUserProperty*>(other);
    // Only the first slot is ordered: a property with no slots sorts after every other, and a
    // different kind of property counts as larger.
    if (!theirs || theirs->m_Values.empty())
        return 1;
    if (m_Values.empty())
        return -1;
    const uint32_t mine = m_Values.front();
    const uint32_t their = theirs->m_Values.front();
    return mine == their ? 0 : (mine < their ? -1 : 1);
}

wxVariant oxDeviceUserProperty::GetValueAsVariant() const
{
    return wxVariant(GetValueAsString(0));
}

wxPGProperty* oxDeviceUserProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    // A device without user slots gets no row.
    if (m_Values.empty())
        return nullptr;
    // Built once and shared by every slot's row, so the pool is walked once per row set.
    wxPGChoices choices = BuildChoices();
    wxPGProperty* row = nullptr;
    if (m_Values.size() == 1)
    {
        row = new wxEnumProperty(GetLabel(), GetName(), choices, static_cast<int>(m_Values[0]));
    }
    else
    {
        // With several slots the parent row holds only the label; each slot is a child choice
        // named by its item name.
        row = new wxStringProperty(GetLabel(), GetName(), wxString());
        for (size_t i = 0; i < m_Values.size() && i < m_ItemNames.GetCount(); ++i)
            row->AppendChild(new wxEnumProperty(m_ItemNames[i], m_ItemNames[i], choices,
                                                static_cast<int>(m_Values[i])));
    }
    if (grid)
        grid->Append(row);
    return row;
}

// Writes nothing; the slots' codes are not stored in the file.
void oxDeviceUserProperty::SaveToXml(wxXmlNode*)
{
}

bool oxDeviceUserProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    // Edits reach only the child rows; a parent with children holds no slot.
    if (!gridProperty || gridProperty->GetChildCount() > 0)
        return false;
    const int slot = RowSlot(gridProperty, m_Count);
    if (slot < 0 || slot >= static_cast<int>(m_Values.size()))
        return false; // not one of this device's slots: nothing to write
    SetValue(gridProperty->GetValue(), slot);
    // Each edit is sent to the device at once, after the stored value may have been turned into 0
    // by SetValue.
    SendSlot(slot);
    return false;
}

void oxDeviceUserProperty::MergeIntoGridProperty(wxPGProperty*)
{
}

void oxDeviceUserProperty::CopyFrom(bxMultiProperty* other)
{
    auto* theirs = dynamic_cast<oxDeviceUserProperty*>(other);
    if (!theirs || theirs == this)
        return;
    m_ElementName = theirs->m_ElementName;
    // Only the slots both properties have are copied; the slot count is left alone.
    const size_t both = std::min(m_Values.size(), theirs->m_Values.size());
    for (size_t slot = 0; slot < both; ++slot)
    {
        // Passing through SetValue means a code unknown to this pool is copied as 0.
        SetValue(wxVariant(static_cast<long>(theirs->m_Values[slot])), static_cast<int>(slot));
        if (!m_Hold)
            SendSlot(static_cast<int>(slot));
    }
}

bxValueCopy* oxDeviceUserProperty::CopyValue()
{
    return new bxValueCopyOf<DeviceUserValue>({m_Values, m_ElementName, m_Count});
}

void oxDeviceUserProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    auto* typed = dynamic_cast<const bxValueCopyOf<DeviceUserValue>*>(copy);
    if (!typed)
        return;
    // Each restored slot reaches the device, so an undo changes what runs
    // there and not only what is shown.
    const size_t both = std::min(m_Values.size(), typed->m_Value.codes.size());
    for (size_t slot = 0; slot < both; ++slot)
    {
        SetValue(wxVariant(static_cast<long>(typed->m_Value.codes[slot])), static_cast<int>(slot));
        SendSlot(static_cast<int>(slot));
    }
    // The element name is restored even when the slot counts differ.
    m_ElementName = typed->m_Value.elementName;
    // The slot count follows the device: when it has reported another count
    // since, the list of values keeps its length and the count with it.
    if (typed->m_Value.count == static_cast<int>(m_Values.size()))
        m_Count = typed->m_Value.count;
}

// ---------------------------------------------------------------------------
// oxAudioSettingsProperty

oxAudioSettingsProperty::oxAudioSettingsProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, bxPROPERTY_NOT_SAVED);
}

void oxAudioSettingsProperty::Init(bxObjectWithProperties* owner, const wxString& label,
                                   const wxString& name, int flags)
{
    m_Chosen = -1;
    m_Value = -1;
    m_Text.clear();
    // NOT_SAVED is added whatever flags are passed, so the choice is never written to a file.
    bxProperty::Init(owner, label, name, flags | bxPROPERTY_NOT_SAVED);
}

// Every preset takes a position, even a null one with an empty label, so a choice's value stays
// the preset's index in the pool, which OnEvent relies on.
void oxAudioSettingsProperty::BuildChoices()
{
    m_Choices = wxPGChoices();
    m_Choices.Add(wxGetTranslation("None"), -1);
    if (!g_AudioSettingPool)
        return;
    int position = 0;
    for (bxObjectWithProperties* preset : *g_AudioSettingPool->GetList())
        m_Choices.Add(preset ? preset->GetPropertyValueAsString("GenericName") : wxString(), position++);
}

wxPGProperty* oxAudioSettingsProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    // Rebuilt on each new row, so presets added or removed since show up.
    BuildChoices();
    wxPGRegisterEditorClass(ChoiceAndButton);
    // The row keeps this property as its owner, so the button's events come back to OnEvent here.
    auto* row = new oxButtonProperty(this, GetLabel(), GetName(), wxPGEditor_ChoiceAndButton);
    row->SetChoices(m_Choices);
    row->SetValue(wxVariant(static_cast<long>(m_Value)));
    if (grid)
        grid->Append(row);
    return row;
}

void oxAudioSettingsProperty::SaveToXml(wxXmlNode*)
{
}

bool oxAudioSettingsProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    if (gridProperty)
        SetValue(gridProperty->GetValue(), 0);
    return false;
}

void oxAudioSettingsProperty::SetValue(const wxVariant& value, int)
{
    // Does nothing until AddPropertyToPropertyGrid has built the choices; m_Chosen and m_Value are
    // always set together.
    if (m_Choices.GetCount() == 0 || value.IsNull())
        return;
    const int v = bxVariantNumber(value);
    if (v != m_Chosen || v != m_Value)
        SetModified(true);
    m_Chosen = v;
    m_Value = v;
    // A value with no choice keeps the text of the first choice, "None".
    m_Text = LabelOfValue(m_Choices, v, m_Choices.GetLabel(0));
}

void oxAudioSettingsProperty::MergeIntoGridProperty(wxPGProperty*)
{
}

wxString oxAudioSettingsProperty::GetValueAsString(int) const
{
    // Always empty text: the choice is not shown as a value of its own.
    return wxString();
}

int oxAudioSettingsProperty::Compare(const bxProperty*) const
{
    return 0;
}

int oxAudioSettingsProperty::GetValueAsInt() const
{
    return m_Value;
}

wxVariant oxAudioSettingsProperty::GetValueAsVariant() const
{
    return wxVariant(static_cast<long>(m_Value));
}

bool oxAudioSettingsProperty::OnEvent(wxPropertyGrid*, wxWindow*, wxEvent& event)
{
    // Other events and a button press with "None" chosen are passed over.
    if (event.GetEventType() != wxEVT_BUTTON || m_Chosen == -1)
        return true;
    // The pool may have shrunk since the choices were built; a position past its end loads
    // nothing.
    if (!g_AudioSettingPool || m_Chosen < 0 ||
        static_cast<size_t>(m_Chosen) >= g_AudioSettingPool->GetCount())
        return false;
    auto* preset = dynamic_cast<oxOrvaneAudioSetting*>(g_AudioSettingPool->GetList()->at(
        static_cast<size_t>(m_Chosen)));
    if (!preset || !g_DevicePool)
        return false;
    bxObjectWithPropertiesPool selected;
    // Every selected object with device actions loads the preset; objects without them are
    // skipped.
    g_DevicePool->GetSelected(selected, wxString());
    for (bxObjectWithProperties* object : selected)
        if (oxDeviceActions* device = oxGetDeviceActions(object))
            device->LoadAudioSettings(preset);
    return true;
}

// ---------------------------------------------------------------------------
// oxButtonProperty

oxButtonProperty::oxButtonProperty() = default;

oxButtonProperty::oxButtonProperty(bxProperty* owner, const wxString& label, const wxString& name,
                                   const wxPGEditor* editor)
    : wxEnumProperty(label, name, static_cast<const wxChar* const*>(nullptr), nullptr, 0),
      m_OwnerProperty(owner)
{
    if (editor)
        SetEditor(editor);
}

bool oxButtonProperty::OnEvent(wxPropertyGrid* grid, wxWindow* window, wxEvent& event)
{
    // Only button presses are forwarded; the owner's result is ignored and every event reports
    // true.
    if (event.GetEventType() == wxEVT_BUTTON && m_OwnerProperty)
        m_OwnerProperty->OnEvent(grid, window, event);
    return true;
}
