#ifndef OX_COMMON_PRESETWORKINGCOPIES_H
#define OX_COMMON_PRESETWORKINGCOPIES_H

// The working copies one page of the configuration-settings dialog edits:
// either copies of every preset of a pool, or a copy of the single generic
// setting. Nothing reaches the pool or the generic setting until Save;
// Revert throws the copies away and takes fresh ones. No window is
// involved: the page passes its property grid and itself as observer.

#include <vector>

class bxObjectWithProperties;
class bxProperty;
class bxPool;
class bxSelectionContainer;
class wxEvtHandler;

// Which user reference follows a pool's presets by position.
enum class oxPresetKind
{
    AUDIO,
    SECURITY,
    COLOR,
    USER_INTERFACE,
    GENERIC
};

class oxPresetWorkingCopies
{
public:
    // Pool page: 'pool' and a template whose clones Add appends. Generic
    // page: 'pool' null and the template is the generic setting itself.
    // The copies take 'grid' as selection container and 'observer' as
    // observer. The template stays the caller's.
    oxPresetWorkingCopies(oxPresetKind kind, bxPool* pool, bxObjectWithProperties* templateObject,
                          bxSelectionContainer* grid, wxEvtHandler* observer);
    ~oxPresetWorkingCopies();
    oxPresetWorkingCopies(const oxPresetWorkingCopies&) = delete;
    oxPresetWorkingCopies& operator=(const oxPresetWorkingCopies&) = delete;

    bool IsPoolPage() const { return m_Pool != nullptr; }
    oxPresetKind GetKind() const { return m_Kind; }

    // Pool page: the copies, in the pool's order, added ones last.
    const std::vector<bxObjectWithProperties*>& GetCopies() const { return m_Copies; }
    // Generic page: the edited copy.
    bxObjectWithProperties* GetEditedCopy() const { return m_Edited; }

    // Appends a clone of the template and returns it; null on the generic
    // page or when the pool is full (the operator is told why). A preset
    // added is a change: leaving the page asks before it is dropped.
    bxObjectWithProperties* Add();
    // Deselects the copy, stops observing it and deletes it; false when it
    // is not one of the copies.
    bool Remove(bxObjectWithProperties* copy);

    // An edit of a copy (or a change of its properties' flags).
    void MarkModified() { m_Modified = true; }
    bool IsModified() const { return m_Modified; }

    // Pool page: the pool's presets are replaced by the copies in their
    // order, and the users' references to this kind follow: a removed
    // preset becomes none, later positions move down. Generic page: the
    // generic setting takes the edited copy's values. Either way the
    // configuration time stamp is renewed and fresh copies are taken.
    void Save();
    // Throws every copy away and takes fresh ones.
    void Revert();

private:
    void Fill();
    void ForgetCopies();
    bxObjectWithProperties* Adopt(bxObjectWithProperties* copy);
    void RepointUsers(const std::vector<int>& newPosition) const;

    oxPresetKind m_Kind;
    bxPool* m_Pool;
    bxObjectWithProperties* m_Template;
    bxSelectionContainer* m_Grid;
    wxEvtHandler* m_Observer;
    std::vector<bxObjectWithProperties*> m_Copies;
    // For each copy: the position in the pool of the preset it was taken
    // from, -1 for an added one.
    std::vector<int> m_Origins;
    bxObjectWithProperties* m_Edited = nullptr;
    bool m_Modified = false;
};

// One check box of the "Add Properties" dialog: a property under a
// category (the object's first category and whatever precedes the second
// one get none), ticked while the property is shown.
struct oxPropertyTick
{
    bxProperty* category;
    bxProperty* property;
    bool ticked;
};

std::vector<oxPropertyTick> oxListPropertyTicks(bxObjectWithProperties& object);
// A ticked property is shown (flag word 0), an unticked one hidden (the
// hidden flag alone); a category is shown while any of its properties is.
void oxApplyPropertyTicks(const std::vector<oxPropertyTick>& ticks);

#endif
