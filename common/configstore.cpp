#include "common/configstore.h"

#include "library/object/prompt.h"

#include <wx/arrstr.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// What of a store the toolkit's reader takes. It asserts on a line whose
// name is empty and on a group named a second time (whatever the case of its
// letters), and puts up log windows for a group never closed, a line without
// '=' and words after a group; a line with a null byte is nothing the program
// writes either, nor one that is not UTF-8 in a file whose byte order mark
// says it is (a file without the mark that is not UTF-8 the reader takes as
// Latin-1, whole). Such lines are left out, but of a group with words after
// it the group is kept, and the entries under a group named again join its
// first place, so that every entry stays in its group.
struct CleanStore
{
    std::string text;
    std::size_t damaged = 0;
};

struct StoreLine
{
    enum Use
    {
        WHOLE,
        PART,
        NONE,
    } use = WHOLE;
    // The line as kept (for PART, the group without the words after it).
    std::string kept;
    bool group = false;
    // The group's path as the reader resolves it ("" for the root).
    wxString path;
};

bool IsSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The name as the reader takes it: a backslash takes the next character
// literally.
wxString Unescaped(const wxString& raw)
{
    wxString name;
    for (size_t i = 0; i < raw.length(); ++i)
    {
        if (raw[i] == '\\' && ++i == raw.length())
            break;
        name += raw[i];
    }
    return name;
}

// A group's path: empty parts and "." are passed over, ".." goes up.
wxString GroupPath(const wxString& name)
{
    std::vector<wxString> parts;
    for (const wxString& part : wxSplit(name, '/', '\0'))
    {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else
            parts.push_back(part);
    }
    wxString path;
    for (const wxString& part : parts)
        path += "/" + part;
    return path;
}

StoreLine ReadLine(const std::string& bytes)
{
    StoreLine result;
    result.kept = bytes;
    if (bytes.empty())
        return result;
    result.use = StoreLine::NONE;
    if (bytes.find('\0') != std::string::npos)
        return result;
    const wxString line = wxString::FromUTF8(bytes.data(), bytes.size());
    // A byte order mark that starts a line is read as one should the line
    // ever come first in the file, and its line then as something else.
    if (line.empty() || line[0] == wxUniChar(0xFEFF))
        return result;
    const size_t length = line.length();
    size_t at = 0;
    while (at < length && IsSpace(line[at]))
        ++at;
    if (at == length || line[at] == ';' || line[at] == '#')
    {
        result.use = StoreLine::WHOLE;
        return result;
    }
    if (line[at] == '[')
    {
        // The group ends at the first ']' that no backslash takes.
        size_t end = at;
        for (;;)
        {
            if (++end >= length || line[end] == ']')
                break;
            if (line[end] == '\\' && ++end >= length)
                break;
        }
        if (end >= length)
            return result;
        result.use = StoreLine::WHOLE;
        result.group = true;
        result.path = GroupPath(Unescaped(line.Mid(at + 1, end - at - 1)));
        for (size_t rest = end + 1; rest < length && line[rest] != ';' && line[rest] != '#'; ++rest)
            if (!IsSpace(line[rest]))
            {
                result.use = StoreLine::PART;
                result.kept = line.Mid(0, end + 1).utf8_string();
                break;
            }
        return result;
    }
    size_t end = at;
    while (end < length && line[end] != '=')
    {
        if (line[end] == '\\' && ++end >= length)
            break;
        ++end;
    }
    if (end >= length)
        return result;
    wxString name = line.Mid(at, end - at);
    name.Trim(true);
    if (!Unescaped(name).empty())
        result.use = StoreLine::WHOLE;
    return result;
}

// The file as the reader decodes it, in UTF-8: a file without a byte order
// mark that is not UTF-8 is taken as Latin-1.
std::string AsReaderDecodes(const std::string& bytes)
{
    if (bytes.empty() || bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
        !wxString(bytes.data(), wxConvUTF8, bytes.size()).empty())
        return bytes;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            text += c;
        else
        {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

CleanStore Clean(const std::string& file)
{
    CleanStore clean;
    const std::string bytes = AsReaderDecodes(file);
    // The lines of each group, in the order the groups first come; the
    // root's lines come first. Groups are told apart as the reader does,
    // without regard to case.
    std::vector<std::string> sections(1);
    std::map<wxString, size_t> sectionOf{{wxString(), 0}};
    size_t section = 0;
    // A byte order mark is taken as such, and not written back.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size())
    {
        // Lines end at "\n", "\r\n" or a lone "\r", as the reader splits them.
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        const StoreLine line = ReadLine(bytes.substr(start, end - start));
        if (line.use != StoreLine::WHOLE)
            ++clean.damaged;
        if (line.group)
        {
            const wxString key = line.path.Lower();
            const auto found = sectionOf.find(key);
            if (found != sectionOf.end())
            {
                // Named again (the root may be): its entries join the
                // group's first place.
                section = found->second;
                if (!line.path.empty() && line.use == StoreLine::WHOLE)
                    ++clean.damaged;
            }
            else
            {
                section = sections.size();
                sectionOf[key] = section;
                sections.push_back(line.kept + "\n");
            }
        }
        else if (line.use != StoreLine::NONE)
            sections[section] += line.kept + "\n";
        start = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    for (const std::string& lines : sections)
        clean.text += lines;
    return clean;
}

// A store is a few kB; one far larger, or one that is not a file at all (a
// folder, a device), is nothing the program wrote and is not read.
constexpr off_t MAX_STORE = 4 * 1024 * 1024;

enum class StoreFile
{
    NONE,
    READ,
    // Not read at all, for what it is.
    UNFIT,
    // There, but the system refuses to read it.
    UNREADABLE,
};

// What makes a store unfit.
enum class Unfit
{
    FOLDER,
    TOO_LARGE,
    NOT_A_FILE,
    LINK_LOOP,
};

struct Found
{
    StoreFile kind = StoreFile::NONE;
    Unfit unfit = Unfit::NOT_A_FILE;
    // The system's error, for UNREADABLE.
    int error = 0;
};

std::function<int(const wxString&, bool)>& OpenProbe()
{
    static std::function<int(const wxString&, bool)> probe;
    return probe;
}

// An error the test probe stands in for the system with, or 0.
int Probed(const wxString& path, bool write)
{
    return OpenProbe() ? OpenProbe()(path, write) : 0;
}

Found Unfitting(const struct stat& status)
{
    Found found;
    found.kind = StoreFile::UNFIT;
    found.unfit = S_ISDIR(status.st_mode)    ? Unfit::FOLDER
                  : !S_ISREG(status.st_mode) ? Unfit::NOT_A_FILE
                                             : Unfit::TOO_LARGE;
    return found;
}

Found Unreadable(int error)
{
    Found found;
    found.kind = StoreFile::UNREADABLE;
    found.error = error;
    return found;
}

Found ReadWhole(const wxString& path, std::string& bytes, mode_t* mode = nullptr)
{
    // Looked at before it is opened: opening a pipe would wait for a writer.
    struct stat status = {};
    if (::stat(path.utf8_str(), &status) != 0)
    {
        const int error = errno;
        if (error == ELOOP)
        {
            Found found;
            found.kind = StoreFile::UNFIT;
            found.unfit = Unfit::LINK_LOOP;
            return found;
        }
        // Missing (or a link to nothing): the store starts afresh.
        return error == ENOENT || error == ENOTDIR ? Found() : Unreadable(error);
    }
    if (!S_ISREG(status.st_mode) || status.st_size > MAX_STORE)
        return Unfitting(status);
    if (const int error = Probed(path, false))
        return Unreadable(error);
    wxLogNull quiet;
    errno = 0;
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return errno == ENOENT ? Found() : Unreadable(errno ? errno : EIO);
    if (::fstat(fileno(file.fp()), &status) != 0)
        return Unreadable(errno);
    if (!S_ISREG(status.st_mode) || status.st_size > MAX_STORE)
        return Unfitting(status);
    if (mode)
        *mode = status.st_mode & 07777;
    // Read up to one byte beyond the bound: a file that grew meanwhile is
    // found too long all the same.
    bytes.resize(static_cast<size_t>(MAX_STORE) + 1);
    const size_t read = file.Read(&bytes[0], bytes.size());
    if (file.Error())
        return Unreadable(EIO);
    bytes.resize(read);
    if (read > static_cast<size_t>(MAX_STORE))
    {
        Found found;
        found.kind = StoreFile::UNFIT;
        found.unfit = Unfit::TOO_LARGE;
        return found;
    }
    Found found;
    found.kind = StoreFile::READ;
    return found;
}

wxString UnfitText(Unfit unfit)
{
    switch (unfit)
    {
    case Unfit::FOLDER:
        return _("it is a folder");
    case Unfit::TOO_LARGE:
        return _("it is far too large");
    case Unfit::NOT_A_FILE:
        return _("it is not a regular file");
    case Unfit::LINK_LOOP:
        return _("it is a symbolic link that leads round in a loop");
    }
    return wxString();
}

// Whether a file can be made in the folder, as writing the store back
// needs: the folder may be read-only, or on a read-only disk. Tried with a
// file of its own, removed at once. The system's error, or 0.
int FolderRefusesWrites(const wxString& folder)
{
    const wxString dir = folder.empty() ? wxString(".") : folder;
    if (const int error = Probed(dir, true))
        return error;
    std::string pattern = (dir + "/.store-check-XXXXXX").utf8_string();
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    return 0;
}

// A store kept for this run only, when its file cannot be written: a flush
// that would have changed the file reports that it was not written.
class StoreForThisRun : public wxFileConfig
{
public:
    explicit StoreForThisRun(const std::string& text) : StoreForThisRun(wxStringInputStream(Decoded(text))) {}

    bool Flush(bool /* currentOnly */) override { return Text() == m_Kept; }

private:
    // The text as the reader would take it from the file: a byte order
    // mark is not a character of the first line.
    static wxString Decoded(const std::string& bytes)
    {
        const std::string text = AsReaderDecodes(bytes);
        const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        return wxString::FromUTF8(text.data() + start, text.size() - start);
    }

    explicit StoreForThisRun(wxStringInputStream&& stream) : wxFileConfig(stream), m_Kept(Text()) {}

    std::string Text()
    {
        std::string text;
        wxStringOutputStream stream;
        wxFileConfig::Save(stream, wxConvUTF8);
        return stream.GetString().utf8_string();
    }

    std::string m_Kept;
};

// Where the store as it was is kept: beside it, under a name no earlier
// damage took, so a copy kept before is never replaced. Empty when every
// such name is taken.
wxString KeepingName(const wxString& path)
{
    for (int n = 0; n < 10; ++n)
    {
        const wxString name = path + ".damaged" + (n ? wxString::Format(".%d", n) : wxString());
        struct stat status = {};
        if (::lstat(name.utf8_str(), &status) != 0 && errno == ENOENT)
            return name;
    }
    return wxString();
}

// Replaces the file in one step, so a failure leaves it as it was. The new
// file has the given permissions before it takes the name: a store only its
// owner may read stays so.
bool WriteWhole(const wxString& path, const std::string& text, mode_t mode)
{
    const wxString temporary = path + ".new";
    {
        wxLogNull quiet;
        wxFFile file(temporary, "wb");
        if (!file.IsOpened() || ::fchmod(fileno(file.fp()), mode) != 0 ||
            file.Write(text.data(), text.size()) != text.size() || !file.Flush() ||
            ::fsync(fileno(file.fp())) != 0 || !file.Close())
        {
            wxRemoveFile(temporary);
            return false;
        }
    }
    if (std::rename(temporary.utf8_str(), path.utf8_str()) != 0)
    {
        wxRemoveFile(temporary);
        return false;
    }
    return true;
}
}

wxString oxDefaultConfigPath()
{
    wxStandardPaths& paths = wxStandardPaths::Get();
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return StoreFileIn(paths.GetUserConfigDir());
}

void oxSetConfigOpenProbe(std::function<int(const wxString& path, bool write)> probe)
{
    OpenProbe() = std::move(probe);
}

wxFileConfig* oxOpenConfig(const wxString& path, wxString* toldOut)
{
    if (!path.empty())
        return oxOpenConfigWithShared(path, wxString(), toldOut);
    return oxOpenConfigWithShared(oxDefaultConfigPath(), StoreFileIn(wxStandardPaths::Get().GetConfigDir()),
                                  toldOut);
}

wxFileConfig* oxOpenConfigWithShared(const wxString& local, const wxString& sharedPath, wxString* toldOut)
{
    wxString global = sharedPath;
    long style = wxCONFIG_USE_LOCAL_FILE;
    if (!global.empty())
        style |= wxCONFIG_USE_GLOBAL_FILE;
    // The folder must exist for the store to be written back.
    const wxString folder = wxFileName(local).GetPath();
    if (!folder.empty() && !wxDirExists(folder))
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // A damaged store is read for what it holds that can be read; the
    // per-user one is written back so, which the toolkit would do at its
    // next write anyway, and the operator is told once. The file as it was
    // is kept beside it first, so that nothing the operator had is lost. A
    // damaged machine-wide one is left out.
    wxString told;
    std::string bytes;
    std::unique_ptr<std::string> unwritable;
    const wxString notKept = _("The file cannot be written: settings changed in this run are not kept.");
    mode_t mode = 0;
    const Found found = ReadWhole(local, bytes, &mode);
    if (found.kind == StoreFile::UNFIT)
    {
        // Nothing of it is read: it is moved aside whole, and the settings
        // start from their defaults.
        const wxString kept = KeepingName(local);
        told = wxString::Format(_("The program's settings file '%s' is not a settings file (%s). The settings start "
                                  "from their defaults."),
                                local, UnfitText(found.unfit));
        if (!kept.empty() && std::rename(local.utf8_str(), kept.utf8_str()) == 0)
            told += "\n" + wxString::Format(_("The file as it was is kept as '%s'."), kept);
        else
        {
            unwritable = std::make_unique<std::string>();
            told += "\n" + notKept;
        }
    }
    else if (found.kind == StoreFile::UNREADABLE)
    {
        // Left as it is: what it holds may be read again once the system
        // lets it, and writing over it would lose that.
        told = wxString::Format(_("The program's settings file '%s' cannot be read: %s. The settings start from "
                                  "their defaults, and the file is left as it is."),
                                local, wxSysErrorMsgStr(found.error));
        unwritable = std::make_unique<std::string>();
        told += "\n" + _("Settings changed in this run are not kept.");
    }
    else if (found.kind == StoreFile::READ)
    {
        CleanStore clean = Clean(bytes);
        if (clean.damaged)
        {
            // What is written back must read as it is meant: a repair that
            // itself reads as damaged (a line moved to the start of the file
            // becoming a byte order mark) is repaired again, and given up
            // for the defaults if that does not settle it.
            std::string repaired = clean.text;
            for (int pass = 0; pass < 4; ++pass)
            {
                CleanStore again = Clean(repaired);
                if (!again.damaged)
                    break;
                repaired = pass < 3 ? std::move(again.text) : std::string();
            }
            const wxString kept = KeepingName(local);
            told = wxString::Format(_("The program's settings file '%s' is damaged: %zu of its lines could not be "
                                      "read. What they held starts from its defaults; the rest was kept."),
                                    local, clean.damaged);
            if (kept.empty() || !WriteWhole(kept, bytes, mode) || !WriteWhole(local, repaired, mode))
            {
                unwritable = std::make_unique<std::string>(repaired);
                told += "\n" + notKept;
            }
            else
                told += "\n" + wxString::Format(_("The file as it was is kept as '%s'."), kept);
        }
    }
    if (!unwritable)
    {
        // A sound store (or none) in a folder that takes no file: it is read
        // as it stands, and the operator learns now, not at the first write,
        // that what changes is not kept.
        if (const int error = FolderRefusesWrites(folder))
        {
            unwritable = std::make_unique<std::string>(found.kind == StoreFile::READ ? bytes : std::string());
            told = wxString::Format(_("The program's settings file '%s' cannot be written: %s."), local,
                                    wxSysErrorMsgStr(error)) +
                   "\n" + _("Settings changed in this run are not kept.");
        }
    }
    if (!global.empty())
    {
        const Found shared = ReadWhole(global, bytes);
        wxString why;
        if (shared.kind == StoreFile::UNFIT)
            why = wxString::Format(_("The settings file '%s' for all users was not read: %s."), global,
                                   UnfitText(shared.unfit));
        else if (shared.kind == StoreFile::UNREADABLE)
            why = wxString::Format(_("The settings file '%s' for all users cannot be read: %s."), global,
                                   wxSysErrorMsgStr(shared.error));
        else if (shared.kind == StoreFile::READ && Clean(bytes).damaged)
            why = wxString::Format(_("The settings file '%s' for all users is damaged and was not read."), global);
        if (!why.empty())
        {
            told += (told.empty() ? "" : "\n") + why;
            global.clear();
            style &= ~wxCONFIG_USE_GLOBAL_FILE;
        }
    }
    wxFileConfig* config = nullptr;
    {
        // The reader's warnings about what it takes (a name given twice, a
        // stray quote in a value) would pop up as log windows.
        wxLogNull quiet;
        if (unwritable)
        {
            // Kept for this run only: the file cannot be replaced.
            config = new StoreForThisRun(*unwritable);
        }
        else
            config = new wxFileConfig(oxCONFIG_APPLICATION, oxCONFIG_VENDOR, local, global, style);
    }
    config->SetExpandEnvVars(false);
    if (toldOut)
        *toldOut = told;
    else if (!told.empty())
        bxGetPrompt().ShowMessage(told, _("Message"), wxOK | wxICON_WARNING);
    return config;
}
