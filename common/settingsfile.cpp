#include "common/settingsfile.h"

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingsshape.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::function<void()>& ApplyProbe()
{
    static std::function<void()> probe;
    return probe;
}

// Where the apply is about to make objects.
void Probe()
{
    if (ApplyProbe())
        ApplyProbe()();
}
}

void oxSetSettingsApplyProbe(std::function<void()> probe)
{
    ApplyProbe() = std::move(probe);
}

const char* const oxSETTINGS_ROOT = "OrvaneControl";
const char* const oxSETTINGS_EXTENSION = ".ovx";

namespace
{
wxXmlNode* AddElement(wxXmlNode* parent, const wxString& name)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    parent->AddChild(node);
    return node;
}

void SavePool(wxXmlNode* root, const wxString& name, bxPool* pool)
{
    wxXmlNode* element = AddElement(root, name);
    if (pool)
        bxObjectWithProperties::SaveAllToXml(*pool->GetList(), element);
}

bool IsElement(const wxXmlNode* node, const char* name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

// Presets are read into a list first and then added one by one, so the
// pool's limit holds for files as for everything else.
void AddLoaded(bxPool* pool, bxObjectWithPropertiesPool& loaded, const wxString& what, wxArrayString& warnings)
{
    size_t dropped = 0;
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        bxObjectWithProperties* object = loaded[i];
        loaded[i] = nullptr;
        if (!pool->Add(object, true))
        {
            delete object;
            ++dropped;
        }
    }
    loaded.clear();
    if (dropped)
        warnings.Add(wxString::Format("%zu %s beyond the limit of %d were not loaded.", dropped, what,
                                      pool->GetMaxCount()));
}

// Reads the presets of one list, at most as many as the pool takes and a
// settings file holds.
// The objects are made before the pool takes them; those beyond the limit
// are not made at all.
void LoadPresetList(wxXmlNode* list, const char* elementName, bxPool* pool,
                    void (*load)(wxXmlNode*, bxObjectWithPropertiesPool&), const wxString& what,
                    wxArrayString& warnings)
{
    const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(pool->GetMaxCount()),
                                                    oxSETTINGS_MAX_PRESETS);
    const std::size_t count = static_cast<std::size_t>(pool->GetCount());
    const std::size_t room = limit > count ? limit - count : 0;
    std::size_t taken = 0;
    std::size_t beyond = 0;
    wxXmlNode* last = nullptr;
    for (wxXmlNode* child = list->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != elementName)
            continue;
        if (taken < room)
        {
            ++taken;
            last = child;
        }
        else
            ++beyond;
    }
    bxObjectWithPropertiesPool loaded;
    if (last)
    {
        // The list is read up to its last preset that fits.
        wxXmlNode* rest = last->GetNext();
        last->SetNext(nullptr);
        try
        {
            Probe();
            load(list, loaded);
            last->SetNext(rest);
            AddLoaded(pool, loaded, what, warnings);
        }
        catch (...)
        {
            // What was read and not yet taken by the pool goes with it.
            last->SetNext(rest);
            for (bxObjectWithProperties* object : loaded)
                delete object;
            throw;
        }
    }
    if (beyond)
        warnings.Add(wxString::Format("%zu %s beyond the limit of %zu were not loaded.", beyond, what, limit));
}

// The identifier text an object element carries in its "Generic" part.
bool ReadFileId(wxXmlNode* element, long& id)
{
    wxXmlNode* generic = bxObjectWithProperties::FindChildElement(element, "Generic");
    wxString text;
    if (!generic || !generic->GetAttribute("ID", &text))
        return false;
    return text.ToLong(&id);
}

struct FileIdProblem
{
    long id;
    bool outOfRange;
};

// Identifiers of the elements named elementName that are out of range or
// used twice, by element position.
std::map<size_t, FileIdProblem> CheckFileIds(wxXmlNode* list, const char* elementName, unsigned int maxId)
{
    std::map<size_t, FileIdProblem> problems;
    std::unordered_set<long> seen;
    size_t index = 0;
    for (wxXmlNode* child = list->GetChildren(); child; child = child->GetNext())
    {
        if (!IsElement(child, elementName))
            continue;
        long id = 0;
        if (ReadFileId(child, id))
        {
            if (id < 1 || id > static_cast<long>(maxId))
                problems[index] = {id, true};
            else if (!seen.insert(id).second)
                problems[index] = {id, false};
        }
        ++index;
    }
    return problems;
}

wxString ObjectName(bxObjectWithProperties* object)
{
    if (auto* user = dynamic_cast<oxOrvaneUser*>(object))
        return user->GetUserName();
    if (auto* group = dynamic_cast<oxOrvaneGroup*>(object))
        return group->GetGroupName();
    return wxString();
}

// Reads the object elements of one list. An identifier that is out of range
// or taken by an earlier element moves to the lowest identifier that no
// object of the pool and no element of the file claims, so an object read
// later keeps its own; each such move is reported.
template <class Object>
void LoadObjectList(wxXmlNode* element, const char* elementName, bxPool* pool, unsigned int maxId,
                    const wxString& kind, const wxString& kinds, Object* (*create)(bxSelectionContainer*),
                    bxSelectionContainer* grid, wxArrayString& warnings)
{
    // A pool that is full takes nothing more; a file of many lists costs
    // no look at the pool for each of them.
    if (static_cast<long long>(pool->GetCount()) >= pool->GetMaxCount())
    {
        size_t dropped = 0;
        for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
            if (IsElement(child, elementName))
                ++dropped;
        if (dropped)
            warnings.Add(wxString::Format("%zu %s beyond the limit of %d were not loaded.", dropped, kinds,
                                          pool->GetMaxCount()));
        return;
    }
    std::unordered_set<unsigned int> taken;
    for (bxObjectWithProperties* o : *pool->GetList())
        if (auto* object = dynamic_cast<Object*>(o))
            taken.insert(object->GetID());
    const auto problems = CheckFileIds(element, elementName, maxId);
    std::unordered_set<unsigned int> claimed;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        long id = 0;
        if (IsElement(child, elementName) && ReadFileId(child, id) && id >= 1 && id <= static_cast<long>(maxId))
            claimed.insert(static_cast<unsigned int>(id));
    }
    size_t dropped = 0;
    size_t index = 0;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (!IsElement(child, elementName))
            continue;
        const size_t position = index++;
        if (static_cast<long long>(pool->GetCount()) >= pool->GetMaxCount())
        {
            ++dropped;
            continue;
        }
        Probe();
        // Owned here until the pool takes it: memory running out while it
        // is read leaves nothing behind.
        std::unique_ptr<Object> made(create(grid));
        Object* object = made.get();
        object->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        object->LoadFromXml(child);
        long fileId = 0;
        unsigned int id = object->GetID();
        const auto problem = problems.find(position);
        const bool hasId = ReadFileId(child, fileId);
        const bool moved = problem != problems.end() || !hasId || taken.count(id);
        if (moved)
        {
            id = 0;
            for (unsigned int candidate = 1; candidate <= maxId && id == 0; ++candidate)
                if (!taken.count(candidate) && !claimed.count(candidate))
                    id = candidate;
            for (unsigned int candidate = 1; candidate <= maxId && id == 0; ++candidate)
                if (!taken.count(candidate))
                    id = candidate;
        }
        bool added = false;
        if (id != 0)
        {
            object->m_ID.SetValue(id);
            object->m_ID.SetFlag(bxPROPERTY_UNIQUE, true);
            // Whatever Add ends with, the pool is the object's only owner
            // from here on.
            added = pool->Add(made.release(), true);
            if (!added)
                delete object;
        }
        if (!added)
        {
            ++dropped;
            continue;
        }
        taken.insert(id);
        if (!moved)
            continue;
        const wxString name = ObjectName(object);
        if (problem != problems.end() && problem->second.outOfRange)
            warnings.Add(wxString::Format("%s '%s' has the ID %ld, outside 1 to %u; it now has the ID %u.", kind,
                                          name, problem->second.id, maxId, id));
        else if (!hasId)
            warnings.Add(wxString::Format("%s '%s' has no valid ID; it now has the ID %u.", kind, name, id));
        else
            warnings.Add(wxString::Format("%s '%s' has the ID %ld, which an earlier %s has too; it now has the ID %u.",
                                          kind, name, fileId, kind.Lower(), id));
    }
    if (dropped)
        warnings.Add(wxString::Format("%zu %s beyond the limit of %d were not loaded.", dropped, kinds,
                                      pool->GetMaxCount()));
}

oxOrvaneGroup* CreateGroup(bxSelectionContainer* grid)
{
    return new oxOrvaneGroup(wxString(), grid);
}

oxOrvaneUser* CreateUser(bxSelectionContainer* grid)
{
    return new oxOrvaneUser(grid);
}


// XML cannot carry most control characters, not even as character
// references, and a file holding one does not parse again. A name that came
// from a device or from pasted text may hold one; it is dropped from the
// file rather than making the whole configuration unreadable.
bool IsXmlCharacter(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

wxString XmlText(const wxString& text)
{
    wxString::const_iterator it = text.begin();
    while (it != text.end() && IsXmlCharacter(*it))
        ++it;
    if (it == text.end())
        return text;
    wxString kept;
    for (wxUniChar c : text)
        if (IsXmlCharacter(c))
            kept += c;
    return kept;
}

void KeepToXmlCharacters(wxXmlNode* node)
{
    for (; node; node = node->GetNext())
    {
        for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
            attribute->SetValue(XmlText(attribute->GetValue()));
        if (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE)
            node->SetContent(XmlText(node->GetContent()));
        KeepToXmlCharacters(node->GetChildren());
    }
}

std::uint32_t ReadTimeStamp(wxXmlNode* element)
{
    // Written signed; older files may hold the unsigned form.
    long long value = 0;
    if (!element->GetAttribute("LatestModification", "0").ToLongLong(&value))
        return 0;
    return static_cast<std::uint32_t>(value);
}
}

wxString oxSettingsFilePath(const wxString& path)
{
    if (path.EndsWith(oxSETTINGS_EXTENSION))
        return path;
    return path + oxSETTINGS_EXTENSION;
}

wxString oxSettingsFileName(const wxString& path)
{
    return wxFileName(path).GetName();
}

void oxLoadGroupsElement(wxXmlNode* element, bxPool* pool, bxSelectionContainer* grid, wxArrayString& warnings)
{
    if (element && pool)
        LoadObjectList<oxOrvaneGroup>(element, "Orvane_Group", pool, oxMAX_GROUP_ID, "Group", "groups",
                                      &CreateGroup, grid, warnings);
}

void oxLoadUsersElement(wxXmlNode* element, bxPool* pool, bxSelectionContainer* grid, wxArrayString& warnings)
{
    if (element && pool)
        LoadObjectList<oxOrvaneUser>(element, "Orvane_User", pool, oxMAX_USER_ID, "User", "users", &CreateUser,
                                     grid, warnings);
}

std::unique_ptr<wxXmlDocument> oxBuildSettingsDocument(const wxString& layout, const oxSettingsListIo& lists)
{
    auto document = std::make_unique<wxXmlDocument>();
    document->SetVersion("1.0");
    document->SetFileEncoding("UTF-8");
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, oxSETTINGS_ROOT);
    root->AddAttribute("version", "1.0");

    const int stamp = static_cast<int>(g_ConfigTimeStamp);
    std::printf("Saving Time Stamp: %d\n", stamp);
    AddElement(root, "TimeStamp")->AddAttribute("LatestModification", wxString::Format("%d", stamp));
    AddElement(root, "Perspective")->AddAttribute("Layout", layout);
    if (lists.saveGroups)
        lists.saveGroups(AddElement(root, "Groups"));
    else
        SavePool(root, "Groups", g_GroupPool);
    if (lists.saveUsers)
        lists.saveUsers(AddElement(root, "Users"));
    else
        SavePool(root, "Users", g_UserPool);
    SavePool(root, "AudioSettings", g_AudioSettingPool);
    SavePool(root, "SecuritySettings", g_SecuritySettingPool);
    SavePool(root, "ColorSettings", g_ColorSettingPool);
    SavePool(root, "UISettings", g_UISettingPool);
    if (g_GenericSetting)
        g_GenericSetting->SaveToXml(AddElement(root, "GenericSettings"));
    KeepToXmlCharacters(root);
    document->SetRoot(root);
    return document;
}

namespace
{
// Collects the document in memory. The toolkit's memory stream grows its
// buffer by exactly each small write, which makes saving 3000 users with
// their channels take minutes; a string grows geometrically.
class TextOutputStream : public wxOutputStream
{
public:
    explicit TextOutputStream(std::string& text) : m_Text(text) {}

private:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        m_Text.append(static_cast<const char*>(buffer), size);
        return size;
    }
    std::string& m_Text;
};
}

namespace
{
// A settings file reached through a symbolic link is written where the link
// points: renaming over the link itself would replace the link with a copy
// and leave the linked file at its old content.
wxString LinkTarget(const wxString& path)
{
    struct stat info;
    if (::lstat(path.utf8_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* resolved = ::realpath(path.utf8_str(), nullptr);
    if (!resolved)
        return path;
    const wxString result = wxString::FromUTF8(resolved);
    std::free(resolved);
    return result;
}
}

namespace
{
const char* ShapeProblem(oxSettingsShape shape)
{
    switch (shape)
    {
    case oxSettingsShape::FITS:
        return nullptr;
    case oxSettingsShape::TOO_DEEP:
        return "its elements are nested too deeply.";
    case oxSettingsShape::TOO_LONG:
        return "it holds a value or text far longer than any setting.";
    case oxSettingsShape::TOO_MANY_ATTRIBUTES:
        return "an element has far more attributes than any setting.";
    case oxSettingsShape::TOO_MANY_PIECES:
        return "it holds a text of far more lines than any setting.";
    case oxSettingsShape::TOO_MANY_NODES:
        return "it holds far more elements or values than any settings file.";
    case oxSettingsShape::DECLARATION:
        return "it has a document type declaration.";
    case oxSettingsShape::NULL_BYTE:
        return "it holds null bytes (it is not written in UTF-8).";
    }
    return "it is not XML.";
}

// What keeps a document from being read again, or empty.
wxString Unreadable(const wxXmlDocument& document, const std::string& text)
{
    const wxString tooLarge = "The configuration is larger than a settings file may be";
    for (wxXmlNode* list = document.GetRoot() ? document.GetRoot()->GetChildren() : nullptr; list;
         list = list->GetNext())
    {
        std::size_t count = 0;
        for (wxXmlNode* child = list->GetChildren(); child; child = child->GetNext())
            count += child->GetType() == wxXML_ELEMENT_NODE;
        if ((IsElement(list, "UISettings") || IsElement(list, "ColorSettings")) && count > oxSETTINGS_MAX_PRESETS)
            return wxString::Format("%s: it holds %zu %s presets; a settings file holds at most %zu.", tooLarge,
                                    count, IsElement(list, "UISettings") ? "user-interface" : "colour",
                                    oxSETTINGS_MAX_PRESETS);
    }
    if (text.size() > oxSETTINGS_MAX_FILE)
        return wxString::Format("%s: it would take %zu bytes; a settings file takes at most %zu.", tooLarge,
                                text.size(), oxSETTINGS_MAX_FILE);
    if (const char* reason = ShapeProblem(oxCheckSettingsShape(text.data(), text.size())))
        return tooLarge + ": " + reason;
    return wxString();
}
}

bool oxWriteSettingsDocument(const wxXmlDocument& document, const wxString& path, wxString& error)
{
    // The whole text first: a file the reader would refuse is not written.
    std::string text;
    {
        TextOutputStream stream(text);
        if (!document.Save(stream, 2))
        {
            error = wxString::Format("Cannot write '%s'.", path);
            return false;
        }
    }
    error = Unreadable(document, text);
    if (!error.empty())
        return false;
    const wxFileName target(LinkTarget(path));
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    if (!wxFileName::DirExists(folder))
    {
        error = wxString::Format("The folder '%s' does not exist.", folder);
        return false;
    }
    // The temporary file lives next to the target so the rename stays on
    // one file system and replaces the target in one step.
    std::string pattern = (folder + wxFileName::GetPathSeparator() + "." + target.GetFullName() + ".XXXXXX")
                              .utf8_string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
    {
        error = wxString::Format("Cannot create a file in '%s': %s.", folder, wxSysErrorMsgStr(errno));
        return false;
    }
    // The system's reason for the first step that failed.
    int failure = 0;
    {
        const char* data = text.data();
        size_t left = text.size();
        while (!failure && left > 0)
        {
            const ssize_t n = ::write(fd, data, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failure = n < 0 ? errno : ENOSPC;
            else
            {
                data += n;
                left -= static_cast<size_t>(n);
            }
        }
        if (!failure && ::fsync(fd) != 0)
            failure = errno;
    }
    if (::close(fd) != 0 && !failure)
        failure = errno;
    bool written = !failure;
    if (written)
    {
        // A new file from mkstemp is private to its owner; a settings file
        // gets the usual permissions, or keeps those of the file it replaces.
        struct stat info;
        if (::stat(target.GetFullPath().utf8_str(), &info) == 0)
            ::chmod(name.data(), info.st_mode & 07777);
        else
        {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(name.data(), 0666 & ~mask);
        }
        written = std::rename(name.data(), target.GetFullPath().utf8_str()) == 0;
        if (!written)
            failure = errno;
    }
    if (!written)
    {
        std::remove(name.data());
        error = wxString::Format("Cannot write '%s': %s.", target.GetFullPath(), wxSysErrorMsgStr(failure));
        return false;
    }
    return true;
}

namespace
{

std::unique_ptr<wxXmlDocument> CheckRoot(std::unique_ptr<wxXmlDocument> document, const wxString& what,
                                         wxString& error)
{
    if (document->GetRoot()->GetName() != oxSETTINGS_ROOT)
    {
        error = wxString::Format("The file '%s' is not an Orvane Control settings file.", what);
        return nullptr;
    }
    return document;
}
}

namespace
{
// A file's bytes in pages of their own, given back to the system as the
// parser has read them: the bytes and the tree built from them are not both
// held at their full size.
class FileBytes
{
public:
    explicit FileBytes(std::size_t size) : m_Size(size)
    {
        if (size == 0)
            return;
        void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        m_Data = static_cast<char*>(pages);
    }
    ~FileBytes()
    {
        if (m_Data)
            ::munmap(m_Data, m_Size);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    char* Data() const { return m_Data; }
    std::size_t Size() const { return m_Size; }
    // The whole pages before 'end' are not read again.
    void Release(std::size_t end)
    {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        end = end / page * page;
        if (m_Data && end > m_Released)
        {
            ::madvise(m_Data + m_Released, end - m_Released, MADV_DONTNEED);
            m_Released = end;
        }
    }

private:
    char* m_Data = nullptr;
    std::size_t m_Size;
    std::size_t m_Released = 0;
};

// Hands the bytes to the parser and gives back what it has read, a
// megabyte at a time.
class ReleasingInputStream : public wxInputStream
{
public:
    explicit ReleasingInputStream(FileBytes& bytes) : m_Bytes(bytes) {}

private:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        const std::size_t n = std::min(size, m_Bytes.Size() - m_At);
        if (n == 0)
        {
            m_lasterror = wxSTREAM_EOF;
            return 0;
        }
        std::memcpy(buffer, m_Bytes.Data() + m_At, n);
        m_At += n;
        if (m_At - m_Released >= (1u << 20))
        {
            m_Bytes.Release(m_At);
            m_Released = m_At;
        }
        return n;
    }

    FileBytes& m_Bytes;
    std::size_t m_At = 0;
    std::size_t m_Released = 0;
};

// What reading and taking a file takes beside its bytes: the parser's
// tree and the objects made from it, with room for the fixed costs of a
// load. Measured on the fullest configuration under address-space limits,
// the load needs some seven times its bytes; the worst files under the
// bounds build trees of about as much.
constexpr std::size_t LOAD_PER_BYTE = 7;
constexpr std::size_t LOAD_MARGIN = 48u << 20;

// Whether the address space has room for what the load will take: the
// parser and the toolkit's strings do not all survive memory running out
// on the way, so a load that would is not begun. Tried by mapping that
// much, without touching it, and giving it back at once.
bool RoomToLoad(std::size_t size)
{
    const std::size_t need = LOAD_PER_BYTE * size + LOAD_MARGIN;
    void* room = ::mmap(nullptr, need, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return false;
    ::munmap(room, need);
    return true;
}

std::unique_ptr<wxXmlDocument> Parse(const char* data, std::size_t size, wxInputStream& stream, const wxString& what,
                                     wxString& error)
{
    if (size > oxSETTINGS_MAX_FILE)
    {
        error = wxString::Format("The file '%s' is not a settings file: it is %zu bytes long, far longer than any "
                                 "settings file.",
                                 what, size);
        return nullptr;
    }
    if (const char* reason = ShapeProblem(oxCheckSettingsShape(data, size)))
    {
        error = wxString::Format("The file '%s' is not a settings file: %s", what, reason);
        return nullptr;
    }
    if (!RoomToLoad(size))
    {
        error = oxSettingsNoMemoryText(what);
        return nullptr;
    }
    auto document = std::make_unique<wxXmlDocument>();
    {
        // The parser's own log lines would pop up beside our message.
        wxLogNull quiet;
        if (size == 0 || !document->Load(stream, "UTF-8") || !document->GetRoot())
        {
            error = wxString::Format("The file '%s' is not a readable settings file.", what);
            return nullptr;
        }
    }
    return CheckRoot(std::move(document), what, error);
}
}

wxString oxSettingsNoMemoryText(const wxString& what)
{
    return wxString::Format("The file '%s' cannot be read: there is not enough memory.", what);
}

std::unique_ptr<wxXmlDocument> oxReadSettingsDocument(const wxString& path, wxString& error)
{
    if (!wxFileName::FileExists(path))
    {
        error = wxString::Format("The file '%s' does not exist.", path);
        return nullptr;
    }
    // The whole file is checked before the parser sees any of it, and a
    // file larger than any settings file is not read at all. Memory that
    // runs out while the file is read refuses the file.
    try
    {
        wxLogNull quiet;
        wxFFile file(path, "rb");
        const wxFileOffset length = file.IsOpened() ? file.Length() : -1;
        if (length > static_cast<wxFileOffset>(oxSETTINGS_MAX_FILE))
        {
            error = wxString::Format("The file '%s' is not a settings file: it is %lld bytes long, far longer "
                                     "than any settings file.",
                                     path, static_cast<long long>(length));
            return nullptr;
        }
        if (length < 0)
        {
            error = wxString::Format("The file '%s' cannot be read.", path);
            return nullptr;
        }
        FileBytes bytes(static_cast<std::size_t>(length));
        if (length > 0 && file.Read(bytes.Data(), bytes.Size()) != bytes.Size())
        {
            error = wxString::Format("The file '%s' cannot be read.", path);
            return nullptr;
        }
        file.Close();
        ReleasingInputStream stream(bytes);
        return Parse(bytes.Data(), bytes.Size(), stream, path, error);
    }
    catch (const std::bad_alloc&)
    {
        error = oxSettingsNoMemoryText(path);
        return nullptr;
    }
}

std::unique_ptr<wxXmlDocument> oxParseSettingsDocument(const void* data, std::size_t size, const wxString& what,
                                                       wxString& error)
{
    try
    {
        wxMemoryInputStream stream(data, size);
        return Parse(static_cast<const char*>(data), size, stream, what, error);
    }
    catch (const std::bad_alloc&)
    {
        error = oxSettingsNoMemoryText(what);
        return nullptr;
    }
}

wxString oxLoadWarningsText(const wxArrayString& warnings)
{
    const std::size_t shown = 20;
    if (warnings.size() <= shown + 1)
        return wxJoin(warnings, '\n', 0);
    wxArrayString first;
    for (std::size_t i = 0; i < shown; ++i)
        first.Add(warnings[i]);
    first.Add(wxString::Format("... and %zu more.", warnings.size() - shown));
    return wxJoin(first, '\n', 0);
}

void oxCreateStandardSettings()
{
    struct Standard
    {
        bxPool* pool;
        void (*create)(bxObjectWithPropertiesPool&);
    };
    const Standard standards[] = {{g_SecuritySettingPool, &oxOrvaneSecuritySetting::CreateStandardSettings},
                                  {g_AudioSettingPool, &oxOrvaneAudioSetting::CreateStandardSettings},
                                  {g_ColorSettingPool, &oxOrvaneColorSetting::CreateStandardSettings}};
    for (const Standard& standard : standards)
    {
        if (!standard.pool || standard.pool->GetCount() != 0)
            continue;
        bxObjectWithPropertiesPool created;
        try
        {
            standard.create(created);
            wxArrayString unused;
            AddLoaded(standard.pool, created, "presets", unused);
        }
        catch (...)
        {
            // Memory ran out: what was made and not yet taken by the pool
            // goes with it.
            for (bxObjectWithProperties* object : created)
                delete object;
            throw;
        }
    }
    if (!g_GenericSetting)
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
}

namespace
{
void ApplyDocument(wxXmlNode* root, bxSelectionContainer* groupGrid, bxSelectionContainer* userGrid,
                   const std::function<void(const wxString&)>& onLayout, const oxSettingsListIo& lists,
                   oxSettingsLoadResult& result);
}

oxSettingsLoadResult oxApplySettingsDocument(const wxXmlDocument& document, bxSelectionContainer* groupGrid,
                                             bxSelectionContainer* userGrid,
                                             const std::function<void(const wxString&)>& onLayout,
                                             const oxSettingsListIo& lists)
{
    oxSettingsLoadResult result;
    wxXmlNode* root = document.GetRoot();
    if (!root)
        return result;

    // The configuration in memory is set aside, not deleted, until the file
    // is taken whole: memory that runs out on the way gives it back as it
    // was. Its objects leave the pools (deselected, the pools' watchers
    // told) and stay alive meanwhile.
    struct SetAside
    {
        bxPool* pool;
        bxObjectWithPropertiesPool objects;
    };
    std::vector<SetAside> aside;
    // Every object set aside, to be deleted once the file is taken: its room
    // is made now, so that deleting them needs no memory.
    std::vector<bxObjectWithProperties*> gone;
    try
    {
        for (bxPool* pool : {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool,
                             g_ColorSettingPool, g_UISettingPool})
        {
            aside.push_back({pool, *pool->GetList()});
            gone.reserve(gone.size() + aside.back().objects.size());
            gone.insert(gone.end(), aside.back().objects.begin(), aside.back().objects.end());
        }
    }
    catch (const std::bad_alloc&)
    {
        result.refused = true;
        return result;
    }
    oxOrvaneGenericSetting* const asideGeneric = g_GenericSetting;
    try
    {
        for (SetAside& kept : aside)
            kept.pool->Clear(true, false, true);
        g_GenericSetting = nullptr;
        ApplyDocument(root, groupGrid, userGrid, onLayout, lists, result);
    }
    catch (const std::bad_alloc&)
    {
        // What was taken of the file goes; what was set aside comes back.
        for (SetAside& kept : aside)
            kept.pool->Clear(true, true, true);
        delete g_GenericSetting;
        g_GenericSetting = asideGeneric;
        for (SetAside& kept : aside)
        {
            kept.pool->BeginUpdate();
            for (bxObjectWithProperties* object : kept.objects)
                kept.pool->Add(object, true, true);
            kept.pool->EndUpdate();
        }
        result = oxSettingsLoadResult();
        result.refused = true;
        return result;
    }
    // Objects held twice in a pool are deleted once.
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (bxObjectWithProperties* object : gone)
        delete object;
    delete asideGeneric;
    if (g_UndoController)
        g_UndoController->Clear();
    g_ConfigTimeStamp = result.timeStamp;
    std::printf("Loaded TimeStamp: %d\n", static_cast<int>(result.timeStamp));
    return result;
}

namespace
{
void ApplyDocument(wxXmlNode* root, bxSelectionContainer* groupGrid, bxSelectionContainer* userGrid,
                   const std::function<void(const wxString&)>& onLayout, const oxSettingsListIo& lists,
                   oxSettingsLoadResult& result)
{
    // Presets first: a user's preset choices are read against the presets
    // that exist at that moment.
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = child->GetName();
        if (name == "AudioSettings")
            LoadPresetList(child, "AudioSetting", g_AudioSettingPool, &oxOrvaneAudioSetting::LoadListXml,
                           "audio settings", result.warnings);
        else if (name == "SecuritySettings")
            LoadPresetList(child, "Orvane_Security_Setting", g_SecuritySettingPool,
                           &oxOrvaneSecuritySetting::LoadListXml, "security settings", result.warnings);
        else if (name == "ColorSettings")
            LoadPresetList(child, "ColorSetting", g_ColorSettingPool, &oxOrvaneColorSetting::LoadListXml,
                           "colour settings", result.warnings);
        else if (name == "UISettings")
            LoadPresetList(child, "UISetting", g_UISettingPool, &oxOrvaneUISetting::LoadListXml,
                           "user-interface settings", result.warnings);
        else if (name == "GenericSettings")
        {
            oxOrvaneGenericSetting* previous = g_GenericSetting;
            if (oxOrvaneGenericSetting::LoadXml(child))
                delete previous;
        }
    }
    // Standard presets for the kinds the file has none of, before the users
    // whose choices refer to them.
    oxCreateStandardSettings();
    // Groups before users, so the users' group choices are complete too.
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
        if (IsElement(child, "Groups"))
        {
            if (lists.loadGroups)
                lists.loadGroups(child, result.warnings);
            else
                oxLoadGroupsElement(child, g_GroupPool, groupGrid, result.warnings);
        }
    // The window layout is handed over once every object is taken: a file
    // refused on the way leaves the window as it was too.
    std::vector<wxString> layouts;
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
    {
        if (IsElement(child, "Users"))
        {
            if (lists.loadUsers)
                lists.loadUsers(child, result.warnings);
            else
                oxLoadUsersElement(child, g_UserPool, userGrid, result.warnings);
        }
        else if (IsElement(child, "TimeStamp"))
            result.timeStamp = ReadTimeStamp(child);
        else if (IsElement(child, "Perspective") && onLayout)
            layouts.push_back(child->GetAttribute("Layout", wxString()));
    }
    for (const wxString& layout : layouts)
        onLayout(layout);
}
}
