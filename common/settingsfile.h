#ifndef OX_COMMON_SETTINGSFILE_H
#define OX_COMMON_SETTINGSFILE_H

// The settings file: one XML document holding the time stamp, the window
// layout, the groups, the users, the four kinds of presets and the generic
// setting. Building and reading the document works on the global pools and
// needs no window; the main frame adds the dialogs and the file history.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class bxPool;
class bxSelectionContainer;
class wxXmlDocument;
class wxXmlNode;

// User-interface or colour presets a settings file holds: as many as the
// largest pools hold. Their own pools take fewer, what a configuration
// image carries (1000 and 64); a file with more gives as many as the pool
// takes, and the rest are reported.
constexpr std::size_t oxSETTINGS_MAX_PRESETS = 3000;

extern const char* const oxSETTINGS_ROOT;
extern const char* const oxSETTINGS_EXTENSION;

// The path a save writes to: ".ovx" is appended unless the path already
// ends with exactly that (".OVX" gets it appended too).
wxString oxSettingsFilePath(const wxString& path);
// The name a path stands for: no folder, no extension.
wxString oxSettingsFileName(const wxString& path);

// Who writes the "Groups" and "Users" elements and reads them back. In the
// program these are the group and user lists (their XML writer gives the
// event loop a turn between objects; their readers give each object the
// list's side-pane grid); without them the pools are written and read here,
// with the same checks.
struct oxSettingsListIo
{
    std::function<void(wxXmlNode* element)> saveGroups;
    std::function<void(wxXmlNode* element)> saveUsers;
    std::function<void(wxXmlNode* element, wxArrayString& warnings)> loadGroups;
    std::function<void(wxXmlNode* element, wxArrayString& warnings)> loadUsers;
};

// The whole document from the pools, g_ConfigTimeStamp, g_GenericSetting
// and the given layout text.
std::unique_ptr<wxXmlDocument> oxBuildSettingsDocument(const wxString& layout, const oxSettingsListIo& lists = {});

// Writes the document to a temporary file in the target's folder and
// renames it over the target, so the target is either the old file or the
// whole new one. On failure the target is untouched and error says why. A
// document that the reader would refuse (larger than a settings file may
// be) is not written.
bool oxWriteSettingsDocument(const wxXmlDocument& document, const wxString& path, wxString& error);

// Reads and checks a settings file without touching anything else: it must
// exist, parse, and have the root "OrvaneControl".
std::unique_ptr<wxXmlDocument> oxReadSettingsDocument(const wxString& path, wxString& error);
// The same checks on a document held in memory; what names it in messages.
std::unique_ptr<wxXmlDocument> oxParseSettingsDocument(const void* data, std::size_t size, const wxString& what,
                                                       wxString& error);

struct oxSettingsLoadResult
{
    std::uint32_t timeStamp = 0;
    // Things the file held that were not taken as they stood.
    wxArrayString warnings;
    // Memory ran out before the file was taken whole: nothing of it was
    // taken, and the configuration in memory is as it was.
    bool refused = false;
};

// The message for a file refused because memory ran out while it was read
// or taken; what names the file.
wxString oxSettingsNoMemoryText(const wxString& what);

// For tests: called wherever applying a document is about to make objects;
// a probe that throws std::bad_alloc stands for memory running out there.
// An empty function removes it.
void oxSetSettingsApplyProbe(std::function<void()> probe);

// Replaces the configuration in the pools with a checked document: clears
// the group, user and preset pools (deleting their objects), the generic
// setting and the undo steps, then reads the presets and the generic setting
// first, so users find the presets they refer to whatever the element
// order, then the groups, the users and the time stamp; the layout is
// handed to onLayout last, once every object is taken. Sets g_ConfigTimeStamp and fills in the
// standard presets and the default generic setting where the file had none.
// The objects it replaces are deleted only once the file is taken whole:
// memory that runs out on the way puts them back (deselected) and refuses
// the file.
oxSettingsLoadResult oxApplySettingsDocument(const wxXmlDocument& document, bxSelectionContainer* groupGrid,
                                             bxSelectionContainer* userGrid,
                                             const std::function<void(const wxString&)>& onLayout,
                                             const oxSettingsListIo& lists = {});

// The warnings of a load as one message: the first ones, and how many more
// there were (a file of many lists could give thousands).
wxString oxLoadWarningsText(const wxArrayString& warnings);

// Reads the "Orvane_Group" or "Orvane_User" children of a "Groups" or
// "Users" element into the pool, each object with the grid. An identifier
// that is out of range or taken by an earlier element moves to the lowest
// one that no object of the pool and no element of the file claims; each
// move, and the objects beyond the pool's limit, are reported.
void oxLoadGroupsElement(wxXmlNode* element, bxPool* pool, bxSelectionContainer* grid, wxArrayString& warnings);
void oxLoadUsersElement(wxXmlNode* element, bxPool* pool, bxSelectionContainer* grid, wxArrayString& warnings);

// The standard security, audio and colour presets where those pools are
// empty, in that order; a default generic setting when there is none.
void oxCreateStandardSettings();

#endif
