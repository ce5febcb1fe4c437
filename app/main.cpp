#include "common/orvanecontrolapp.h"

#include <wx/app.h>

wxIMPLEMENT_APP_NO_MAIN(oxOrvaneControlApp);

// The program reads no command-line options, so the toolkit gets none.
int main(int, char** argv)
{
    int argc = 1;
    char* arguments[] = {argv[0], nullptr};
    return wxEntry(argc, arguments);
}
