/*
 * Builds the labelled choice lists for contact-closure functions and the grid property that edits
 * one function. oxGPIOProperty keeps a mode, an option and a contact type, packs them into 16
 * bits, and shows them as a summary row with three enum children whose lists come from the tables.
 * An edit of a child reaches SetValueFromGridProperty, which stores it, refreshes the row and
 * sends the packed value to the owning device. Undo does the same through SetValueFromCopy.
 */
#include "common/orvaneobjects/orvanegpio.h"

#include "common/orvaneobjects/orvanedeviceactions.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "library/propertygridbaseclasses/numbertext.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

wxIMPLEMENT_DYNAMIC_CLASS(oxGPIOProperty, bxObject);

namespace
{
// Inputs sit at 0x8100 plus 4 per index and outputs 2 above, so the two kinds alternate: input 2
// is at 0x8108 and output 2 at 0x810A.
constexpr int INPUT_BASE_ADDRESS = 0x8100;
constexpr int OUTPUT_BASE_ADDRESS = 0x8102;
constexpr int ADDRESS_STEP = 4;

void AddTranslated(wxPGChoices& list, int value, const char* label)
{
    list.Add(wxGetTranslation(label), value);
}

// value n labelled with the format, for n = 1 to 32, starting at offset + 1.
void AddChannels(wxPGChoices& list, const char* format, int offset)
{
    for (int n = 1; n <= 32; ++n)
        list.Add(wxString::Format(format, n), offset + n);
}

// Returns the label of the first entry with that value, or "?" when no entry has it, so a stored
// value outside the list still yields a summary.
wxString LabelOf(const wxPGChoices& list, int value)
{
    for (unsigned int i = 0; i < list.GetCount(); ++i)
        if (list.GetValue(i) == value)
            return list.GetLabel(i);
    return "?";
}

// The function alone, as saved for undo; the input flag and index identify the slot and are not
// part of it.
struct GPIOValue
{
    int option;
    int mode;
    bool type;
};
}

// ---------------------------------------------------------------------------
// oxGPIOChoiceTables

oxGPIOChoiceTables::oxGPIOChoiceTables()
{
    wxPGChoices& inputModes = m_Lists[INPUT_MODES];
    AddTranslated(inputModes, 0, "-");
    AddTranslated(inputModes, 1, "Talk");
    AddTranslated(inputModes, 2, "Call");
    AddTranslated(inputModes, 3, "Cue");

    AddTranslated(m_Lists[INPUT_CALL_OPTIONS], 0, "All Channels");
    AddChannels(m_Lists[INPUT_CALL_OPTIONS], "Channel %d", 0);

    AddTranslated(m_Lists[INPUT_TALK_OPTIONS], 0, "Answer");
    AddChannels(m_Lists[INPUT_TALK_OPTIONS], "Channel %d", 0);

    // Cue values: 0 acknowledges, 1 to 32 attention, 33 to 64 hold and 65 to 96 go, so 33 is "Send
    // Hold Channel 1". The highest, 96, still fits the seven option bits.
    wxPGChoices& cue = m_Lists[INPUT_CUE_OPTIONS];
    AddTranslated(cue, 0, "Aknowledge");
    AddChannels(cue, "Send Att Channel %d", 0);
    AddChannels(cue, "Send Hold Channel %d", 32);
    AddChannels(cue, "Send Go Channel %d", 64);

    // The list for modes without options and for out-of-range list numbers; it holds only value 0.
    m_Lists[NO_OPTIONS].Add("-", 0);

    wxPGChoices& outputModes = m_Lists[OUTPUT_MODES];
    AddTranslated(outputModes, 0, "-");
    AddTranslated(outputModes, 1, "Active");
    AddTranslated(outputModes, 2, "Call");
    AddTranslated(outputModes, 3, "Cue Receive");
    AddTranslated(outputModes, 4, "Talk");

    AddTranslated(m_Lists[OUTPUT_CHANNEL_OPTIONS], 0, "Any Channel");
    AddChannels(m_Lists[OUTPUT_CHANNEL_OPTIONS], "Channel %d", 0);
    // Call options get the same entries, values 0 to 32, as a separate list rather than a shared
    // one.
    m_Lists[OUTPUT_CALL_OPTIONS] = m_Lists[OUTPUT_CHANNEL_OPTIONS].Copy();

    const char* const cueReceive[] = {"-",  "Hold", "Hold Blink", "Attention", "Attention Blink", "Go", "Go Blink",
                                      "Hold Attention Blink", "Hold Blink Attention", "Hold Go", "Attention Go"};
    int value = 0;
    for (const char* label : cueReceive)
        AddTranslated(m_Lists[OUTPUT_CUE_OPTIONS], value++, label);

    AddTranslated(m_Lists[CONTACT_TYPES], 0, "Normally Open");
    AddTranslated(m_Lists[CONTACT_TYPES], 1, "Normally Closed");
}

oxGPIOChoiceTables::~oxGPIOChoiceTables() = default;

const wxPGChoices& oxGPIOChoiceTables::GetList(int list) const
{
    // An index outside 0 to 9 returns the "-" list instead of reading past the array.
    if (list < 0 || list >= LIST_COUNT)
        return m_Lists[NO_OPTIONS];
    return m_Lists[list];
}

const wxPGChoices& oxGPIOChoiceTables::Select(bool input, int mode) const
{
    if (input)
    {
        switch (mode)
        {
        // Mode -1 asks for the mode list itself; mode 0 ("-") and any unknown mode fall to the
        // default.
        case -1:
            return m_Lists[INPUT_MODES];
        case 1:
            return m_Lists[INPUT_TALK_OPTIONS];
        case 2:
            return m_Lists[INPUT_CALL_OPTIONS];
        case 3:
            return m_Lists[INPUT_CUE_OPTIONS];
        default:
            return m_Lists[NO_OPTIONS];
        }
    }
    switch (mode)
    {
    case -1:
        return m_Lists[OUTPUT_MODES];
    case 1:
    case 4:
        return m_Lists[OUTPUT_CHANNEL_OPTIONS];
    case 2:
        return m_Lists[OUTPUT_CALL_OPTIONS];
    case 3:
        return m_Lists[OUTPUT_CUE_OPTIONS];
    default:
        return m_Lists[NO_OPTIONS];
    }
}

const oxGPIOChoiceTables& oxGPIOChoiceTables::Get()
{
    if (g_GPIOChoiceTables)
        return *g_GPIOChoiceTables;
    // Built on first use, and only when the global is still null; the language makes this
    // initialisation happen once.
    static const oxGPIOChoiceTables fallback;
    return fallback;
}

// ---------------------------------------------------------------------------
// oxGPIOProperty

oxGPIOProperty::oxGPIOProperty()
{
    // There is no owner until Init. The item names follow the order of the item numbers that
    // SetValue takes.
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
    m_ItemNames.Add("Mode");
    m_ItemNames.Add("Option");
    m_ItemNames.Add("Type");
}

void oxGPIOProperty::Init(bxObjectWithProperties* owner, const wxString& label, bool input, int index,
                          int flags)
{
    m_Input = input;
    m_Index = index;
    m_Option = 0;
    m_Mode = 0;
    m_Type = false;
    bxProperty::Init(owner, label, bxPG_LABEL, flags);
}

void oxGPIOProperty::SetPackedValue(uint16_t value)
{
    // For example, 0x8A03 gives type true, mode 3 and option 0x8A & 0x7F = 10. The fields are
    // compared before they are overwritten, so only a real change sets the modified flag.
    const bool type = (value & 0x8000) != 0;
    const int mode = value & 0xFF;
    const int option = (value >> 8) & 0x7F;
    if (type != m_Type || mode != m_Mode || option != m_Option)
        SetModified(true);
    m_Type = type;
    m_Mode = mode;
    m_Option = option;
}

uint16_t oxGPIOProperty::GetPackedValue() const
{
    // Each field is masked to its width, so the sum equals a bitwise or; mode 3, option 10 and an
    // open contact pack to 0x0A03.
    return static_cast<uint16_t>((m_Type ? 0x8000 : 0) + (m_Option & 0x7F) * 0x100 + (m_Mode & 0xFF));
}

int oxGPIOProperty::GetValueAsInt() const
{
    return GetPackedValue();
}

int oxGPIOProperty::GetAddress() const
{
    return (m_Input ? INPUT_BASE_ADDRESS : OUTPUT_BASE_ADDRESS) + ADDRESS_STEP * m_Index;
}

void oxGPIOProperty::SetValue(const wxVariant& value, int item)
{
    // A null variant, as an unspecified grid value gives, changes nothing.
    if (value.IsNull())
        return;
    const int v = bxVariantNumber(value);
    // Values are stored as given, and GetPackedValue masks them to their bit fields. Items beyond
    // 2 are ignored, and a mode change here leaves the option as it is.
    switch (item)
    {
    case 0:
        if (v != m_Mode)
            SetModified(true);
        m_Mode = v;
        break;
    case 1:
        if (v != m_Option)
            SetModified(true);
        m_Option = v;
        break;
    case 2:
        if ((v != 0) != m_Type)
            SetModified(true);
        m_Type = v != 0;
        break;
    default:
        break;
    }
}

wxString oxGPIOProperty::GetValueAsString(int) const
{
    // Mode 0 shows "-" alone. Otherwise input mode 3, option 33 and type true read "Cue, Send Hold
    // Channel 1, Normally Closed".
    if (m_Mode == 0)
        return "-";
    const oxGPIOChoiceTables& tables = oxGPIOChoiceTables::Get();
    return LabelOf(tables.Select(m_Input, -1), m_Mode) + ", " + LabelOf(tables.Select(m_Input, m_Mode), m_Option) +
           ", " + LabelOf(tables.GetList(oxGPIOChoiceTables::CONTACT_TYPES), m_Type ? 1 : 0);
}

wxPGProperty* oxGPIOProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    const oxGPIOChoiceTables& tables = oxGPIOChoiceTables::Get();
    // The children must stay in the order mode, option, type, because SetValueFromGridProperty
    // maps a child's index in its parent to the SetValue item.
    auto* row = new wxStringProperty(GetLabel(), GetName(), GetValueAsString(0));
    wxPGChoices modes = tables.Select(m_Input, -1);
    wxPGChoices options = tables.Select(m_Input, m_Mode);
    wxPGChoices types = tables.GetList(oxGPIOChoiceTables::CONTACT_TYPES);
    row->AppendChild(new wxEnumProperty(wxGetTranslation("Mode"), "Mode", modes, m_Mode));
    row->AppendChild(new wxEnumProperty(wxGetTranslation("Option"), "Option", options, m_Option));
    row->AppendChild(new wxEnumProperty(wxGetTranslation("Type"), "Type", types, m_Type ? 1 : 0));
    // Without a grid the row is built and returned but not appended.
    if (grid)
        grid->Append(row);
    return row;
}

bool oxGPIOProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    if (!gridProperty)
        return false;
    wxPGProperty* parent = gridProperty;
    // A row without children is one of the item rows; for the summary row itself only the text
    // refresh and the device write happen.
    if (gridProperty->GetChildCount() == 0)
    {
        parent = gridProperty->GetParent();
        const int item = static_cast<int>(gridProperty->GetIndexInParent());
        const wxVariant value = gridProperty->GetValue();
        SetValue(value, item);
        // The option reset runs on every edit of the mode row, whether or not the mode changed,
        // and relies on the option row being child 1.
        if (item == 0 && parent && parent->GetChildCount() > 1)
        {
            // A new mode starts at the first entry of its own options.
            m_Option = 0;
            wxPGProperty* optionRow = parent->Item(1);
            optionRow->SetChoices(oxGPIOChoiceTables::Get().Select(m_Input, m_Mode));
            optionRow->SetValue(wxVariant(0L));
        }
    }
    if (parent)
        parent->SetValue(wxVariant(GetValueAsString(0)));
    // The write happens on every grid edit, even one that leaves the value unchanged.
    WriteToDevice();
    return false;
}

void oxGPIOProperty::WriteToDevice()
{
    // When there is no owner, or the owner is not a device, nothing is sent.
    if (oxDeviceActions* device = oxGetDeviceActions(GetOwner()))
        device->SendGPIOFunction(GetAddress(), GetPackedValue());
}

void oxGPIOProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty)
        return;
    // When the row already holds another property's values, each item that differs blanks that
    // child and the summary row. Blank children are skipped, and only the first three are
    // compared.
    const int mine[] = {m_Mode, m_Option, m_Type ? 1 : 0};
    for (unsigned int i = 0; i < gridProperty->GetChildCount() && i < 3; ++i)
    {
        wxPGProperty* child = gridProperty->Item(i);
        if (child->IsValueUnspecified())
            continue;
        if (bxVariantLeadingInteger(child->GetValue()) != mine[i])
        {
            child->SetValueToUnspecified();
            gridProperty->SetValueToUnspecified();
        }
    }
}

bxValueCopy* oxGPIOProperty::CopyValue()
{
    return new bxValueCopyOf<GPIOValue>({m_Option, m_Mode, m_Type});
}

void oxGPIOProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    auto* typed = dynamic_cast<const bxValueCopyOf<GPIOValue>*>(copy);
    // A copy of another type is ignored, and then nothing is sent.
    if (!typed)
        return;
    m_Option = typed->m_Value.option;
    m_Mode = typed->m_Value.mode;
    m_Type = typed->m_Value.type;
    // Undo and redo reach the device like the edit did; otherwise the grid
    // would show one function while the device runs another.
    WriteToDevice();
}

void oxGPIOProperty::SaveToXml(wxXmlNode*)
{
}

int oxGPIOProperty::Compare(const bxProperty*) const
{
    return 0;
}

wxVariant oxGPIOProperty::GetValueAsVariant() const
{
    // The packed 16-bit function as a long, the same number that GetValueAsInt returns.
    return wxVariant(static_cast<long>(GetPackedValue()));
}
