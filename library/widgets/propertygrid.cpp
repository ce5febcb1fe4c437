#include "library/widgets/propertygrid.h"

#include "library/object/prompt.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <wx/intl.h>
#include <wx/propgrid/props.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kTimerId = 6000;
constexpr int kTimerPeriodMs = 100;
}

wxIMPLEMENT_DYNAMIC_CLASS(bxPropertyGrid, wxPropertyGrid);

// clang-format off
wxBEGIN_EVENT_TABLE(bxPropertyGrid, wxPropertyGrid)
    EVT_PG_CHANGED(wxID_ANY, bxPropertyGrid::OnPropertyGridChanged)
    EVT_PG_ITEM_EXPANDED(wxID_ANY, bxPropertyGrid::OnItemExpanded)
    EVT_PG_ITEM_COLLAPSED(wxID_ANY, bxPropertyGrid::OnItemCollapsed)
    wx__DECLARE_EVT1(bxEVT_OBJECT_DESTROYED, wxID_ANY, wxCommandEventHandler(bxPropertyGrid::OnObjectDestroyed))
    wx__DECLARE_EVT1(bxEVT_PROPERTY_CHANGED, wxID_ANY, wxCommandEventHandler(bxPropertyGrid::OnObjectPropertyChanged))
    EVT_TIMER(kTimerId, bxPropertyGrid::OnTimer)
wxEND_EVENT_TABLE()
// clang-format on

bxPropertyGrid::bxPropertyGrid() : m_Timer(this, kTimerId)
{
    InitMembers();
}

bxPropertyGrid::bxPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxPropertyGrid(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name),
      m_Timer(this, kTimerId)
{
    InitMembers();
    wxPGCell unspecified;
    unspecified.SetText("<..>");
    SetUnspecifiedValueAppearance(unspecified);
    SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    // The caller's style bits do not stay: the grid always looks the same.
    SetWindowStyle(wxPG_NO_INTERNAL_BORDER);
    m_Timer.Start(kTimerPeriodMs);
}

bxPropertyGrid::~bxPropertyGrid()
{
    m_Timer.Stop();
    // Shown objects outlive the grid; they must not call back into it.
    for (bxObject* object : m_Objects)
        static_cast<bxObjectWithProperties*>(object)->RemoveEventHandler(this);
    m_Objects.clear();
}

void bxPropertyGrid::InitMembers()
{
    m_UndoController = nullptr;
    m_RebuildRequested = true;
    m_Busy = false;
    m_SavedState.clear();
}

bxObjectWithProperties* bxPropertyGrid::ObjectAt(size_t index) const
{
    return static_cast<bxObjectWithProperties*>(m_Objects[index]);
}

void bxPropertyGrid::AddObject(bxObjectWithProperties* object)
{
    if (!object || std::find(m_Objects.begin(), m_Objects.end(), object) != m_Objects.end())
        return;
    object->AddEventHandler(this);
    m_Objects.push_back(object);
    m_RebuildRequested = true;
}

bool bxPropertyGrid::RemoveObject(bxObjectWithProperties* object, bool unregister)
{
    if (!object)
        return false;
    if (unregister)
        object->RemoveEventHandler(this);
    return ForgetObject(object);
}

bool bxPropertyGrid::ForgetObject(const bxObject* object)
{
    auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
    if (it == m_Objects.end())
        return false;
    m_Objects.erase(it);
    m_RebuildRequested = true;
    return true;
}

void bxPropertyGrid::BeginRebuild()
{
    ++m_RebuildCount;
    Hide();
    m_SavedState = SaveEditableState(wxPropertyGrid::ScrollPosState);
    Clear();
}

void bxPropertyGrid::EndRebuild()
{
    RestoreEditableState(m_SavedState, wxPropertyGrid::AllStates);
    Show();
    if (m_Rebuilt)
        m_Rebuilt();
}

int bxPropertyGrid::GetLabelFitWidth() const
{
    int widest = 0;
    const wxPropertyGridPageState* state = GetState();
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_PROPERTIES); !it.AtEnd(); ++it)
        widest = std::max(widest, state->GetColumnFullWidth(const_cast<wxPGProperty*>(*it), 0));
    return widest > 0 ? widest + GetMarginWidth() : 0;
}

void bxPropertyGrid::AddRowFor(bxProperty* property, wxPGProperty*& row)
{
    row = property->AddPropertyToPropertyGrid(this);
    if (!row)
        return;
    if (property->HasFlag(bxPROPERTY_DISABLED))
        EnableProperty(row, false);
    if (property->HasFlag(bxPROPERTY_HIDDEN))
        HideProperty(row, true, wxPG_RECURSE);
    if (property->HasFlag(bxPROPERTY_PASSWORD))
        row->SetAttribute(wxPG_STRING_PASSWORD, true);
}

void bxPropertyGrid::ShowObject(bxObjectWithProperties* object)
{
    BeginRebuild();
    if (object)
    {
        for (bxProperty* property : *object->GetProperties())
        {
            wxPGProperty* row = nullptr;
            AddRowFor(property, row);
        }
    }
    EndRebuild();
}

void bxPropertyGrid::ShowObjects()
{
    BeginRebuild();
    if (m_Objects.empty())
    {
        Show();
        return;
    }
    // Copy the list: property code may call back into the grid.
    const bxPropertyList properties = *ObjectAt(0)->GetProperties();
    for (bxProperty* property : properties)
    {
        wxPGProperty* row = nullptr;
        AddRowFor(property, row);
        if (!row)
            continue;
        const wxString name = property->GetName();
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            bxProperty* theirs = ObjectAt(i)->FindProperty(name);
            if (theirs)
            {
                theirs->MergeIntoGridProperty(row);
                continue;
            }
            // A row that not every object has is not shown; a category
            // stays in place (hidden) so that rows after it keep their parent.
            if (row->IsCategory())
                HideProperty(row, true, wxPG_RECURSE);
            else
                DeleteProperty(row);
            break;
        }
    }
    EndRebuild();
}

void bxPropertyGrid::RefreshValues()
{
    // One pass over the objects per row works out what the row ends up
    // showing, and the row is then set and repainted once. With every user
    // of a show selected, setting and repainting the row for each changed
    // object would cost thousands of synchronous repaints per row.
    std::vector<bxProperty*> candidates;
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_PROPERTIES | wxPG_ITERATE_HIDDEN); !it.AtEnd();
         ++it)
    {
        wxPGProperty* row = *it;
        if (row->IsCategory())
            continue;
        const wxString name = row->GetName();
        bool differ = false;
        bxProperty* reference = nullptr;
        int referenceFlags = 0;
        // Changed objects with a new value, in list order, up to the first
        // object that disagrees with the first one: from there on the row
        // shows "<..>", whichever of them changed.
        candidates.clear();
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            bxObjectWithProperties* object = ObjectAt(i);
            bxProperty* property = object->FindProperty(name);
            if (i == 0)
            {
                reference = property;
                if (reference)
                    referenceFlags = reference->GetFlags();
            }
            else if (!differ && property && reference &&
                     (reference->Compare(property) != 0 || property->GetFlags() != referenceFlags))
            {
                differ = true;
            }
            if (!object->IsChanged() || !property)
                continue;
            if (!differ && property->IsModified())
                candidates.push_back(property);
            property->SetModified(false);
        }

        // The last of them with a value is the one the row takes; an
        // object without a value as a variant leaves the row alone.
        bxProperty* source = nullptr;
        wxVariant value;
        for (auto candidate = candidates.rbegin(); candidate != candidates.rend() && !source; ++candidate)
        {
            value = (*candidate)->GetValueAsVariant();
            if (!value.IsNull())
                source = *candidate;
        }

        bool touched = false;
        if (source)
        {
            if (!differ)
                row->SetValue(value, nullptr, 0);
            EnableProperty(row, !source->HasFlag(bxPROPERTY_DISABLED));
            const bool hidden = source->HasFlag(bxPROPERTY_HIDDEN);
            if (row->HasFlag(wxPG_PROP_HIDDEN) != hidden)
                HideProperty(row, hidden, wxPG_RECURSE);
            touched = true;
        }
        if (differ && !row->IsValueUnspecified())
        {
            row->SetValue(wxVariant(), nullptr, 0);
            touched = true;
        }
        if (touched)
            RefreshProperty(row);
    }
    for (size_t i = 0; i < m_Objects.size(); ++i)
        ObjectAt(i)->SetChanged(nullptr, false);
}

void bxPropertyGrid::RunTimerTick()
{
    if (m_Busy)
        return;
    if (m_RebuildRequested)
    {
        m_RebuildRequested = false;
        if (m_Objects.size() == 1)
            ShowObject(ObjectAt(0));
        else
            ShowObjects();
        return;
    }
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        bxObjectWithProperties* object = ObjectAt(i);
        if (object->IsChanged() && object->GetChangedBy() != static_cast<void*>(this))
        {
            RefreshValues();
            return;
        }
    }
}

void bxPropertyGrid::OnTimer(wxTimerEvent&)
{
    RunTimerTick();
}

void bxPropertyGrid::OnPropertyGridChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    if (m_Objects.empty() || !row)
        return;
    const wxString name = row->GetName();

    // A change that needs confirmation is asked about once, before any
    // object is touched, so that Cancel leaves every object and the undo
    // history as they were.
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        bxProperty* property = ObjectAt(i)->FindProperty(name);
        if (!property || !property->HasFlag(bxPROPERTY_CONFIRM_CHANGE))
            continue;
        // The question runs a nested event loop: no rebuild meanwhile.
        m_Busy = true;
        const int answer = bxGetPrompt().ShowMessage(property->GetChangeConfirmation(row), _("Warning"),
                                                     wxOK | wxCANCEL | wxICON_WARNING);
        m_Busy = false;
        if (answer != wxOK)
        {
            // The row still holds the rejected value. The toolkit is inside
            // its change handling of that row, so the rows are rebuilt from
            // the stored values at the next tick, not here.
            m_RebuildRequested = true;
            return;
        }
        break;
    }
    if (m_Objects.empty())
    {
        m_RebuildRequested = true;
        return;
    }

    // The objects as they stand now; an object that a change handler
    // deselects while the edit runs is passed over.
    const bxObjectList objects = m_Objects;
    bxUndoController* stepController = nullptr;
    if (bxUndoController* first = ObjectAt(0)->GetUndoController())
    {
        stepController = m_UndoController ? m_UndoController : first;
        stepController->BeginUndoStep();
    }

    int editIndex = 0;
    bxProperty* previous = nullptr;
    for (bxObject* entry : objects)
    {
        if (std::find(m_Objects.begin(), m_Objects.end(), entry) == m_Objects.end())
            continue;
        auto* object = static_cast<bxObjectWithProperties*>(entry);
        bxProperty* property = object->FindProperty(name);
        if (!property)
            continue;
        m_Busy = true;
        if (bxUndoController* controller = object->GetUndoController())
            controller->AddUndoValue(property, property->CopyValue());
        property->SetEditIndex(editIndex);
        if (property->SetValueFromGridProperty(row, previous))
            SetPropertyValueString(row, property->GetValueAsString());
        object->NotifyAsync(
            bxNotification(bxEVT_PROPERTY_CHANGED, static_cast<void*>(this), property->GetId(), wxString()));
        if (property->HasFlag(bxPROPERTY_NOTIFY_OWNER))
            object->OnPropertyChanged(property->GetName());
        m_Busy = false;
        ++editIndex;
        previous = property;
    }
}

void bxPropertyGrid::SetExpandedState(wxPropertyGridEvent& event, bool expanded)
{
    wxPGProperty* row = event.GetProperty();
    if (m_Objects.empty() || !row)
        return;
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (bxProperty* property = ObjectAt(i)->FindProperty(row->GetName()))
            property->SetExpanded(expanded);
}

void bxPropertyGrid::OnItemExpanded(wxPropertyGridEvent& event)
{
    SetExpandedState(event, true);
}

void bxPropertyGrid::OnItemCollapsed(wxPropertyGridEvent& event)
{
    SetExpandedState(event, false);
}

void bxPropertyGrid::OnObjectPropertyChanged(wxCommandEvent& event)
{
    if (event.GetClientData() == static_cast<void*>(this))
        return;
    if (event.GetString().empty())
        m_RebuildRequested = true;
}

void bxPropertyGrid::OnObjectDestroyed(wxCommandEvent& event)
{
    // The sender is inside its destructor: only its address is used, and
    // there is no observer registration left to undo.
    const wxObject* sender = event.GetEventObject();
    for (const bxObject* object : m_Objects)
    {
        if (static_cast<const wxObject*>(object) == sender)
        {
            ForgetObject(object);
            return;
        }
    }
}
