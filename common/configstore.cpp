#include "common/configstore.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/stdpaths.h>

const char* const oxCONFIG_VENDOR = "Orvane";
const char* const oxCONFIG_APPLICATION = "Orvane Contol";

namespace
{
wxString StoreFileIn(const wxString& folder)
{
    wxFileName name(folder, wxString(oxCONFIG_APPLICATION) + ".conf");
    name.AppendDir(oxCONFIG_VENDOR);
    return name.GetFullPath();
}
}

wxString oxDefaultConfigPath()
{
    wxStandardPaths& paths = wxStandardPaths::Get();
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return StoreFileIn(paths.GetUserConfigDir());
}

wxFileConfig* oxOpenConfig(const wxString& path)
{
    wxString local = path;
    wxString global;
    long style = wxCONFIG_USE_LOCAL_FILE;
    if (local.empty())
    {
        local = oxDefaultConfigPath();
        global = StoreFileIn(wxStandardPaths::Get().GetConfigDir());
        style |= wxCONFIG_USE_GLOBAL_FILE;
    }
    // The folder must exist for the store to be written back.
    const wxString folder = wxFileName(local).GetPath();
    if (!folder.empty() && !wxDirExists(folder))
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    auto* config = new wxFileConfig(oxCONFIG_APPLICATION, oxCONFIG_VENDOR, local, global, style);
    config->SetExpandEnvVars(false);
    return config;
}
