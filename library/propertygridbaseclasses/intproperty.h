#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_INTPROPERTY_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_INTPROPERTY_H

#include "library/propertygridbaseclasses/property.h"

class bxPool;

// How many values of other objects the uniqueness checks have read or
// looked up since the program started: one per object added to an index,
// one per look-up, one per object read without an index. A measure of
// their cost that does not depend on the machine's speed.
unsigned long bxUniqueValueComparisons();

// A signed 32-bit whole number within a range, edited with a spin control.
// A value stepping past one end of the range wraps around to the other end
// (the direction is taken from the current value), and with
// bxPROPERTY_UNIQUE a value moves on to the next one that no other object
// of the pool holds.
class bxIntProperty : public bxProperty
{
public:
    bxIntProperty();
    bxIntProperty(const bxIntProperty& other);
    bxIntProperty& operator=(const bxIntProperty& other);
    ~bxIntProperty() override;

    // Neither the range nor uniqueness is applied here.
    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, int flags,
              int value);
    // The current value is not checked.
    void SetRange(int min, int max);
    int GetMin() const { return m_Min; }
    int GetMax() const { return m_Max; }
    // The pool whose objects the value must differ from; not owned.
    void SetPool(bxPool* pool) { m_Pool = pool; }
    bxPool* GetPool() const { return m_Pool; }

    using bxProperty::SetValue;
    void SetValue(int value);
    int GetValue() const { return m_Value; }
    int UniqueCheck(int value, bool upward);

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
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

private:
    // Wrap, then uniqueness when flagged.
    int Adjust(int value);
    // Every write of the value goes through here, so that the pools'
    // uniqueness indexes stay right.
    void Store(int value);

    int m_Value = 0;
    int m_Min = -2147483647 - 1;
    int m_Max = 2147483647;
    bxPool* m_Pool = nullptr;

    wxDECLARE_DYNAMIC_CLASS(bxIntProperty);
};

// An unsigned 32-bit whole number within a range; otherwise like
// bxIntProperty, with unsigned comparisons. Its text form is the signed
// print of the 32 bits ("%d"), as the configuration files hold it, so
// 4294967295 is written "-1" and "-1" reads back as 4294967295.
class bxUIntProperty : public bxProperty
{
public:
    bxUIntProperty();
    bxUIntProperty(const bxUIntProperty& other);
    bxUIntProperty& operator=(const bxUIntProperty& other);
    ~bxUIntProperty() override;

    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, int flags,
              unsigned int value);
    void SetRange(unsigned int min, unsigned int max);
    unsigned int GetMin() const { return m_Min; }
    unsigned int GetMax() const { return m_Max; }
    void SetPool(bxPool* pool) { m_Pool = pool; }
    bxPool* GetPool() const { return m_Pool; }
    // Number base of the grid row: 10, 16 or 8 (the toolkit's values).
    void SetBase(int base) { m_Base = base; }
    int GetBase() const { return m_Base; }

    using bxProperty::SetValue;
    void SetValue(unsigned int value);
    unsigned int GetValue() const { return m_Value; }
    unsigned int UniqueCheck(unsigned int value, bool upward);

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
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

    // A text's leading integer taken as 32 unsigned bits: "-1" gives
    // 4294967295, "4294967295" too.
    static unsigned int ReadUnsigned(const wxString& text);

private:
    unsigned int Adjust(unsigned int value);
    void Store(unsigned int value);

    unsigned int m_Value = 0;
    unsigned int m_Min = 0;
    unsigned int m_Max = 4294967295u;
    bxPool* m_Pool = nullptr;
    int m_Base = 10;

    wxDECLARE_DYNAMIC_CLASS(bxUIntProperty);
};

#endif
