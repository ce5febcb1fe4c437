/*
 * Shows channel tables for a changing set of owner objects (groups or users). The base list keeps
 * the owners, watches pools for owners that disappear, and sizes columns to the widest cell text.
 * The row list shows one row per channel number. It merges the owners' channels through per-number
 * tallies, so adding, removing or changing one owner updates only the rows it touches, and it
 * falls back to a full recount when the tallies no longer fit. The panel holds a list and its tool
 * bar in a horizontally scrolled area and passes menu events to the list. Module-level hooks can
 * replace popup choice, object creation, volume entry and observer adoption.
 */
#include "common/settingspanel/channelpanel.h"

#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/object/prompt.h"

#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

namespace
{
// When set, this replaces the toolkit's popup menu choice; when empty, ChoosePopup asks the
// operator through the toolkit.
oxPopupChooser s_PopupChooser;
// Makes the new group or user for CreateTarget; while it is empty, no target can be created.
oxNewObjectMaker s_NewObjectMaker;
// While empty, oxAskVolume returns false without touching db.
oxVolumeAsker s_VolumeAsker;
// When set, this gives a new object its observers; when empty, AdoptLikeSiblings does.
oxNewObjectAdopter s_NewObjectAdopter;

int ChoosePopup(wxWindow* owner, wxMenu& menu)
{
    if (s_PopupChooser)
        return s_PopupChooser(owner, menu);
    return owner->GetPopupMenuSelectionFromUser(menu);
}

// Without an adopter: the observers that the objects of the pool already
// share, so a new object is heard by the same views as its siblings.
void AdoptLikeSiblings(bxObjectWithProperties* object, bxPool* pool)
{
    if (!pool)
        return;
    for (bxObjectWithProperties* sibling : *pool->GetList())
    {
        // The object is already in the pool when this runs, so it is skipped rather than counted
        // as its own sibling.
        if (sibling == object)
            continue;
        // A grid observes only the objects it shows; the new object is not
        // shown yet.
        for (wxEvtHandler* handler : sibling->GetEventHandlers())
            if (!dynamic_cast<bxSelectionContainer*>(handler))
                object->AddEventHandler(handler);
        return;
    }
}
} // namespace

// Each setter replaces its hook; an empty function brings back the default behaviour.
void oxSetPopupChooser(oxPopupChooser chooser)
{
    s_PopupChooser = std::move(chooser);
}

void oxSetNewObjectMaker(oxNewObjectMaker maker)
{
    s_NewObjectMaker = std::move(maker);
}

void oxSetVolumeAsker(oxVolumeAsker asker)
{
    s_VolumeAsker = std::move(asker);
}

bool oxAskVolume(wxWindow* parent, int start, const wxPoint& where, int& db)
{
    return s_VolumeAsker && s_VolumeAsker(parent, start, where, db);
}

void oxSetNewObjectAdopter(oxNewObjectAdopter adopter)
{
    s_NewObjectAdopter = std::move(adopter);
}

// ---------------------------------------------------------------------------
// oxBaseChannelList

oxBaseChannelList::oxBaseChannelList(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                     const wxSize& size, long style)
    : bxBaseList(parent, id, position, size, style)
{
    // The operator may widen or narrow a column by dragging its border.
    Bind(wxEVT_LIST_COL_END_DRAG, &oxBaseChannelList::OnColumnEndDrag, this);
    // Resets the column-fitting measures whenever the toolkit empties the table.
    Bind(wxEVT_LIST_DELETE_ALL_ITEMS, &oxBaseChannelList::OnAllRowsDeleted, this);
    // Lets the table drop owners that leave the pool it belongs to.
    Bind(bxEVT_POOL_CHANGED, &oxBaseChannelList::OnPoolChanged, this);
}

oxBaseChannelList::~oxBaseChannelList()
{
    // The toolkit's list deletes its rows after this table's members are
    // gone.
    Unbind(wxEVT_LIST_DELETE_ALL_ITEMS, &oxBaseChannelList::OnAllRowsDeleted, this);
    // A pool whose liveness token has expired is already deleted, so the table unsubscribes only
    // from pools that still exist.
    for (const Watched& watched : m_Watched)
        if (!watched.alive.expired())
            watched.pool->RemoveEventHandler(this);
}

bool oxBaseChannelList::TryAfter(wxEvent& event)
{
    // Notifications of the objects and pools the table observes end here:
    // passed up the window tree they would reach windows that observe the
    // same objects themselves and handle them a second time.
    if (dynamic_cast<bxObjectWithReference*>(event.GetEventObject()))
        return false;
    return bxBaseList::TryAfter(event);
}

// A null pool is ignored. The liveness token is kept so the destructor can tell whether the pool
// outlived the table.
void oxBaseChannelList::WatchPool(bxPool* pool)
{
    if (!pool)
        return;
    pool->AddEventHandler(this);
    m_Watched.push_back({pool, pool->GetLiveness()});
}

// Pairs each owner with its liveness token, so the caller can later tell which owners were deleted
// in the meantime.
std::vector<oxBaseChannelList::OwnerRef> oxBaseChannelList::SnapshotOwners() const
{
    std::vector<OwnerRef> owners;
    owners.reserve(m_ObjectPool.size());
    for (bxObjectWithProperties* owner : m_ObjectPool)
        owners.push_back({owner, owner->GetLiveness()});
    return owners;
}

// Null and duplicate owners are ignored. OwnerAdded lets a derived table update incrementally,
// while the base simply rechecks everything.
void oxBaseChannelList::AddObject(bxObjectWithProperties* object)
{
    if (!object || std::find(m_ObjectPool.begin(), m_ObjectPool.end(), object) != m_ObjectPool.end())
        return;
    m_ObjectPool.push_back(object);
    OwnerAdded(object);
}

void oxBaseChannelList::OwnerAdded(bxObjectWithProperties*)
{
    CheckChannels();
}

// An owner the table does not hold is ignored.
void oxBaseChannelList::RemoveObject(bxObjectWithProperties* object)
{
    auto it = std::find(m_ObjectPool.begin(), m_ObjectPool.end(), object);
    if (it == m_ObjectPool.end())
        return;
    m_ObjectPool.erase(it);
    OwnerRemoved(object);
}

void oxBaseChannelList::OwnerRemoved(bxObjectWithProperties*)
{
    CheckChannels();
}

// Goes straight to a full CheckChannels rather than through OwnerRemoved for each owner.
void oxBaseChannelList::ClearObjects()
{
    m_ObjectPool.clear();
    CheckChannels();
}

// These base hooks do nothing; derived tables handle tools, menus and channel checks.
void oxBaseChannelList::OnTool(wxCommandEvent&)
{
}

void oxBaseChannelList::CheckChannels()
{
}

void oxBaseChannelList::OnMenu(wxCommandEvent&)
{
}

// Appends the target entries for the given kinds, read from the global group and user pools, and
// returns the same menu so calls can be chained.
wxMenu* oxBaseChannelList::BuildTargetMenu(wxMenu* menu, int kinds)
{
    for (const oxMenuEntry& entry : oxTargetMenuEntries(kinds, g_GroupPool, g_UserPool))
    {
        if (entry.IsSeparator())
            menu->AppendSeparator();
        else
            menu->Append(entry.id, entry.text);
    }
    return menu;
}

// Gives the first selected row, or -1 when none is selected.
long oxBaseChannelList::GetSelectedRow() const
{
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// An out-of-range row is ignored; other rows keep their selection.
void oxBaseChannelList::SelectRow(long row)
{
    if (row >= 0 && row < GetItemCount())
        SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// The row comes from scanning each row's rectangle. The bottom edge counts as inside, so a point
// on the line between two rows takes the upper one. If no row matches, row stays -1.
void oxBaseChannelList::FindCell(const wxPoint& point, long& row, int& column) const
{
    row = -1;
    column = -1;
    for (long r = 0; r < GetItemCount(); ++r)
    {
        wxRect rect;
        if (!GetItemRect(r, rect))
            continue;
        if (point.y >= rect.GetTop() && point.y <= rect.GetTop() + rect.GetHeight())
        {
            row = r;
            break;
        }
    }
    std::vector<int> widths;
    for (int c = 0; c < GetColumnCount(); ++c)
        widths.push_back(GetColumnWidth(c));
    // The horizontal scroll position is added so that x is measured from the first column rather
    // than from the visible edge.
    column = oxColumnAt(widths, point.x + GetScrollPos(wxHORIZONTAL));
}

// wxID_NONE means the menu was dismissed. An id that is not an item of this menu is dropped, and a
// chosen one goes straight to OnMenu, not up the event chain.
void oxBaseChannelList::RunPopup(wxMenu& menu)
{
    int id = ChoosePopup(this, menu);
    if (id == wxID_NONE || !menu.FindItem(id))
        return;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    OnMenu(event);
}

// Positions are 1-based: position 1 is list element 0. A null pool, or a position below 1 or above
// the count, gives nullptr.
bxObjectWithProperties* oxBaseChannelList::PoolObject(const bxPool* pool, int position)
{
    if (!pool || position < 1 || static_cast<size_t>(position) > pool->GetCount())
        return nullptr;
    return (*pool->GetList())[static_cast<size_t>(position - 1)];
}

int oxBaseChannelList::PoolCount(const bxPool* pool)
{
    return pool ? static_cast<int>(pool->GetCount()) : 0;
}

// Clear gives value -1 and leaves isUser alone. A group gives its ID. A user gives its ID and sets
// isUser. An invalid choice, a missing object or a failed creation returns false.
bool oxBaseChannelList::ResolveTargetChoice(const oxTargetChoice& choice, bool display, int& value, bool& isUser)
{
    bxObjectWithProperties* target = nullptr;
    switch (choice.kind)
    {
    case oxTargetChoice::Clear:
        value = -1;
        return true;
    case oxTargetChoice::Group:
    case oxTargetChoice::User:
        target = PoolObject(choice.kind == oxTargetChoice::User ? g_UserPool : g_GroupPool, choice.position);
        break;
    case oxTargetChoice::NewGroup:
    case oxTargetChoice::NewUser:
        // A cancelled wizard or a full pool changes nothing anywhere.
        target = CreateTarget(choice.kind == oxTargetChoice::NewUser);
        break;
    case oxTargetChoice::Invalid:
        break;
    }
    // The user cast is tried first, so an object that is both kinds counts as a user.
    if (auto* user = dynamic_cast<oxOrvaneUser*>(target))
    {
        isUser = true;
        value = static_cast<int>(user->GetID());
    }
    else if (auto* group = dynamic_cast<oxOrvaneGroup*>(target))
        value = static_cast<int>(group->GetID());
    else
        return false;
    // In display numbering, users come after groups: user ID 5 shows as 261.
    if (display && isUser)
        value += 256;
    return true;
}

// Returns nullptr, changing nothing, when the pool is missing, the maker is unset or declines, or
// the pool refuses the object.
bxObjectWithProperties* oxBaseChannelList::CreateTarget(bool user)
{
    bxPool* pool = user ? g_UserPool : g_GroupPool;
    if (!pool)
        return nullptr;
    bxObjectWithProperties* object = s_NewObjectMaker ? s_NewObjectMaker(this, user) : nullptr;
    if (!object)
        return nullptr;
    // An object the maker already tied to a grid keeps that grid; otherwise it gets this table's
    // property grid.
    if (!object->GetSelectionContainer())
        object->SetSelectionContainer(m_PropertyGrid);
    // The pool did not take the object, so it is deleted here to avoid leaking it.
    if (!pool->Add(object, true, false))
    {
        delete object;
        return nullptr;
    }
    if (s_NewObjectAdopter)
        s_NewObjectAdopter(object, user);
    else
        AdoptLikeSiblings(object, pool);
    // A new object is a configuration edit like any other.
    g_ConfigTimeStamp = MakeConfigTimeStamp();
    // Sent after adoption so the observers just attached hear of the new object.
    object->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
    return object;
}

// Unlike RemoveObject, this drops the owner without rechecking, so the caller can drop several
// owners and then recheck once.
void oxBaseChannelList::ForgetOwner(bxObjectWithProperties* object)
{
    auto it = std::find(m_ObjectPool.begin(), m_ObjectPool.end(), object);
    if (it != m_ObjectPool.end())
        m_ObjectPool.erase(it);
}

// Only removal, clear and end-of-update notices from this table's own owner pool are acted on.
void oxBaseChannelList::OnPoolChanged(wxCommandEvent& event)
{
    bxPool* pool = GetOwnerPool();
    if (!pool || event.GetEventObject() != static_cast<wxObject*>(pool))
        return;
    const int code = event.GetInt();
    if (code != bxPOOL_OBJECT_REMOVED && code != bxPOOL_CLEARED && code != bxPOOL_END_UPDATE)
        return;
    // Owners that left the pool leave the table; they may be deleted
    // already, so only their addresses are compared.
    const bxObjectWithPropertiesPool& content = *pool->GetList();
    bxObjectWithPropertiesPool gone;
    for (bxObjectWithProperties* owner : m_ObjectPool)
    {
        const bool removed = code == bxPOOL_OBJECT_REMOVED
                                 ? static_cast<void*>(owner) == event.GetClientData()
                                 : std::find(content.begin(), content.end(), owner) == content.end();
        // An owner named by the removal notice that is still in the pool's list stays.
        if (removed && std::find(content.begin(), content.end(), owner) == content.end())
            gone.push_back(owner);
    }
    // Owners are forgotten in a second loop because ForgetOwner erases from m_ObjectPool, which
    // the first loop walks.
    for (bxObjectWithProperties* owner : gone)
        ForgetOwner(owner);
    if (!gone.empty())
        CheckChannels();
}

namespace
{
// How the toolkit's report list lays out a cell: its text within the
// column's width less 8 pixels of margins, after the picture and 5 pixels.
constexpr int CELL_MARGINS = 8;
// The gap between the picture and the text of a cell.
constexpr int PICTURE_MARGIN = 5;
// A fitted column grows to at most this many average characters (or its
// base width); a longer text is cut and the operator can widen the column.
constexpr int FIT_MOST_CHARACTERS = 40;
// Distinct texts measured before the measures are forgotten and taken
// again: names come and go, and a table must not hold every one for ever.
constexpr size_t MEASURED_TEXTS = 4096;
} // namespace

// Skip lets the toolkit apply the drag. The column is then marked so FitColumns never resizes it
// again.
void oxBaseChannelList::OnColumnEndDrag(wxListEvent& event)
{
    event.Skip();
    const int column = event.GetColumn();
    if (column >= 0 && static_cast<size_t>(column) < m_Fitted.size())
        m_Fitted[static_cast<size_t>(column)].byOperator = true;
    // The toolkit sets the new width after this event.
    CallAfter([this] { ColumnsResized(); });
}

bool oxBaseChannelList::IsColumnSizedByOperator(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < m_Fitted.size() &&
           m_Fitted[static_cast<size_t>(column)].byOperator;
}

// For example, a requested width of 60 with a title 70 pixels wide gives a base of 86. A negative
// column is inserted but not recorded, so it is never fitted.
void oxBaseChannelList::InsertFittedColumn(int column, const wxString& title, int align, int width)
{
    // A title wider than its column in this font widens the column (with
    // room for the heading's margins) rather than being cut.
    const int base = std::max(width, GetTextExtent(title).GetWidth() + 16);
    InsertColumn(column, title, align, base);
    if (column < 0)
        return;
    // Columns skipped in between keep base 0, and fitting leaves those alone.
    if (m_Fitted.size() <= static_cast<size_t>(column))
        m_Fitted.resize(static_cast<size_t>(column) + 1);
    m_Fitted[static_cast<size_t>(column)].base = base;
}

// Caches each text's width. Empty text gives 0 without being measured, and the whole cache is
// dropped once it holds MEASURED_TEXTS entries.
int oxBaseChannelList::TextWidth(const wxString& text)
{
    if (text.empty())
        return 0;
    auto found = m_TextWidths.find(text);
    if (found != m_TextWidths.end())
        return found->second;
    if (m_TextWidths.size() >= MEASURED_TEXTS)
        m_TextWidths.clear();
    // The rows are drawn in the row window's font.
    const int width = GetRowWindow()->GetTextExtent(text).GetWidth();
    m_TextWidths.emplace(text, width);
    return width;
}

// Records the width a cell needs and keeps the column's widest value current. For example, text 50
// pixels wide with a 16-pixel picture needs 50 + 8 + 16 + 5 = 79. Only columns with a base width
// are tracked, and the picture width is read from image 0 of the small image list.
void oxBaseChannelList::NoteCell(long row, int column, const wxString& text, bool picture)
{
    if (row < 0 || column < 0 || static_cast<size_t>(column) >= m_Fitted.size())
        return;
    FittedColumn& fitted = m_Fitted[static_cast<size_t>(column)];
    if (fitted.base <= 0)
        return;
    int need = TextWidth(text) + CELL_MARGINS;
    if (picture)
    {
        int width = 0, height = 0;
        if (wxImageList* images = GetImageList(wxIMAGE_LIST_SMALL))
            images->GetSize(0, width, height);
        need += width + PICTURE_MARGIN;
    }
    if (fitted.cells.size() <= static_cast<size_t>(row))
        fitted.cells.resize(static_cast<size_t>(row) + 1, 0);
    int& cell = fitted.cells[static_cast<size_t>(row)];
    // When a cell grows to the widest, the widest is raised at once. When the cell that was widest
    // shrinks, the true maximum is unknown, so the column is marked stale for FitColumns to
    // recompute.
    if (need >= fitted.widest)
        fitted.widest = need;
    else if (cell == fitted.widest)
        fitted.stale = true;
    cell = need;
}

// Resizes every fitted column the operator has not sized, then reports the resize once if any
// width changed.
void oxBaseChannelList::FitColumns()
{
    const int most = FIT_MOST_CHARACTERS * GetRowWindow()->GetCharWidth();
    bool resized = false;
    for (size_t c = 0; c < m_Fitted.size() && static_cast<int>(c) < GetColumnCount(); ++c)
    {
        FittedColumn& fitted = m_Fitted[c];
        if (fitted.base <= 0)
            continue;
        if (fitted.stale)
        {
            // Stale maxima are recomputed even for operator-sized columns, so the widest value
            // stays true if the table later fits that column again.
            fitted.widest = fitted.cells.empty() ? 0 : *std::max_element(fitted.cells.begin(), fitted.cells.end());
            fitted.stale = false;
        }
        if (fitted.byOperator)
            continue;
        // The width never falls below base and never grows past the larger of base and the
        // character limit. With base 60, a limit of 280 and widest 350, the width is 280; with
        // widest 40, it is 60.
        const int width = std::max(fitted.base, std::min(fitted.widest, std::max(fitted.base, most)));
        if (width != GetColumnWidth(static_cast<int>(c)))
        {
            SetColumnWidth(static_cast<int>(c), width);
            resized = true;
        }
    }
    if (resized)
        ColumnsResized();
}

// Row measures go, but base widths and operator sizing stay. Skip lets other handlers see the
// event.
void oxBaseChannelList::OnAllRowsDeleted(wxListEvent& event)
{
    event.Skip();
    for (FittedColumn& fitted : m_Fitted)
    {
        fitted.cells.clear();
        fitted.widest = 0;
        fitted.stale = false;
    }
}

// After invalidating the best size and relaying out the scrolled parent, any m_ColumnsResized
// callback is told.
void oxBaseChannelList::ColumnsResized()
{
    // The scrolled area that holds the table scrolls over the columns'
    // new width.
    InvalidateBestSize();
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(GetParent()))
    {
        scrolled->Layout();
        scrolled->FitInside();
    }
    if (m_ColumnsResized)
        m_ColumnsResized();
}

// ---------------------------------------------------------------------------
// oxChannelRowList

oxChannelRowList::oxChannelRowList(wxWindow* parent, wxWindowID id, oxChannelKind kind)
    : oxBaseChannelList(parent, id), m_Kind(kind)
{
    // A double click arrives in the row window, in its coordinates.
    GetRowWindow()->Bind(wxEVT_LEFT_DCLICK, &oxChannelRowList::OnLeftDoubleClick, this);
    // The context menu is bound on the list itself, and its position arrives in screen
    // coordinates.
    Bind(wxEVT_CONTEXT_MENU, &oxChannelRowList::OnContextMenu, this);
}

oxChannelRowList::~oxChannelRowList()
{
    // The tool bar goes with the table.
    if (m_ToolBar && m_ToolBar->GetParent() != this)
        m_ToolBar->Reparent(this);
    // The row copies are deleted here. SetImageList leaves ownership of the image list with the
    // table, so that is deleted here too.
    oxDeleteChannels(m_ChannelPool);
    delete m_ImageList;
}

// m_ChannelPool holds copies of what each row shows, so unchanged rows are not redrawn.
void oxChannelRowList::BuildColumns(const std::vector<oxColumnLayout>& columns)
{
    m_ImageList = oxCreateChannelRowImages();
    for (size_t i = 0; i < columns.size(); ++i)
        InsertFittedColumn(static_cast<int>(i), wxGetTranslation(columns[i].title), columns[i].align,
                           columns[i].width);
    SetImageList(m_ImageList, wxIMAGE_LIST_SMALL);
    oxCreateChannels(m_ChannelPool, 1, 0);
    SetToolTip(wxGetTranslation("Use right mouseclick to modify the settings of a channel"));
    SetBackgroundColour(oxTableBackground);
    SetForegroundColour(oxTableBackground);
}

// The tool bar belongs to the enclosing channel panel; without one there is no tool bar. A spacer
// whose afterTool is -1 goes before the first tool, and one whose afterTool is i goes after tool
// i.
void oxChannelRowList::BuildToolBar(const std::vector<oxChannelTool>& tools,
                                    const std::vector<oxToolSpacer>& spacers)
{
    oxBaseChannelPanel* panel = oxFindChannelPanel(GetParent());
    if (!panel)
        return;
    m_ToolBar = panel->CreateToolBar(-1);
    m_ToolBar->SetToolBitmapSize(wxSize(16, 16));
    auto addSpacers = [&](int after) {
        for (const oxToolSpacer& spacer : spacers)
            if (spacer.afterTool == after)
                m_ToolBar->AddControl(new wxStaticText(m_ToolBar, wxID_ANY, wxString(), wxDefaultPosition,
                                                       wxSize(spacer.width, -1), 0, "staticText"));
    };
    addSpacers(-1);
    for (size_t i = 0; i < tools.size(); ++i)
    {
        m_ToolBar->AddTool(tools[i].id, wxString(), oxToolBitmap(tools[i].picture),
                           wxGetTranslation(tools[i].tooltip));
        addSpacers(static_cast<int>(i));
    }
    m_ToolBar->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_ToolBar->Realize();
}

// Returns the owner's first channel with that number, found by a linear walk, or nullptr.
oxOrvaneChannel* oxChannelRowList::GetOwnerChannel(bxObjectWithProperties* owner, int number) const
{
    oxChannelPool* channels = GetOwnerChannels(owner);
    if (!channels)
        return nullptr;
    for (oxOrvaneChannel* channel : *channels)
        if (channel->ChannelNr == number)
            return channel;
    return nullptr;
}

// Channel numbers are 1-based, while the channel pool is indexed from 0.
oxOrvaneChannel* oxChannelRowList::GetRowChannel(int number) const
{
    return oxGetChannel(m_ChannelPool, number - 1);
}

// Rebuilds from nothing. With no owners the rows are deleted. With no rows yet, the rows are built
// from the first owner's channels alone and no tallies are made, so the next owner change rechecks
// again. Otherwise every owner is tallied and every row is shown.
void oxChannelRowList::CheckChannels()
{
    m_MergeKnown = false;
    m_Tallies.clear();
    m_FirstOwner.clear();
    m_Counted.clear();
    if (m_ObjectPool.empty())
    {
        DeleteAllItems();
        return;
    }
    if (GetItemCount() == 0)
    {
        oxChannelPool* channels = GetOwnerChannels(m_ObjectPool.front());
        if (!channels)
            return;
        size_t i = 0;
        // m_FitHeld keeps FillChannelRow from fitting after each insert; the columns are fitted
        // once after all rows are in.
        ++m_FitHeld;
        for (oxOrvaneChannel* channel : *channels)
        {
            if (oxOrvaneChannel* copy = oxGetChannel(m_ChannelPool, static_cast<int>(i++)))
                oxCopyRowValues(*copy, *channel);
            InsertChannelRow(channel);
        }
        --m_FitHeld;
        FitColumns();
        return;
    }
    // Every owner's channel list is walked once: with thousands of owners
    // selected, looking each row's channel up in each owner again would
    // stall the view.
    const int count = std::min(static_cast<int>(m_ChannelPool.GetCount()), GetItemCount());
    m_Tallies.resize(static_cast<size_t>(count));
    m_FirstOwner.assign(static_cast<size_t>(count), nullptr);
    m_MergeKnown = true;
    for (bxObjectWithProperties* owner : m_ObjectPool)
        CountOwner(owner);
    std::vector<int> numbers;
    for (int number = 1; number <= count; ++number)
        numbers.push_back(number);
    ShowTalliedRows(std::move(numbers));
}

// Resets this owner's counted entries and adds one merge key per channel number to that number's
// tally. Numbers outside 1..count are skipped. The owner becomes a row's first owner if no earlier
// owner claimed it. Returns the numbers whose tally changed.
std::vector<int> oxChannelRowList::CountOwner(bxObjectWithProperties* owner)
{
    std::vector<int> changed;
    oxChannelPool* channels = GetOwnerChannels(owner);
    if (!channels)
        return changed;
    const int count = static_cast<int>(m_Tallies.size());
    std::vector<Counted>& counted = m_Counted[owner];
    counted.assign(static_cast<size_t>(count), Counted());
    for (oxOrvaneChannel* channel : *channels)
    {
        // Only an owner's first channel of a number counts.
        const int number = channel->ChannelNr;
        if (number < 1 || number > count || counted[static_cast<size_t>(number - 1)].counted)
            continue;
        Counted& entry = counted[static_cast<size_t>(number - 1)];
        entry.key = oxMergeKeyOf(*channel);
        entry.counted = true;
        m_Tallies[static_cast<size_t>(number - 1)].Add(entry.key);
        if (!m_FirstOwner[static_cast<size_t>(number - 1)])
            m_FirstOwner[static_cast<size_t>(number - 1)] = owner;
        changed.push_back(number);
    }
    return changed;
}

// Takes the owner's keys out of the tallies. Where it was a row's first owner, the next owner in
// m_ObjectPool order that counted the number takes over, or none does. Returns the numbers
// touched.
std::vector<int> oxChannelRowList::UncountOwner(bxObjectWithProperties* owner)
{
    std::vector<int> changed;
    auto it = m_Counted.find(owner);
    if (it == m_Counted.end())
        return changed;
    for (size_t i = 0; i < it->second.size() && i < m_Tallies.size(); ++i)
        if (it->second[i].counted)
        {
            m_Tallies[i].Remove(it->second[i].key);
            changed.push_back(static_cast<int>(i) + 1);
        }
    m_Counted.erase(it);
    // Where it led a row, the next owner counted with that number leads.
    for (int number : changed)
    {
        bxObjectWithProperties*& first = m_FirstOwner[static_cast<size_t>(number - 1)];
        if (first != owner)
            continue;
        first = nullptr;
        for (bxObjectWithProperties* other : m_ObjectPool)
        {
            auto counted = m_Counted.find(other);
            if (counted != m_Counted.end() && counted->second.size() >= static_cast<size_t>(number) &&
                counted->second[static_cast<size_t>(number - 1)].counted)
            {
                first = other;
                break;
            }
        }
    }
    return changed;
}

// Fails for a number outside the tallies or one no owner holds. The values come from the first
// owner's channel, or else from any owner that has the number, and the tally then marks the fields
// the owners disagree on as mixed.
bool oxChannelRowList::TalliedRow(int number, oxOrvaneChannel& merged) const
{
    if (number < 1 || number > static_cast<int>(m_Tallies.size()) ||
        m_Tallies[static_cast<size_t>(number - 1)].Count() == 0)
        return false;
    // The fields the owners agree on are the first owner's (as a merge in
    // owner order gives them); the others are mixed.
    const oxOrvaneChannel* channel = nullptr;
    if (bxObjectWithProperties* first = m_FirstOwner[static_cast<size_t>(number - 1)])
        channel = GetOwnerChannel(first, number);
    for (size_t i = 0; !channel && i < m_ObjectPool.size(); ++i)
        channel = GetOwnerChannel(m_ObjectPool[i], number);
    if (!channel)
        return false;
    oxCopyRowValues(merged, *channel);
    m_Tallies[static_cast<size_t>(number - 1)].MarkMixed(merged, m_Kind);
    return true;
}

// Rows are shown in ascending order with fitting held, so the columns are fitted once at the end.
void oxChannelRowList::ShowTalliedRows(std::vector<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    oxOrvaneChannel merged;
    ++m_FitHeld;
    for (int number : numbers)
        if (TalliedRow(number, merged))
            ShowMergedRow(number, merged, false);
    --m_FitHeld;
    FitColumns();
}

// When the tallies are missing or the row count changed, they no longer match the rows, so a full
// recount replaces the incremental update.
void oxChannelRowList::OwnerAdded(bxObjectWithProperties* object)
{
    const int count = std::min(static_cast<int>(m_ChannelPool.GetCount()), GetItemCount());
    if (!m_MergeKnown || count != static_cast<int>(m_Tallies.size()))
    {
        CheckChannels();
        return;
    }
    ShowTalliedRows(CountOwner(object));
}

// Removing the last owner also takes the full path, which deletes the rows.
void oxChannelRowList::OwnerRemoved(bxObjectWithProperties* object)
{
    const int count = std::min(static_cast<int>(m_ChannelPool.GetCount()), GetItemCount());
    if (m_ObjectPool.empty() || !m_MergeKnown || count != static_cast<int>(m_Tallies.size()))
    {
        CheckChannels();
        return;
    }
    ShowTalliedRows(UncountOwner(object));
}

// The row is redrawn and its copy updated only when the shown values would change, or when force
// is set.
void oxChannelRowList::ShowMergedRow(int number, const oxOrvaneChannel& merged, bool force)
{
    oxOrvaneChannel* copy = GetRowChannel(number);
    if (!copy || number - 1 >= GetItemCount())
        return;
    oxOrvaneChannel row;
    oxCopyRowValues(row, merged);
    if (m_Kind == oxChannelKind::User)
    {
        // Mic states are not merged; the user list recolours the rows.
        row.m_MicState = 0;
        row.m_BlockFlag = 0;
    }
    if (force || oxChannelRowDiffers(*copy, row, m_Kind))
    {
        FillChannelRow(number - 1, &row);
        oxCopyRowValues(*copy, row);
    }
}

// A full merge in owner order, without tallies: the first owner's values, then each other owner
// merged in. Returns false when no owner has the number.
bool oxChannelRowList::MergeNumber(int number, oxOrvaneChannel& merged) const
{
    bool first = true;
    for (bxObjectWithProperties* owner : m_ObjectPool)
    {
        oxOrvaneChannel* channel = GetOwnerChannel(owner, number);
        if (!channel)
            continue;
        if (first)
        {
            oxCopyRowValues(merged, *channel);
            first = false;
        }
        else
            oxMergeChannel(merged, *channel, m_Kind);
    }
    if (m_Kind == oxChannelKind::User)
    {
        // Mic states are not merged; the user list recolours the rows.
        merged.m_MicState = 0;
        merged.m_BlockFlag = 0;
    }
    return !first;
}

// Merges the row in full. When tallies exist, that number's tally and first owner are also rebuilt
// from what the owners hold now. Owners with no counted entries are skipped.
void oxChannelRowList::RemergeRow(int number, bool force)
{
    oxOrvaneChannel* copy = GetRowChannel(number);
    if (!copy || number - 1 >= GetItemCount())
        return;
    oxOrvaneChannel merged;
    if (!MergeNumber(number, merged))
        return;
    if (m_MergeKnown && number <= static_cast<int>(m_Tallies.size()))
    {
        // The owners are counted again for this number with what they hold
        // now.
        oxChannelTally& tally = m_Tallies[static_cast<size_t>(number - 1)];
        tally.Clear();
        bxObjectWithProperties*& first = m_FirstOwner[static_cast<size_t>(number - 1)];
        first = nullptr;
        for (bxObjectWithProperties* owner : m_ObjectPool)
        {
            auto it = m_Counted.find(owner);
            if (it == m_Counted.end() || static_cast<int>(it->second.size()) < number)
                continue;
            Counted& entry = it->second[static_cast<size_t>(number - 1)];
            const oxOrvaneChannel* channel = GetOwnerChannel(owner, number);
            // An owner that has lost this number is marked uncounted, so later incremental updates
            // stay consistent.
            entry.counted = channel != nullptr;
            if (!channel)
                continue;
            entry.key = oxMergeKeyOf(*channel);
            tally.Add(entry.key);
            if (!first)
                first = owner;
        }
    }
    ShowMergedRow(number, merged, force);
}

// Swaps only the keys that changed. If owner A's channel 3 changes, just row 3's tally is updated
// and redrawn. A number the owner gained or lost forces a full recount.
void oxChannelRowList::OwnerChannelsChanged(bxObjectWithProperties* owner)
{
    const int count = std::min(static_cast<int>(m_ChannelPool.GetCount()), GetItemCount());
    auto it = m_Counted.find(owner);
    if (!m_MergeKnown || count != static_cast<int>(m_Tallies.size()) || it == m_Counted.end())
    {
        // No tallies yet (a single owner's rows) or the owner was never
        // counted: one merge over the owners builds them.
        CheckChannels();
        return;
    }
    oxChannelPool* channels = GetOwnerChannels(owner);
    if (!channels)
        return;
    std::vector<Counted>& counted = it->second;
    std::vector<bool> seen(counted.size(), false);
    std::vector<int> changed;
    for (oxOrvaneChannel* channel : *channels)
    {
        // Only an owner's first channel of a number counts.
        const int number = channel->ChannelNr;
        if (number < 1 || number > count || seen[static_cast<size_t>(number - 1)])
            continue;
        seen[static_cast<size_t>(number - 1)] = true;
        Counted& entry = counted[static_cast<size_t>(number - 1)];
        const oxMergeKey key = oxMergeKeyOf(*channel);
        if (entry.counted && key == entry.key)
            continue;
        if (!entry.counted)
        {
            // A number the owner lacked: which owner leads the row may
            // change, which only a count over every owner tells.
            CheckChannels();
            return;
        }
        oxChannelTally& tally = m_Tallies[static_cast<size_t>(number - 1)];
        tally.Remove(entry.key);
        tally.Add(key);
        entry.key = key;
        changed.push_back(number);
    }
    // A number counted before but not seen now means the owner lost that channel.
    for (size_t i = 0; i < counted.size(); ++i)
        if (counted[i].counted && !seen[i])
        {
            // A number the owner no longer has: as above.
            CheckChannels();
            return;
        }
    ShowTalliedRows(std::move(changed));
}

// Redraws the rows even when their values look unchanged. Without tallies, each row is merged in
// full.
void oxChannelRowList::RefillRows(const std::vector<int>& numbers)
{
    for (int number : numbers)
    {
        if (!m_MergeKnown)
        {
            RemergeRow(number, true);
            continue;
        }
        oxOrvaneChannel merged;
        if (TalliedRow(number, merged))
            ShowMergedRow(number, merged, true);
    }
}

// Rows are appended. Item data 1 marks a channel row; a double click ignores rows whose data is 0.
void oxChannelRowList::InsertChannelRow(oxOrvaneChannel* channel)
{
    wxListItem item;
    item.SetId(GetItemCount());
    item.SetText(wxString());
    item.SetImage(oxRP_BLANK);
    item.SetTextColour(oxPlainRowColour);
    long row = InsertItem(item);
    SetItemData(row, 1);
    ColourRow(row, *channel);
    FillChannelRow(row, channel);
}

void oxChannelRowList::ColourRow(long row, const oxOrvaneChannel&)
{
    // Here every row gets the plain colour, whatever the channel.
    SetItemTextColour(row, oxPlainRowColour);
}

// RowCells gives one cell per column. A picture index of 0 or more means the cell shows an image,
// which NoteCell adds to the needed width. Columns are fitted at once unless fitting is held.
void oxChannelRowList::FillChannelRow(long row, oxOrvaneChannel* channel)
{
    if (!channel || row < 0 || row >= GetItemCount())
        return;
    std::vector<oxCell> cells = RowCells(*channel);
    for (size_t c = 0; c < cells.size(); ++c)
    {
        SetItem(row, static_cast<int>(c), cells[c].text, cells[c].picture);
        NoteCell(row, static_cast<int>(c), cells[c].text, cells[c].picture >= 0);
    }
    SetItemData(row, 1);
    if (m_FitHeld == 0)
        FitColumns();
}

// Skip lets the toolkit handle the click too. Without owners there is nothing to edit, so the
// operator gets a message. A hit on a row but outside any column only selects the row.
void oxChannelRowList::OnLeftDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    if (m_ObjectPool.empty())
    {
        bxMessageBox(NoOwnerMessage(true), "Orvane Control Message", wxOK | wxICON_INFORMATION);
        return;
    }
    DeselectAll();
    long row;
    int column;
    FindCell(RowWindowToClient(event.GetPosition()), row, column);
    if (row < 0 || GetItemData(row) == 0)
        return;
    SelectRow(row);
    if (column < 0)
        return;
    DoubleClickCell(row, column);
}

void oxChannelRowList::OnContextMenu(wxContextMenuEvent& event)
{
    // A menu event already handled for the same click is dropped.
    if (IsRepeatedContextMenu(event))
        return;
    if (m_ObjectPool.empty())
    {
        bxMessageBox(NoOwnerMessage(false), "Orvane Control Message", wxOK | wxICON_INFORMATION);
        return;
    }
    // A keyboard-invoked context menu arrives with wxDefaultPosition, so the mouse position is
    // used instead.
    wxPoint screen = event.GetPosition();
    if (screen == wxDefaultPosition)
        screen = wxGetMousePosition();
    DeselectAll();
    long row;
    int column;
    FindCell(ScreenToClient(screen), row, column);
    if (row >= 0)
        SelectRow(row);
    if (column < 0)
        return;
    // When no row was hit, GetSelectedRow gives -1, and the cell handler gets that row.
    ContextMenuCell(GetSelectedRow(), column, screen);
}

// ---------------------------------------------------------------------------
// oxBaseChannelPanel

oxBaseChannelPanel::oxBaseChannelPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
{
    // Scrolls horizontally only, so a wide table can scroll past the panel's edge.
    m_Scrolled = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL, "panel");
    Bind(wxEVT_MENU, &oxBaseChannelPanel::OnMenu, this);
}

// A panel has one tool bar, a child of the scrolled area. Later calls return the same tool bar and
// ignore id.
wxToolBar* oxBaseChannelPanel::CreateToolBar(wxWindowID id)
{
    if (!m_ToolBar)
        m_ToolBar = new wxToolBar(m_Scrolled, id, wxDefaultPosition, wxDefaultSize,
                                  wxTB_HORIZONTAL | wxBORDER_NONE, wxGetTranslation("Channel Toolbar"));
    return m_ToolBar;
}

// The tool bar sits above the list inside the scrolled area. Scroll rate (1, 0) scrolls one pixel
// at a time horizontally and never vertically.
void oxBaseChannelPanel::SetList(oxBaseChannelList* list, wxToolBar* toolBar)
{
    m_List = list;
    auto* inner = new wxBoxSizer(wxVERTICAL);
    if (toolBar)
        inner->Add(toolBar, 0, wxEXPAND, 0);
    if (list)
        inner->Add(list, 1, wxEXPAND, 0);
    m_Scrolled->SetSizer(inner);
    m_Scrolled->SetScrollRate(1, 0);
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(m_Scrolled, 1, wxEXPAND);
    SetSizer(outer);
    Layout();
}

// Menu events that reach the panel, such as tool bar clicks, go to the list's OnTool.
void oxBaseChannelPanel::OnMenu(wxCommandEvent& event)
{
    if (m_List)
        m_List->OnTool(event);
}

// Finds the panel from either the panel itself or its scrolled area, where the lists are placed.
// Any other window gives nullptr.
oxBaseChannelPanel* oxFindChannelPanel(wxWindow* parent)
{
    if (auto* panel = dynamic_cast<oxBaseChannelPanel*>(parent))
        return panel;
    if (parent)
    {
        auto* panel = dynamic_cast<oxBaseChannelPanel*>(parent->GetParent());
        if (panel && panel->GetScrolledArea() == parent)
            return panel;
    }
    return nullptr;
}
