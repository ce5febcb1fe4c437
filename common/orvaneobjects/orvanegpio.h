#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEGPIO_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEGPIO_H

// Contact-closure inputs and outputs of a device: the function of each one
// (mode, option, contact type), packed into the 16 bits the device stores.

#include "library/propertygridbaseclasses/multiproperty.h"

#include <wx/propgrid/property.h>

#include <cstdint>

// The ten choice lists that label the modes and options, built once.
class oxGPIOChoiceTables
{
public:
    enum List
    {
        INPUT_MODES = 0,
        INPUT_CALL_OPTIONS = 1,
        INPUT_TALK_OPTIONS = 2,
        INPUT_CUE_OPTIONS = 3,
        NO_OPTIONS = 4,
        OUTPUT_MODES = 5,
        OUTPUT_CHANNEL_OPTIONS = 6,
        OUTPUT_CALL_OPTIONS = 7,
        OUTPUT_CUE_OPTIONS = 8,
        CONTACT_TYPES = 9,
        LIST_COUNT = 10,
    };

    oxGPIOChoiceTables();
    ~oxGPIOChoiceTables();
    oxGPIOChoiceTables(const oxGPIOChoiceTables&) = delete;
    oxGPIOChoiceTables& operator=(const oxGPIOChoiceTables&) = delete;

    // Mode -1 gives the list of modes; a mode gives its option list; an
    // unknown mode the list that holds only "-".
    const wxPGChoices& Select(bool input, int mode) const;
    const wxPGChoices& GetList(int list) const;

    // g_GPIOChoiceTables, or a private set while the application has not
    // built it, so a property never reads through a null pointer.
    static const oxGPIOChoiceTables& Get();

private:
    wxPGChoices m_Lists[LIST_COUNT];
};

// One contact-closure function of a device ("Input %d", "Output %d"). An
// edit in the grid is written to the device at once, and so are undo and
// redo, so the device always runs what the grid shows.
class oxGPIOProperty : public bxMultiProperty
{
public:
    oxGPIOProperty();

    void Init(bxObjectWithProperties* owner, const wxString& label, bool input, int index, int flags);
    // A device's report: type bit 15, option bits 8 to 14, mode bits 0 to 7.
    void SetPackedValue(uint16_t value);
    uint16_t GetPackedValue() const;
    // The device address of this function.
    int GetAddress() const;

    int GetMode() const { return m_Mode; }
    int GetOption() const { return m_Option; }
    bool GetType() const { return m_Type; }
    bool IsInput() const { return m_Input; }
    int GetIndex() const { return m_Index; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    bxValueCopy* CopyValue() override;
    void SetValueFromCopy(const bxValueCopy* copy) override;
    // Item 0 the mode, 1 the option, 2 the type.
    void SetValue(const wxVariant& value, int item = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int item = 0) const override;
    int Compare(const bxProperty* other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValueAsVariant() const override;

private:
    // Writes the packed function to the owning device, when there is one.
    void WriteToDevice();

    int m_Option = 0;
    int m_Mode = 0;
    int m_Index = 0;
    bool m_Type = false;
    bool m_Input = true;

    wxDECLARE_DYNAMIC_CLASS(oxGPIOProperty);
};

#endif
