#ifndef BX_TESTS_SUPPORT_ASSERTCAPTURE_H
#define BX_TESTS_SUPPORT_ASSERTCAPTURE_H

#include <wx/string.h>

#include <vector>

namespace bxtest
{

struct CapturedAssert
{
    wxString file;
    int line;
    wxString function;
    wxString condition;
    wxString message;
};

// While one of these lives, the toolkit's assertion reports are collected
// instead of failing the test, so a test can check that a consistency check
// fired. Outside of it every report fails the running test.
class AssertCapture
{
public:
    AssertCapture();
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    const std::vector<CapturedAssert>& Reports() const { return m_Reports; }
    // True when a report's condition or message contains the text.
    bool Fired(const wxString& text) const;

private:
    friend void OnAssert(const wxString&, int, const wxString&, const wxString&, const wxString&);
    std::vector<CapturedAssert> m_Reports;
    AssertCapture* m_Outer;
};

// Installed by both test mains.
void InstallAssertHandler();

} // namespace bxtest

#endif
