/*
 * Builds the settings dialog: a list book of five pages, each an oxConfigurationPropertyPanel that
 * edits working copies of one kind of setting through oxPresetWorkingCopies. A page given a pool
 * shows a list of its copies beside a property grid, and the selected copy is the one the grid
 * shows; the generic page has no pool and shows only the grid over one edited copy.
 * Property-changed events from the grid rename the copy's row and enable Save, while Save and
 * Revert empty the list and rebuild it from the copies. Before closing, or when the page changes,
 * the dialog asks once and then saves or reverts every page.
 */
#include "common/configurationproperties.h"
#include "library/widgets/toplevelplacement.h"

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneinterface.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "library/dataview/baselist.h"
#include "library/object/pool.h"
#include "library/object/prompt.h"
#include "library/widgets/propertygrid.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>

#include <algorithm>
#include <vector>

namespace
{
// Used for the page letters, the list rows and the panels' background and foreground.
const wxColour GREY(150, 150, 150);

// A 32 x 32 page picture: a dark tile with an accent frame and the page's
// initial, drawn here so no image file is needed.
wxBitmap PagePicture(const wxString& letter)
{
    wxBitmap bitmap(32, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(MakeDarkColour()));
    dc.Clear();
    dc.SetPen(wxPen(MakeAccentColour(), 3));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Inset by 2 px on each side, the 28 px frame drawn with the 3 px pen stays inside the 32 px
    // tile.
    dc.DrawRoundedRectangle(2, 2, 28, 28, 5);
    dc.SetTextForeground(GREY);
    dc.SetFont(wxFontInfo(12).Bold());
    const wxSize extent = dc.GetTextExtent(letter);
    // Centres the letter: a letter measuring 8 x 16 is drawn at (12, 8).
    dc.DrawText(letter, (32 - extent.x) / 2, (32 - extent.y) / 2);
    // In wxWidgets the bitmap must leave the memory DC before it is used elsewhere, such as in an
    // image list.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Lines and margins take the same dark colour as the cells, so the grid shows as one dark surface
// with white text and an accent-coloured selection.
void ApplyDarkGrid(wxPropertyGrid* grid)
{
    const wxColour dark = MakeDarkColour();
    grid->SetCaptionBackgroundColour(dark);
    grid->SetCellBackgroundColour(dark);
    grid->SetEmptySpaceColour(dark);
    grid->SetLineColour(dark);
    grid->SetMarginColour(dark);
    grid->SetSelectionBackgroundColour(MakeAccentColour());
    grid->SetCellTextColour(wxColour(255, 255, 255));
}
}

// clang-format off
wxBEGIN_EVENT_TABLE(oxConfigurationPropertyPanel, wxPanel)
    EVT_BUTTON(oxConfigurationPropertyPanel::ID_ADD, oxConfigurationPropertyPanel::OnAdd)
    EVT_BUTTON(oxConfigurationPropertyPanel::ID_REMOVE, oxConfigurationPropertyPanel::OnRemove)
    EVT_BUTTON(oxConfigurationPropertyPanel::ID_SAVE, oxConfigurationPropertyPanel::OnSave)
    EVT_BUTTON(oxConfigurationPropertyPanel::ID_ADD_PROPERTY, oxConfigurationPropertyPanel::OnAddProperty)
    wx__DECLARE_EVT1(bxEVT_PROPERTY_CHANGED, wxID_ANY, wxCommandEventHandler(oxConfigurationPropertyPanel::OnObjectModified))
    wx__DECLARE_EVT1(bxEVT_OBJECT_SELECTED, wxID_ANY, wxCommandEventHandler(oxConfigurationPropertyPanel::OnObservedEvent))
    wx__DECLARE_EVT1(bxEVT_OBJECT_DESELECTED, wxID_ANY, wxCommandEventHandler(oxConfigurationPropertyPanel::OnObservedEvent))
    wx__DECLARE_EVT1(bxEVT_OBJECT_CHANGED, wxID_ANY, wxCommandEventHandler(oxConfigurationPropertyPanel::OnObservedEvent))
    wx__DECLARE_EVT1(bxEVT_OBJECT_DESTROYED, wxID_ANY, wxCommandEventHandler(oxConfigurationPropertyPanel::OnObservedEvent))
wxEND_EVENT_TABLE()
// clang-format on

oxConfigurationPropertyPanel::oxConfigurationPropertyPanel(wxWindow* book, wxWindowID id, const wxString& title,
                                                           oxPresetKind kind,
                                                           bxObjectWithProperties* templateObject, bxPool* pool,
                                                           bool addRemove, bool addProperty)
    : wxPanel(book, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    (void)title; // names the page in the book, not on it
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);

    // With a pool, the page shows a list of copies in a splitter beside the grid; without one, it
    // shows only the grid over a single edited copy.
    if (pool)
    {
        auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D,
                                              "splitter");
        sizer->Add(splitter, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
        m_Grid = new bxPropertyGrid(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_SPLITTER_AUTO_CENTER,
                                    "wxPropertyGrid");
        m_List = new bxBaseListPropertyGrid(splitter, ID_LIST, wxDefaultPosition, wxDefaultSize,
                                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
        m_List->InsertColumn(0, _("Name"), wxLIST_FORMAT_LEFT, 130);
        SetDarkBackground(m_List);
        // The working copies must exist before FillFromPool, which reads them; they are given the
        // grid so they can show in it.
        m_Copies = std::make_unique<oxPresetWorkingCopies>(kind, pool, templateObject, m_Grid, this);
        FillFromPool();
        // The list's 130 px matches its single column. With a sash gravity of 0, all extra width
        // on resize goes to the grid.
        splitter->SplitVertically(m_List, m_Grid, 130);
        splitter->SetSashGravity(0.0);
        if (addRemove)
        {
            m_AddButton = new wxButton(this, ID_ADD, _("Add"));
            m_RemoveButton = new wxButton(this, ID_REMOVE, _("Remove"));
            buttons->Add(m_AddButton, 0, wxALL, 5);
            buttons->Add(m_RemoveButton, 0, wxALL, 5);
        }
        if (addProperty)
        {
            m_AddPropertyButton = new wxButton(this, ID_ADD_PROPERTY, _("Add Property"));
            buttons->Add(m_AddPropertyButton, 0, wxALL, 5);
        }
        // The first copy is shown in the grid as soon as the page opens.
        SelectFirstRow();
    }
    else
    {
        m_Grid = new bxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_SPLITTER_AUTO_CENTER,
                                    "wxPropertyGrid");
        sizer->Add(m_Grid, 1, wxEXPAND);
        m_Copies = std::make_unique<oxPresetWorkingCopies>(kind, nullptr, templateObject, m_Grid, this);
        // Selecting the single edited copy is what makes it show in the grid, because this page
        // has no list row to select.
        if (bxObjectWithProperties* edited = m_Copies->GetEditedCopy())
            edited->SetSelected(true, true);
    }
    ApplyDarkGrid(m_Grid);
    SetBackgroundColour(GREY);
    SetForegroundColour(GREY);

    buttons->AddStretchSpacer();
    m_SaveButton = new wxButton(this, ID_SAVE, _("Save"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    // The enabled state of this button is the panel's modified flag; IsModified reads it back.
    m_SaveButton->Disable();
    buttons->Add(m_SaveButton, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);
}

oxConfigurationPropertyPanel::~oxConfigurationPropertyPanel()
{
    // The qualified call uses the wxListCtrl version, not an override in the list class, to empty
    // the rows before the copies they point at are released.
    if (m_List)
        m_List->wxListCtrl::DeleteAllItems();
    // The copies leave the grid before it goes with the panel's children.
    m_Copies.reset();
}

bool oxConfigurationPropertyPanel::IsModified() const
{
    // Returns false while the Save button does not yet exist.
    return m_SaveButton && m_SaveButton->IsEnabled();
}

// Passing true marks the copies as modified. In either case the button follows
// m_Copies->IsModified(), so passing false disables Save only if the copies no longer count as
// modified.
void oxConfigurationPropertyPanel::SetModified(bool modified)
{
    if (modified)
        m_Copies->MarkModified();
    m_SaveButton->Enable(m_Copies->IsModified());
}

// Appends one row per copy, in copy order. SelectFirstRow relies on this order to pair row 0 with
// the front copy. Does nothing on a page without a list.
void oxConfigurationPropertyPanel::FillFromPool()
{
    if (!m_List)
        return;
    for (bxObjectWithProperties* copy : m_Copies->GetCopies())
        AddListItem(copy);
}

void oxConfigurationPropertyPanel::AddListItem(bxObjectWithProperties* object)
{
    // The row label is the copy's GenericName display string. A negative row means the append
    // failed, and the colour is then skipped.
    const long row = m_List->AppendObject(object, object->GetPropertyDisplayString("GenericName"));
    if (row >= 0)
        m_List->SetItemTextColour(row, GREY);
}

void oxConfigurationPropertyPanel::SelectFirstRow()
{
    // Selects both the front copy and row 0 so the grid and the list agree. Does nothing when
    // there are no copies.
    if (!m_List || m_Copies->GetCopies().empty())
        return;
    m_Copies->GetCopies().front()->SetSelected(true, true);
    m_List->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

bxObjectWithProperties* oxConfigurationPropertyPanel::SelectedCopy() const
{
    if (!m_List)
        return nullptr;
    // Searching from -1 finds the first selected row; the list allows only one.
    const long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return row < 0 ? nullptr : m_List->GetObject(row);
}

void oxConfigurationPropertyPanel::OnAdd(wxCommandEvent&)
{
    if (!m_List)
        return;
    // A null copy means nothing was added, so the list and the Save state are left as they were.
    bxObjectWithProperties* copy = m_Copies->Add();
    if (!copy)
        return;
    m_List->DeselectAll();
    // Only the new copy shows in the grid, as its row is the selected one.
    for (bxObjectWithProperties* other : m_Copies->GetCopies())
        if (other != copy)
            other->SetSelected(false, true);
    // The row states are cleared one by one as well as by DeselectAll, so that no old row stays
    // highlighted beside the new one.
    for (long row = 0; row < m_List->GetItemCount(); ++row)
        m_List->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    AddListItem(copy);
    copy->SetSelected(true, true);
    // The new row is the last one, because AddListItem appends it.
    m_List->SetItemState(m_List->GetItemCount() - 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    SetModified(true);
}

void oxConfigurationPropertyPanel::OnRemove(wxCommandEvent&)
{
    if (!m_List)
        return;
    const long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    bxObjectWithProperties* copy = row < 0 ? nullptr : m_List->GetObject(row);
    if (!copy)
        return;
    // The copy is deselected and its row deleted before m_Copies removes it, so neither the grid
    // nor the list is left holding it.
    copy->SetSelected(false, true);
    m_List->wxListCtrl::DeleteItem(row);
    m_Copies->Remove(copy);
    SetModified(true);
}

void oxConfigurationPropertyPanel::Save()
{
    // The rows are emptied before the copies are saved and then rebuilt from GetCopies, so the
    // list matches the copies as they stand after saving.
    if (m_List)
        m_List->wxListCtrl::DeleteAllItems();
    m_Copies->Save();
    FillFromPool();
    SelectFirstRow();
    SetModified(false);
}

void oxConfigurationPropertyPanel::Revert()
{
    if (m_List)
        m_List->wxListCtrl::DeleteAllItems();
    m_Copies->Revert();
    // A page with a list refills it and reselects the first copy. The gridless page reselects its
    // edited copy so the grid shows the reverted values.
    if (m_List)
    {
        FillFromPool();
        SelectFirstRow();
    }
    else if (bxObjectWithProperties* edited = m_Copies->GetEditedCopy())
    {
        edited->SetSelected(true, true);
    }
    SetModified(false);
}

void oxConfigurationPropertyPanel::OnSave(wxCommandEvent&)
{
    Save();
}

void oxConfigurationPropertyPanel::OnObjectModified(wxCommandEvent& event)
{
    auto* object = dynamic_cast<bxObjectWithProperties*>(event.GetEventObject());
    // Only the row of the object that changed gets a new label, which makes a renamed GenericName
    // appear in the list. Any change at all enables Save.
    if (m_List && object)
        for (long row = 0; row < m_List->GetItemCount(); ++row)
            if (m_List->GetObject(row) == object)
                m_List->SetItemText(row, object->GetPropertyDisplayString("GenericName"));
    SetModified(true);
}

void oxConfigurationPropertyPanel::OnObservedEvent(wxCommandEvent&)
{
    // Selection and other notices of the copies end here; the windows
    // above have nothing to do with working copies.
}

void oxConfigurationPropertyPanel::OnAddProperty(wxCommandEvent&)
{
    bxObjectWithProperties* copy = SelectedCopy();
    if (!copy)
        return;
    // Each tick pairs a property with its category and whether it is currently shown on the copy.
    std::vector<oxPropertyTick> ticks = oxListPropertyTicks(*copy);

    wxDialog dialog(this, wxID_ANY, _("Add Properties"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                    "dialog");
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    std::vector<wxCheckBox*> boxes;
    wxStaticBoxSizer* box = nullptr;
    bxProperty* category = nullptr;
    // Ids count up from ID_FIRST_CHECK, one per check box. The boxes vector keeps tick order,
    // which the copy-back loop after ShowModal relies on.
    int id = ID_FIRST_CHECK;
    // A new framed box is started whenever the category changes. Ticks A and B in category 1
    // followed by C in category 2 give two boxes; a category that comes up again after another
    // gets a second box.
    for (const oxPropertyTick& tick : ticks)
    {
        if (tick.category != category)
        {
            category = tick.category;
            box = new wxStaticBoxSizer(wxVERTICAL, &dialog, category->GetName());
            // The box is at least as wide as its label, with room for the
            // frame's corners, however narrow its check boxes are.
            wxStaticBox* frame = box->GetStaticBox();
            // For example, a label 100 px wide gives the box a minimum width of 124 px.
            box->SetMinSize(wxSize(frame->GetTextExtent(frame->GetLabel()).GetWidth() + 24, -1));
            row->Add(box, 0, wxEXPAND | wxALL, 5);
        }
        auto* check = new wxCheckBox(box->GetStaticBox(), id++, tick.property->GetLabel(), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "check");
        check->SetValue(tick.ticked);
        box->Add(check, 0, wxALL, 2);
        boxes.push_back(check);
    }
    outer->Add(row, 1, wxEXPAND);
    outer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    dialog.SetSizerAndFit(outer);
    dialog.Centre();
    // Cancel leaves both the ticks and the copy unchanged.
    if (dialog.ShowModal() != wxID_OK)
        return;
    for (size_t i = 0; i < ticks.size(); ++i)
        ticks[i].ticked = boxes[i]->GetValue();
    oxApplyPropertyTicks(ticks);
    // The grid is rebuilt so that properties added or removed by the ticks appear or disappear,
    // and the change counts as an edit.
    m_Grid->ShowObjects();
    SetModified(true);
}

// clang-format off
wxBEGIN_EVENT_TABLE(oxConfigurationProperties, dxBaseDialog)
    EVT_CLOSE(oxConfigurationProperties::OnClose)
    EVT_LISTBOOK_PAGE_CHANGED(oxConfigurationProperties::ID_BOOK, oxConfigurationProperties::OnPageChanged)
wxEND_EVENT_TABLE()
// clang-format on

oxConfigurationProperties::oxConfigurationProperties(wxWindow* parent, wxWindowID id, const wxString& title)
{
    // Resizable: the pages' grids hold long labels and the operator may want
    // a wider or taller view of them.
    Create(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           "dialogBox");
    // m_Panel is the dialog's content panel, and the book fills it with a 5 px border.
    m_Book = new wxListbook(m_Panel, ID_BOOK, wxDefaultPosition, wxDefaultSize, wxLB_LEFT);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_Book, 1, wxEXPAND | wxALL, 5);
    m_Panel->SetSizer(sizer);
    SetDarkBackground(m_Book->GetListView());
    SetGreyForeground(m_Book->GetListView());

    // The templates must exist before the pages, which are built from them. The dialog owns them
    // and deletes them after the pages.
    m_AudioTemplate = new oxOrvaneAudioSetting();
    m_SecurityTemplate = new oxOrvaneSecuritySetting();
    m_ColorTemplate = new oxOrvaneColorSetting();
    m_UITemplate = new oxOrvaneUISetting(wxString(), nullptr);

    m_Pages[PAGE_AUDIO] = CreateAudioPage();
    m_Pages[PAGE_SECURITY] = CreateSecurityPage();
    m_Pages[PAGE_COLORS] = CreateColorPage();
    m_Pages[PAGE_USER_INTERFACE] = CreateUserInterfacePage();
    m_Pages[PAGE_GENERIC] = CreateGenericPage();

    m_Images = new wxImageList(32, 32, true, 5);
    // The images sit at indices 0 to 4 in the order A, S, C, G, U. The User Interface page
    // therefore takes index 4 and the Generic page index 3, even though they are added in the
    // opposite order.
    for (const char* letter : {"A", "S", "C", "G", "U"})
        m_Images->Add(PagePicture(letter));
    m_Book->SetImageList(m_Images);

    m_Book->AddPage(m_Pages[PAGE_AUDIO], _("Audio"), true, 0);
    m_Book->AddPage(m_Pages[PAGE_SECURITY], _("Security"), false, 1);
    m_Book->AddPage(m_Pages[PAGE_COLORS], _("Colors"), false, 2);
    m_Book->AddPage(m_Pages[PAGE_USER_INTERFACE], _("User Interface"), false, 4);
    m_Book->AddPage(m_Pages[PAGE_GENERIC], _("Generic"), false, 3);

    FitToContents();
    // Never below what the pages need in this font: the window manager would
    // grow the dialog to that after it was centred.
    const wxSize least = GetMinSize();
    // For example, a minimum size of 540 x 620 gives 600 x 620.
    SetSize(std::max(600, least.GetWidth()), std::max(500, least.GetHeight()));
    // This runs after the size is set, because it measures the first page's grid at that size.
    WidenToLabels();
    // Escape leaves the dialog as its close box does: changes are asked
    // about first.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Escape without modifiers goes through Close, so OnClose asks about changes.
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
            Close();
        else
            event.Skip();
    });
}

// Centring happens only when the dialog goes from hidden to shown, not on repeated Show calls.
bool oxConfigurationProperties::Show(bool show)
{
    // Centred once its size is final, over the main window where it stands
    // when the dialog opens.
    if (show && !IsShown())
        bxCentreOnMainWindow(this);
    return dxBaseDialog::Show(show);
}

void oxConfigurationProperties::WidenToLabels()
{
    // The grids centre their splitter, so a label column as wide as the
    // widest label takes a grid twice as wide. Every page with a list
    // has the room of the first page's grid; the generic page has more.
    Layout();
    m_Panel->Layout();
    oxConfigurationPropertyPanel* first = m_Pages[PAGE_AUDIO];
    if (!first || !first->GetGrid())
        return;
    first->Layout();
    // The first page's grid width is the room every page with a list has.
    const int room = first->GetGrid()->GetSize().GetWidth();
    int missing = 0;
    for (oxConfigurationPropertyPanel* page : m_Pages)
    {
        // The generic page has no list and so is skipped: its grid fills the page.
        if (!page || !page->GetGrid() || !page->GetList())
            continue;
        bxPropertyGrid* grid = page->GetGrid();
        grid->ShowObjects();
        const int labels = grid->GetLabelFitWidth();
        // For example, labels 150 px wide and a 17 px scrollbar want 2 x 154 + 17 = 325 px; with
        // 280 px of room, 45 px are missing.
        const int wanted = 2 * (labels + 4) + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid);
        missing = std::max(missing, wanted - room);
    }
    if (missing <= 0)
        return;
    // When no display is found, the result is -1, and display 0 is used instead. The widened
    // dialog is never wider than that display's client area.
    const int display = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(0, display))).GetClientArea();
    SetSize(std::min(GetSize().GetWidth() + missing, screen.GetWidth()), GetSize().GetHeight());
}

oxConfigurationProperties::~oxConfigurationProperties()
{
    // The pages hold copies made from the templates; they go first.
    if (m_Book)
        m_Book->DeleteAllPages();
    // The image list is deleted here because SetImageList, unlike AssignImageList, does not hand
    // ownership to the book.
    delete m_Images;
    delete m_AudioTemplate;
    delete m_SecurityTemplate;
    delete m_ColorTemplate;
    delete m_UITemplate;
}

oxConfigurationPropertyPanel* oxConfigurationProperties::CreateAudioPage()
{
    return new oxConfigurationPropertyPanel(m_Book, wxID_ANY, _("Audio"), oxPresetKind::AUDIO, m_AudioTemplate,
                                            g_AudioSettingPool, true, false);
}

oxConfigurationPropertyPanel* oxConfigurationProperties::CreateSecurityPage()
{
    return new oxConfigurationPropertyPanel(m_Book, wxID_ANY, _("Security"), oxPresetKind::SECURITY,
                                            m_SecurityTemplate, g_SecuritySettingPool, true, false);
}

oxConfigurationPropertyPanel* oxConfigurationProperties::CreateColorPage()
{
    // The colour presets can be edited but not added or removed.
    return new oxConfigurationPropertyPanel(m_Book, wxID_ANY, _("Colors"), oxPresetKind::COLOR, m_ColorTemplate,
                                            g_ColorSettingPool, false, false);
}

oxConfigurationPropertyPanel* oxConfigurationProperties::CreateUserInterfacePage()
{
    // This is the only page with an Add Property button.
    return new oxConfigurationPropertyPanel(m_Book, wxID_ANY, _("User Interface"), oxPresetKind::USER_INTERFACE,
                                            m_UITemplate, g_UISettingPool, true, true);
}

oxConfigurationPropertyPanel* oxConfigurationProperties::CreateGenericPage()
{
    // The generic page edits the global generic setting itself as its template, creating its
    // default on first use. It has no pool, so it shows a grid only.
    if (!g_GenericSetting)
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
    return new oxConfigurationPropertyPanel(m_Book, wxID_ANY, _("Generic"), oxPresetKind::GENERIC, g_GenericSetting,
                                            nullptr, false, false);
}

void oxConfigurationProperties::CheckModifications()
{
    bool any = false;
    // Short-circuits once a modified page is found.
    for (oxConfigurationPropertyPanel* page : m_Pages)
        any = any || (page && page->IsModified());
    if (!any)
        return;
    // The question has only Yes and No, so closing or changing page cannot be cancelled here.
    const int answer = bxMessageBox(_("Save modifications?"), _("Save"), wxYES_NO | wxCENTRE);
    // The single answer applies to every page: Yes saves all of them, No reverts all of them,
    // including pages that were not modified.
    for (Page page : {PAGE_AUDIO, PAGE_SECURITY, PAGE_COLORS, PAGE_USER_INTERFACE, PAGE_GENERIC})
    {
        if (!m_Pages[page])
            continue;
        if (answer == wxYES)
            m_Pages[page]->Save();
        else
            m_Pages[page]->Revert();
    }
}

void oxConfigurationProperties::OnClose(wxCloseEvent& event)
{
    CheckModifications();
    // Skip lets the default close handling go on once the changes have been settled.
    event.Skip();
}

void oxConfigurationProperties::OnPageChanged(wxBookCtrlEvent& event)
{
    // Changes are settled when the operator leaves a page, so a page never holds unsaved edits
    // while another page is shown.
    CheckModifications();
    event.Skip();
}
