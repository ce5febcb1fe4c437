#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_STRINGPROPERTY_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_STRINGPROPERTY_H

#include "library/object/codepage.h"
#include "library/propertygridbaseclasses/property.h"

#include <cstdint>

// A free text, optionally limited in length, ordered naturally: numbers as
// numbers and before words, and a trailing number inside a text by its
// value, so that "User 2" sorts before "User 10".
class bxStringProperty : public bxProperty
{
public:
    bxStringProperty();

    // The text is taken as given: not cut, and not marked modified.
    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, int flags,
              const wxString& text);
    // A negative limit keeps any length; a shorter limit cuts the text now.
    void SetMaxLength(int length);
    int GetMaxLength() const { return m_MaxLength; }

    using bxProperty::SetValue;
    void SetValue(const wxString& text);
    // Literal texts would otherwise be ambiguous between text and variant.
    void SetValue(const char* text) { SetValue(wxString(text)); }
    void SetValue(const wchar_t* text) { SetValue(wxString(text)); }
    const wxString& GetValue() const { return m_Value; }

    // When the text from the position to its end is a whole base-10
    // integer: stores it and returns the position plus the number of its
    // decimal digits. Otherwise 0.
    static int ParseNumberAt(const wxString& text, int position, long* value);

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    bxValueCopy* CopyValue() override;
    void SetValueFromCopy(const bxValueCopy* copy) override;
    void SetValue(const wxVariant& value, int item = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int item = 0) const override;
    // Natural order; negative when this text sorts first. (The sorted
    // pool's comparison has the opposite sign.)
    int Compare(const bxProperty* other) const override;
    wxVariant GetValueAsVariant() const override;

private:
    void Cut();

    wxString m_Value;
    int m_MaxLength = -1;

    wxDECLARE_DYNAMIC_CLASS(bxStringProperty);
};

// An IPv4 address kept as the text the user typed and packed into 32 bits
// (first part in the top byte), which the configuration image reads and
// which orders addresses numerically. The text is cut to its limit before
// it is packed, so the text and the packed address always agree.
class bxIpAddressProperty : public bxProperty
{
public:
    bxIpAddressProperty();

    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, int flags,
              const wxString& text);

    using bxProperty::SetValue;
    void SetValue(const wxString& text);
    // Literal texts would otherwise be ambiguous between text and variant.
    void SetValue(const char* text) { SetValue(wxString(text)); }
    void SetValue(const wchar_t* text) { SetValue(wxString(text)); }
    const wxString& GetValue() const { return m_Value; }
    uint32_t GetAddress() const { return m_Address; }

    // Exactly four dot-separated decimal parts 0 to 255 (white space around
    // the whole text allowed) give the address; anything else gives 0.
    static uint32_t ParseAddress(const wxString& text);

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    bxValueCopy* CopyValue() override;
    void SetValueFromCopy(const bxValueCopy* copy) override;
    void SetValue(const wxVariant& value, int item = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int item = 0) const override;
    int Compare(const bxProperty* other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValueAsVariant() const override;

private:
    // Cuts the text to the limit, then packs it.
    void CutAndPack();

    wxString m_Value;
    uint32_t m_Address = 0;
    int m_MaxLength = 15;

    wxDECLARE_DYNAMIC_CLASS(bxIpAddressProperty);
};

#endif
