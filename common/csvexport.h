#ifndef OX_COMMON_CSVEXPORT_H
#define OX_COMMON_CSVEXPORT_H

// The spreadsheet export of the users (with their properties and channels)
// and the groups. It reads the model pools and writes text; nothing reads
// it back. No window is involved, so the frame's menu only asks for the
// file and hands the path over.

#include <wx/string.h>

// The whole export text for the current configuration name (the file name
// without folder and extension, empty when there is no file). As a side
// effect every user of g_UserPool is deselected with notification, so the
// views showing users drop their selection.
wxString oxMakeCsvExport(const wxString& currentName);

// One field as the export writes it: left as it is, unless it holds a
// comma, a double quote or a line break; then it is put in double quotes
// with each quote doubled, so a spreadsheet reads it as one cell.
wxString oxCsvField(const wxString& value);

// How many times the export has gone to the user or the group pool for its
// objects (to walk them or to count them) since the program started. One
// export does so a fixed number of times, however many users and groups
// there are: finding a channel's target name by walking a pool would make
// it grow with the channels.
unsigned long oxCsvExportPoolWalks();

// Writes oxMakeCsvExport(currentName) to the path as UTF-8 without a byte
// order mark, creating or emptying the file. False when the file cannot be
// created or written.
bool oxWriteCsvExport(const wxString& path, const wxString& currentName);

#endif
