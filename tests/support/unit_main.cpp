// Test main for tests that need no display: the toolkit is initialised
// without a GUI (a console application object is created for the queue).
#include "tests/support/assertcapture.h"

#include <gmock/gmock.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    wxInitializer initializer;
    if (!initializer.IsOk())
    {
        fprintf(stderr, "cannot initialise the toolkit\n");
        return 2;
    }
    bxtest::InstallAssertHandler();
    return RUN_ALL_TESTS();
}
