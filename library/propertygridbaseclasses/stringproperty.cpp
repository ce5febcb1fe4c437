/*
 * Text and IPv4 address properties that keep their value as a string, show it as a text row in a
 * property grid, write it as an XML attribute and copy it for undo. Both cut the text to a length
 * limit when it is set, and the address kind also packs its text into 32 bits after each change.
 * The string kind orders its texts naturally, while the address kind orders by the packed value.
 * Grid rows are filled by AddPropertyToPropertyGrid, merged across objects by
 * MergeIntoGridProperty and read back by SetValueFromGridProperty.
 */
#include "library/propertygridbaseclasses/stringproperty.h"

#include "library/object/prompt.h"
#include "library/propertygridbaseclasses/numbertext.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(bxStringProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxIpAddressProperty, bxObject);

namespace
{
// Characters compare as signed 8-bit values, so everything beyond ASCII
// sorts before it.
int SignedByte(wxUniChar c)
{
    return static_cast<signed char>(bxCharToWindows1252(c));
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// The text of a grid row: the real text, also for a masked password row.
wxString RowText(wxPGProperty* row)
{
    // A null variant reads as empty text; string variants are taken as stored, and any other type
    // goes through the row's own full conversion to text.
    wxVariant value = row->GetValue();
    if (value.IsNull())
        return wxString();
    if (value.GetType() == "string")
        return value.GetString();
    return row->ValueToString(value, wxPG_FULL_VALUE);
}

// Once a row is unspecified it stays so, so after a series of calls on one row it keeps a text
// only if every call passed that same text.
void MergeText(wxPGProperty* row, const wxString& text)
{
    if (!row)
        return;
    if (row->IsValueUnspecified() || RowText(row) != text)
        row->SetValueToUnspecified();
}

// With a null grid the row is still created and returned, just not appended.
wxPGProperty* AddTextRow(wxPropertyGrid* grid, const wxString& label, const wxString& name,
                         const wxString& text)
{
    auto* row = new wxStringProperty(label, name, text);
    if (grid)
        grid->Append(row);
    return row;
}
}

// ---------------------------------------------------------------------------
// bxStringProperty

bxStringProperty::bxStringProperty()
{
    // The default constructor lets the toolkit's class information create the property by name.
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

void bxStringProperty::Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name,
                            int flags, const wxString& text)
{
    bxProperty::Init(owner, label, name, flags);
    m_Value = text;
}

void bxStringProperty::Cut()
{
    // A negative limit keeps any length and a limit of 0 empties the text; with limit 3, "abcdef"
    // becomes "abc".
    if (m_MaxLength >= 0 && m_Value.length() > static_cast<size_t>(m_MaxLength))
        m_Value.Truncate(static_cast<size_t>(m_MaxLength));
}

void bxStringProperty::SetMaxLength(int length)
{
    m_MaxLength = length;
    Cut();
}

void bxStringProperty::SetValue(const wxString& text)
{
    // The comparison is made before cutting: with value "abc" and limit 3, setting "abcd" marks
    // the property modified even though the kept text stays "abc".
    if (text != m_Value)
        SetModified(true);
    m_Value = text;
    Cut();
}

int bxStringProperty::ParseNumberAt(const wxString& text, int position, long* value)
{
    // A success is always at least 1, so 0 can only mean failure.
    if (position < 0 || static_cast<size_t>(position) >= text.length())
        return 0;
    int32_t number = 0;
    if (!bxReadWholeInt32(text.Mid(static_cast<size_t>(position)), &number))
        return 0;
    if (value)
        *value = number;
    int digits = 1;
    // The digits are counted on the magnitude, widened to 64 bits so that the smallest 32-bit
    // value negates without overflow. "User 10" at position 5 reads 10, counts 2 digits and
    // returns 7.
    for (int64_t rest = number < 0 ? -static_cast<int64_t>(number) : number; rest >= 10; rest /= 10)
        ++digits;
    return position + digits;
}

wxPGProperty* bxStringProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    return AddTextRow(grid, GetLabel(), GetName(), m_Value);
}

void bxStringProperty::SaveToXml(wxXmlNode* element)
{
    if (element)
        element->AddAttribute(GetXmlName(), m_Value);
}

bool bxStringProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous)
{
    if (!gridProperty)
        return false;
    // The row's text is stored directly and then cut; the return value is true only when cutting
    // shortened it.
    m_Value = RowText(gridProperty);
    const size_t typed = m_Value.length();
    Cut();
    if (m_Value.length() == typed)
        return false;
    // The operator is told once per edit (the first object the edit
    // reaches), and the row then shows the text that was kept. The message
    // waits until the edit has gone through every object: while a message
    // box is open the event loop runs, and a download or a close may delete
    // the objects the edit is still walking.
    if (!previous)
    {
        // With limit 4 and "abcdef" typed, typed is 6 and the message reads at most 4, 6 entered,
        // first 4.
        const wxString message = wxString::Format(_("This text can be at most %d characters long; the %zu "
                                                    "characters entered were cut to the first %d."),
                                                  m_MaxLength, typed, m_MaxLength);
        // The lambda holds its own copy of the message, so it outlives this call.
        auto tell = [message] { bxGetPrompt().ShowMessage(message, _("Message"), wxOK | wxICON_INFORMATION); };
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->CallAfter(tell);
        else
            tell();
    }
    return true;
}

bxValueCopy* bxStringProperty::CopyValue()
{
    // The copy is newly allocated and belongs to the caller.
    return new bxValueCopyOf<wxString>(m_Value);
}

void bxStringProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    // A null copy or one of another value type leaves the text unchanged; the text is neither cut
    // nor marked modified.
    if (auto* typed = dynamic_cast<const bxValueCopyOf<wxString>*>(copy))
        m_Value = typed->m_Value;
}

void bxStringProperty::SetValue(const wxVariant& value, int)
{
    // Going through the text overload applies the limit and the modified mark; the item index is
    // not used.
    SetValue(bxVariantText(value));
}

void bxStringProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    MergeText(gridProperty, m_Value);
}

wxString bxStringProperty::GetValueAsString(int) const
{
    return m_Value;
}

int bxStringProperty::Compare(const bxProperty* other) const
{
    const wxString& own = m_Value;
    // A null other compares as an empty text.
    const wxString theirs = other ? other->GetValueAsString(0) : wxString();
    if (own == theirs)
        return 0;

    // Numbers sort as numbers, and before words.
    double ownNumber = 0.0, theirNumber = 0.0;
    const bool ownIsNumber = bxReadWholeDouble(own, &ownNumber);
    const bool theirIsNumber = bxReadWholeDouble(theirs, &theirNumber);
    if (ownIsNumber)
    {
        if (!theirIsNumber)
            return -1;
        // Two whole numbers compare as doubles, so "9.5" sorts before "10".
        return ownNumber < theirNumber ? -1 : (ownNumber > theirNumber ? 1 : 0);
    }
    if (theirIsNumber)
        return 1;

    const size_t common = std::min(own.length(), theirs.length());
    for (size_t i = 0; i < common;)
    {
        const int a = SignedByte(own[i]);
        const int b = SignedByte(theirs[i]);
        if (IsDigit(own[i]) && IsDigit(theirs[i]))
        {
            // A number that ends both texts decides by its value.
            long ownValue = 0, theirValue = 0;
            // Both parses succeed only when the digits run to the end of each text; "User 2"
            // against "User 10" reads 2 and 10 at position 5 and returns -1.
            const int ownNext = ParseNumberAt(own, static_cast<int>(i), &ownValue);
            const int theirNext = ParseNumberAt(theirs, static_cast<int>(i), &theirValue);
            if (ownNext && theirNext)
            {
                if (ownValue != theirValue)
                    return ownValue < theirValue ? -1 : 1;
                if (a != b)
                    return a < b ? -1 : 1;
                // When value and first digit both match, the scan resumes one past the end of the
                // own number's digit count.
                i = static_cast<size_t>(ownNext) + 1;
                continue;
            }
        }
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
    }
    // A text sorts after its own beginning.
    return own.length() > theirs.length() ? 1 : -1;
}

wxVariant bxStringProperty::GetValueAsVariant() const
{
    return wxVariant(m_Value);
}

// ---------------------------------------------------------------------------
// bxIpAddressProperty

bxIpAddressProperty::bxIpAddressProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

void bxIpAddressProperty::Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name,
                               int flags, const wxString& text)
{
    bxProperty::Init(owner, label, name, flags);
    // The given text is packed as is, without cutting or marking it modified.
    m_Value = text;
    m_Address = ParseAddress(m_Value);
}

uint32_t bxIpAddressProperty::ParseAddress(const wxString& text)
{
    wxString rest = text;
    rest.Trim(true).Trim(false);
    uint32_t address = 0;
    int parts = 0;
    size_t i = 0;
    while (true)
    {
        uint32_t part = 0;
        size_t digits = 0;
        // Checking after each digit keeps a part at or below 255, so a long run of digits cannot
        // overflow.
        for (; i < rest.length() && IsDigit(rest[i]); ++i, ++digits)
        {
            part = part * 10 + (rest[i].GetValue() - '0');
            if (part > 255)
                return 0;
        }
        if (digits == 0)
            return 0;
        address = (address << 8) | part;
        ++parts;
        if (i == rest.length())
            break;
        if (rest[i] != '.' || parts == 4)
            return 0;
        ++i;
    }
    return parts == 4 ? address : 0;
}

void bxIpAddressProperty::CutAndPack()
{
    if (m_MaxLength >= 0 && m_Value.length() > static_cast<size_t>(m_MaxLength))
        m_Value.Truncate(static_cast<size_t>(m_MaxLength));
    m_Address = ParseAddress(m_Value);
}

void bxIpAddressProperty::SetValue(const wxString& text)
{
    if (text != m_Value)
        SetModified(true);
    m_Value = text;
    CutAndPack();
}

wxPGProperty* bxIpAddressProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    return AddTextRow(grid, GetLabel(), GetName(), m_Value);
}

void bxIpAddressProperty::SaveToXml(wxXmlNode* element)
{
    if (element)
        element->AddAttribute(GetXmlName(), m_Value);
}

bool bxIpAddressProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    if (!gridProperty)
        return false;
    m_Value = RowText(gridProperty);
    CutAndPack();
    // This kind tells no one when the text was cut and always returns false.
    return false;
}

bxValueCopy* bxIpAddressProperty::CopyValue()
{
    return new bxValueCopyOf<wxString>(m_Value);
}

void bxIpAddressProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    if (auto* typed = dynamic_cast<const bxValueCopyOf<wxString>*>(copy))
    {
        m_Value = typed->m_Value;
        // The text is repacked so the address matches the copied text.
        m_Address = ParseAddress(m_Value);
    }
}

void bxIpAddressProperty::SetValue(const wxVariant& value, int)
{
    // Cut before packing, like every other way in.
    SetValue(bxVariantText(value));
}

void bxIpAddressProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    MergeText(gridProperty, m_Value);
}

wxString bxIpAddressProperty::GetValueAsString(int) const
{
    return m_Value;
}

int bxIpAddressProperty::Compare(const bxProperty* other) const
{
    const uint32_t theirs = other ? static_cast<uint32_t>(other->GetValueAsInt()) : 0u;
    return m_Address == theirs ? 0 : (m_Address < theirs ? -1 : 1);
}

int bxIpAddressProperty::GetValueAsInt() const
{
    return static_cast<int32_t>(m_Address);
}

wxVariant bxIpAddressProperty::GetValueAsVariant() const
{
    return wxVariant(m_Value);
}
