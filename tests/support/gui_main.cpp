// Test main for tests that need a display (run under Xvfb): a real GUI
// application object, the property grid's extra editors registered once,
// and toolkit assertions turned into test failures.
#include "tests/support/assertcapture.h"

#include <gmock/gmock.h>
#include <wx/app.h>
#include <wx/propgrid/propgrid.h>

namespace
{
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
}

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
    {
        fprintf(stderr, "cannot start the GUI toolkit (is there a display?)\n");
        return 2;
    }
    bxtest::InstallAssertHandler();
    wxPropertyGrid::RegisterAdditionalEditors();
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
