#include "common/presetworkingcopies.h"

#include "common/configstamp.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/object/prompt.h"
#include "library/propertygridbaseclasses/categoryproperty.h"

#include <wx/intl.h>

#include <algorithm>

namespace
{
// The user's reference to a preset of that kind; null for kinds users do
// not refer to.
bxEnumProperty* UserReference(oxOrvaneUser& user, oxPresetKind kind)
{
    switch (kind)
    {
    case oxPresetKind::AUDIO:
        return &user.m_AudioSettings;
    case oxPresetKind::SECURITY:
        return &user.m_SecuritySetting;
    case oxPresetKind::USER_INTERFACE:
        return &user.m_UISettings;
    default:
        return nullptr;
    }
}

// What a reference to a removed preset becomes. Audio and user-interface
// references have "None"; a security reference has no such entry, and 0
// is what a user without a choice holds ("-" while there is no preset).
int NoPreset(oxPresetKind kind)
{
    return kind == oxPresetKind::SECURITY ? 0 : -1;
}

// Stops observing and showing an object that is about to be deleted or
// handed over.
void Release(bxObjectWithProperties* object)
{
    object->SetSelected(false, true);
    object->RemoveAllEventHandlers();
    object->SetSelectionContainer(nullptr);
}
}

oxPresetWorkingCopies::oxPresetWorkingCopies(oxPresetKind kind, bxPool* pool, bxObjectWithProperties* templateObject,
                                             bxSelectionContainer* grid, wxEvtHandler* observer)
    : m_Kind(kind), m_Pool(pool), m_Template(templateObject), m_Grid(grid), m_Observer(observer)
{
    Fill();
}

oxPresetWorkingCopies::~oxPresetWorkingCopies()
{
    ForgetCopies();
}

bxObjectWithProperties* oxPresetWorkingCopies::Adopt(bxObjectWithProperties* copy)
{
    copy->SetSelectionContainer(m_Grid);
    if (m_Observer)
        copy->AddEventHandler(m_Observer);
    return copy;
}

void oxPresetWorkingCopies::Fill()
{
    if (!m_Pool)
    {
        if (m_Template)
            m_Edited = Adopt(m_Template->Clone(m_Template));
        return;
    }
    int position = 0;
    for (bxObjectWithProperties* preset : *m_Pool->GetList())
    {
        m_Copies.push_back(Adopt(preset->Clone(preset)));
        m_Origins.push_back(position++);
    }
}

void oxPresetWorkingCopies::ForgetCopies()
{
    for (bxObjectWithProperties* copy : m_Copies)
    {
        Release(copy);
        delete copy;
    }
    m_Copies.clear();
    m_Origins.clear();
    if (m_Edited)
    {
        Release(m_Edited);
        delete m_Edited;
        m_Edited = nullptr;
    }
}

bxObjectWithProperties* oxPresetWorkingCopies::Add()
{
    if (!m_Pool || !m_Template)
        return nullptr;
    // The pool's limit holds for what Save will put into it.
    if (m_Copies.size() >= static_cast<size_t>(m_Pool->GetMaxCount()))
    {
        bxMessageBox(wxString::Format(_("No more presets can be added: %d is the most there can be."),
                                      m_Pool->GetMaxCount()),
                     _("Configuration Settings"), wxOK | wxICON_WARNING | wxCENTRE);
        return nullptr;
    }
    m_Copies.push_back(Adopt(m_Template->Clone(m_Template)));
    m_Origins.push_back(-1);
    m_Modified = true;
    return m_Copies.back();
}

bool oxPresetWorkingCopies::Remove(bxObjectWithProperties* copy)
{
    auto it = std::find(m_Copies.begin(), m_Copies.end(), copy);
    if (!copy || it == m_Copies.end())
        return false;
    const auto index = it - m_Copies.begin();
    m_Copies.erase(it);
    m_Origins.erase(m_Origins.begin() + index);
    Release(copy);
    delete copy;
    m_Modified = true;
    return true;
}

void oxPresetWorkingCopies::Save()
{
    if (!m_Pool)
    {
        if (m_Template && m_Edited)
        {
            m_Template->CopyFrom(m_Edited);
            m_Template->SetSelectionContainer(nullptr);
            m_Template->RemoveAllEventHandlers();
        }
    }
    else
    {
        // Where each preset of the pool ends up; -1 for removed ones.
        std::vector<int> newPosition(m_Pool->GetCount(), -1);
        for (size_t i = 0; i < m_Origins.size(); ++i)
            if (m_Origins[i] >= 0 && static_cast<size_t>(m_Origins[i]) < newPosition.size())
                newPosition[static_cast<size_t>(m_Origins[i])] = static_cast<int>(i);

        std::vector<bxObjectWithProperties*> old(m_Pool->GetList()->begin(), m_Pool->GetList()->end());
        m_Pool->Clear(false);
        for (bxObjectWithProperties* preset : old)
        {
            Release(preset);
            delete preset;
        }
        for (bxObjectWithProperties* copy : m_Copies)
        {
            Release(copy);
            // Save puts every copy in, even past the limit (a file may hold
            // more than Add allows); nothing the operator made is dropped.
            if (!m_Pool->Add(copy, false, true))
                m_Pool->GetList()->push_back(copy);
        }
        m_Copies.clear();
        m_Origins.clear();
        RepointUsers(newPosition);
        Fill();
    }
    oxRenewConfigTimeStamp();
    m_Modified = false;
}

void oxPresetWorkingCopies::Revert()
{
    ForgetCopies();
    Fill();
    m_Modified = false;
}

void oxPresetWorkingCopies::RepointUsers(const std::vector<int>& newPosition) const
{
    if (!g_UserPool)
        return;
    for (bxObjectWithProperties* object : *g_UserPool->GetList())
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(object);
        bxEnumProperty* reference = user ? UserReference(*user, m_Kind) : nullptr;
        if (!reference)
            continue;
        int value = reference->GetValue();
        if (value >= 0 && static_cast<size_t>(value) < newPosition.size())
            value = newPosition[static_cast<size_t>(value)] >= 0 ? newPosition[static_cast<size_t>(value)]
                                                                 : NoPreset(m_Kind);
        // The list follows the new presets, so the shown name does too.
        user->UpdateChoices(reference, reference->GetChoices());
        reference->SetValue(value);
    }
}

std::vector<oxPropertyTick> oxListPropertyTicks(bxObjectWithProperties& object)
{
    std::vector<oxPropertyTick> ticks;
    bxPropertyList* properties = object.GetProperties();
    if (!properties)
        return ticks;
    bxProperty* category = nullptr;
    bool first = true;
    for (bxProperty* property : *properties)
    {
        if (first)
        {
            first = false; // the object's own first category
            continue;
        }
        if (dynamic_cast<bxCategoryProperty*>(property))
        {
            category = property;
            continue;
        }
        if (category)
            ticks.push_back({category, property, !property->HasFlag(bxPROPERTY_HIDDEN)});
    }
    return ticks;
}

void oxApplyPropertyTicks(const std::vector<oxPropertyTick>& ticks)
{
    for (const oxPropertyTick& tick : ticks)
        tick.property->SetFlags(tick.ticked ? 0 : bxPROPERTY_HIDDEN);
    for (const oxPropertyTick& tick : ticks)
    {
        bool anyShown = false;
        for (const oxPropertyTick& other : ticks)
            anyShown = anyShown || (other.category == tick.category && other.ticked);
        tick.category->SetFlags(anyShown ? 0 : bxPROPERTY_HIDDEN);
    }
}
