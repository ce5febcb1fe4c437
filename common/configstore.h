#ifndef OX_COMMON_CONFIGSTORE_H
#define OX_COMMON_CONFIGSTORE_H

#include <wx/string.h>

#include <functional>

class wxFileConfig;

// The program's own configuration store. Vendor "Orvane", application
// "Orvane Contol" (the name the stored values have always lived under).
extern const char* const oxCONFIG_VENDOR;
extern const char* const oxCONFIG_APPLICATION;

// Where the per-user store lives: the XDG configuration folder, in a
// folder named after the vendor.
wxString oxDefaultConfigPath();

// Opens the store at path (the per-user default when empty), with the
// machine-wide file as read-only fallback only for the default store.
// Values are taken literally: no environment variables are expanded, so a
// stored path with a '$' stays the path it was. A damaged store gives what
// can be read of it, the rest starts from its defaults, and the operator is
// told once (the per-user file is written back with what was read, the file
// as it was kept beside it under a name no earlier copy holds): through the
// prompt at once, or, given told, in told for the caller to show when it can
// (empty when there is nothing to tell). A store that is not a file, or far
// larger than any store (4 MiB), is not read at all: it is moved aside and
// the settings start from their defaults. The caller owns the result.
// Such a store is told as what it is (a folder, far too large, not a
// regular file, a symbolic link loop). A store the system refuses to read
// (no permission) is left as it is, and one whose folder takes no file (read
// only) is read as it stands; both are kept for the run only, and the
// operator is told that settings changed in the run are not kept: a Flush
// that would change the file then returns false.
wxFileConfig* oxOpenConfig(const wxString& path = wxString(), wxString* told = nullptr);

// The same with the machine-wide store at sharedPath (none when empty).
wxFileConfig* oxOpenConfigWithShared(const wxString& path, const wxString& sharedPath, wxString* told = nullptr);

// For tests: asked before a store is opened for reading (write false, the
// store's path) and before a file is made in its folder (write true, the
// folder); an error number it returns stands for the system refusing that.
// An empty function removes it.
void oxSetConfigOpenProbe(std::function<int(const wxString& path, bool write)> probe);

#endif
