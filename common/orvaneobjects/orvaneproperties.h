#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEPROPERTIES_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEPROPERTIES_H

// The intercom model's own property kinds: a level in decibels, the user
// codes of a device's user slots, the "load this audio preset" choice with
// its button, and the grid row that carries such a button.

#include "library/propertygridbaseclasses/multiproperty.h"
#include "library/propertygridbaseclasses/property.h"
#include "library/propertygridbaseclasses/stringproperty.h"

#include <wx/propgrid/props.h>

#include <cstdint>
#include <vector>

// A raw level byte of a device or an audio preset, one step per half
// decibel, shown and edited in decibels. The headroom is twice the decibel
// value at the maximum; raw values at or below the mute threshold read
// "Mute".
// A text the device keeps: the device holds the first 58 bytes of what it is
// sent (cut at a character boundary, as the link sends it), so the mirror
// keeps the same, and a longer edit shows what the device will hold.
class oxDeviceTextProperty : public bxStringProperty
{
public:
    using bxStringProperty::SetValue;
    // Every way of setting the text cuts it: the device link sets what a
    // device reports as text, the grid and copies as a variant.
    void SetValue(const wxString& text);
    void SetValue(const char* text) { SetValue(wxString(text)); }
    void SetValue(const wchar_t* text) { SetValue(wxString(text)); }
    void SetValue(const wxVariant& value, int item = 0) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;

private:
    // Cuts the text to what the device holds; true when it was longer.
    bool CutToDevice();
};

class oxDBProperty : public bxProperty
{
public:
    oxDBProperty();

    // Floor 0, maximum 255; the raw value is taken as given.
    void Init(bxObjectWithProperties* owner, const wxString& label, int headroom, int muteThreshold,
              const wxString& name, int flags, int rawValue);
    // A floor of 0 and a maximum of 255 leave the current ones alone.
    void SetLimits(int floor, int maximum);
    // A device's report of its range. A floor above the maximum is refused
    // (false, nothing changed).
    bool SetRange(int headroom, int floor, int maximum);
    void SetRawValue(int raw);
    int GetRawValue() const { return m_Raw; }
    bool IsMuted() const { return m_Raw <= m_MuteThreshold; }

    int GetHeadroom() const { return m_Headroom; }
    int GetFloor() const { return m_Floor; }
    int GetMaximum() const { return m_Maximum; }
    int GetMuteThreshold() const { return m_MuteThreshold; }
    const wxPGChoices& GetEditorChoices() const { return m_Choices; }

    // The raw value of a decibel value, rounded and clamped to the range.
    int RawFromDecibels(double decibels) const;
    double DecibelsFromRaw(int raw) const;

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    bxValueCopy* CopyValue() override;
    void SetValueFromCopy(const bxValueCopy* copy) override;
    // "Mute" gives the floor; any other text is read as decibels.
    void SetValue(const wxVariant& value, int item = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int item = 0) const override;
    // Levels are not ordered.
    int Compare(const bxProperty* other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValueAsVariant() const override;

private:
    void BuildChoices();
    // Stores a raw value; sets the modified flag when it changes.
    void StoreRaw(int raw);
    // The raw value a text stands for: "Mute" the floor, anything else its
    // leading decimal number of decibels (0 when there is none).
    int RawFromText(const wxString& text) const;

    int m_Headroom = 0;
    int m_Floor = 0;
    int m_Maximum = 255;
    int m_MuteThreshold = -1;
    int m_Raw = 0;
    wxPGChoices m_Choices;

    wxDECLARE_DYNAMIC_CLASS(oxDBProperty);
};

// The user code of every user slot of a device: 0 none, 256 the device's
// line input or output, a user's identifier + 256 that user.
class oxDeviceUserProperty : public bxMultiProperty
{
public:
    static constexpr uint32_t LINE_IN_OUT = 256;
    static constexpr uint32_t USER_CODE_OFFSET = 256;

    oxDeviceUserProperty();

    // Rebuilds the property for a number of slots, all 0.
    void Init(bxObjectWithProperties* owner, const wxString& label, int count, int flags);
    // "None" 0, "Line In/Out" 256, then every user of g_UserPool.
    wxPGChoices BuildChoices() const;
    // The slot's code, -1 for a slot the property does not have.
    int GetUser(int slot) const;
    // A device's report: stored as it is.
    void SetUser(uint32_t code, int slot);
    int GetCount() const { return m_Count; }
    const wxString& GetElementName() const { return m_ElementName; }
    // While set, copying into this property writes nothing to the device.
    void SetHold(bool hold) { m_Hold = hold; }
    bool GetHold() const { return m_Hold; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    bxValueCopy* CopyValue() override;
    void SetValueFromCopy(const bxValueCopy* copy) override;
    // A code that is not among the current choices stores 0 ("None").
    void SetValue(const wxVariant& value, int slot = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    // The slots' labels joined by " / ".
    wxString GetValueAsString(int item = 0) const override;
    int Compare(const bxProperty* other) const override;
    wxVariant GetValueAsVariant() const override;
    void CopyFrom(bxMultiProperty* other) override;

private:
    void SendSlot(int slot);

    std::vector<uint32_t> m_Values;
    wxString m_ElementName;
    int m_Count = 0;
    bool m_Hold = false;

    wxDECLARE_DYNAMIC_CLASS(oxDeviceUserProperty);
};

// A device's "Load Audio Settings": the choice of an audio preset and a
// button that loads it into every selected device. Never saved, not undone.
class oxAudioSettingsProperty : public bxProperty
{
public:
    oxAudioSettingsProperty();

    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, int flags);
    // -1 "None", or a position in g_AudioSettingPool.
    int GetChosenValue() const { return m_Chosen; }
    const wxPGChoices& GetChoices() const { return m_Choices; }
    // Rebuilds the choices from g_AudioSettingPool.
    void BuildChoices();

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    // Does nothing until the choices exist.
    void SetValue(const wxVariant& value, int item = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int item = 0) const override;
    int Compare(const bxProperty* other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValueAsVariant() const override;
    // The button loads the chosen preset into the selected devices.
    bool OnEvent(wxPropertyGrid* grid, wxWindow* window, wxEvent& event) override;

private:
    int m_Chosen = -1;
    int m_Value = -1;
    wxString m_Text;
    wxPGChoices m_Choices;

    wxDECLARE_DYNAMIC_CLASS(oxAudioSettingsProperty);
};

// A choice row with a button beside it; the button's events go to the
// property that made the row.
class oxButtonProperty : public wxEnumProperty
{
public:
    oxButtonProperty();
    oxButtonProperty(bxProperty* owner, const wxString& label, const wxString& name,
                     const wxPGEditor* editor);

    bxProperty* GetOwnerProperty() const { return m_OwnerProperty; }
    bool OnEvent(wxPropertyGrid* grid, wxWindow* window, wxEvent& event) override;

private:
    bxProperty* m_OwnerProperty = nullptr;

    wxDECLARE_DYNAMIC_CLASS(oxButtonProperty);
};

#endif
