#ifndef BX_TESTS_SUPPORT_SCRIPTEDPROMPT_H
#define BX_TESTS_SUPPORT_SCRIPTEDPROMPT_H

#include "library/object/prompt.h"

#include <deque>
#include <vector>

namespace bxtest
{

// Installs itself as the prompt for its lifetime; records every message and
// answers from a script (then with the default answer).
class ScriptedPrompt : public bxPrompt
{
public:
    struct Shown
    {
        wxString message;
        wxString caption;
        long style;
    };

    explicit ScriptedPrompt(int defaultAnswer = wxOK)
        : m_Default(defaultAnswer), m_Previous(bxSetPrompt(this))
    {
    }
    ~ScriptedPrompt() override { bxSetPrompt(m_Previous); }

    void Answer(int answer) { m_Script.push_back(answer); }

    int ShowMessage(const wxString& message, const wxString& caption, long style) override
    {
        shown.push_back({message, caption, style});
        if (m_Script.empty())
            return m_Default;
        int answer = m_Script.front();
        m_Script.pop_front();
        return answer;
    }

    // The messages shown under 'caption', in the order shown.
    std::vector<wxString> MessagesWithCaption(const wxString& caption) const
    {
        std::vector<wxString> messages;
        for (const Shown& s : shown)
            if (s.caption == caption)
                messages.push_back(s.message);
        return messages;
    }

    std::vector<Shown> shown;

private:
    int m_Default;
    std::deque<int> m_Script;
    bxPrompt* m_Previous;
};

} // namespace bxtest

#endif
