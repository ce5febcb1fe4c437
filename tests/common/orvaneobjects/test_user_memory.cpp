// What a loaded user keeps on the heap. A configuration holds up to 3000
// users; at 100 kB each the program passes 300 MB and every pass over the
// model waits on memory. The texts, choice lists and bookkeeping that all
// users hold alike are shared, so a loaded user with eight targeted
// channels must stay under 30 kB.

#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/presetxml.h"

#include <gtest/gtest.h>
#include <wx/propgrid/property.h>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's runtime (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{

// The heap in use; the sanitizer's allocator replaces the C library's, and
// then only it knows.
double HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<double>(mallinfo2().uordblks);
#endif
}

// Users as the settings file holds them: every property written, eight
// targeted channels and the 24 untargeted ones.
std::unique_ptr<wxXmlDocument> UsersDocument(int count)
{
    wxString text = "<Users>";
    for (int id = 1; id <= count; ++id)
    {
        text += "<Orvane_User Remote_Enable=\"False\" Remote_Disable=\"False\"><Channels>";
        for (int n = 1; n <= oxCHANNEL_COUNT; ++n)
            text += wxString::Format("<Channel ChannelNr=\"%d\" ID=\"%d\" Is_User=\"%d\" Talk_Enable=\"1\" "
                                     "Call_Send=\"1\" Call_Receive=\"1\" Channel_Enabled=\"1\" Priority=\"0\" "
                                     "Channel_Enhanced=\"0\" Alternative_ID=\"-1\"/>",
                                     n, n <= 8 ? (id + n) % 250 + 1 : -1, n <= 8 ? n % 2 : 0);
        text += wxString::Format("</Channels><Generic ID=\"%d\" Name=\"User %d\" Description=\"Orvane User\" "
                                 "Announcement=\"0\" Emergency=\"0\" Cue_Mode=\"0\" Isolate=\"False\" "
                                 "Default_Priority=\"1\" User_Interface_Settings=\"-1\" Audio_Settings=\"-1\"/>"
                                 "<Program_Audio Group=\"%d\" Volume=\"-6\" Dim=\"0\"/>"
                                 "<Security Pincode=\"%d\" Security_Setting=\"0\"/></Orvane_User>",
                                 id, id, id % 250 + 1, 1000 + id);
    }
    text += "</Users>";
    return oxtest::ParseXml(text);
}

using UserMemory = bxtest::GlobalPoolsTest;

TEST_F(UserMemory, ALoadedUserKeepsLessThan30kB)
{
    const int kUsers = 3000;
    auto doc = UsersDocument(kUsers);
    ASSERT_TRUE(doc);
    // One user first, so that what is made once for all users (the shared
    // texts and lists) is not counted against them.
    auto first = UsersDocument(1);
    ASSERT_EQ(1, oxOrvaneUser::LoadListXml(first->GetRoot(), g_UserPool, nullptr));
    g_UserPool->Clear(false, true);

    const double before = HeapInUse();
    ASSERT_EQ(kUsers, oxOrvaneUser::LoadListXml(doc->GetRoot(), g_UserPool, nullptr));
    const double perUser = (HeapInUse() - before) / kUsers;
    std::printf("heap per loaded user: %.0f bytes\n", perUser);
    EXPECT_LT(perUser, 30000.0);
}

// The fixed choice lists are one list for all users; a change to one
// user's list must not reach any other user.
TEST_F(UserMemory, AChangeToOneUsersFixedChoicesStaysWithThatUser)
{
    using Choices = std::function<wxPGChoices&(oxOrvaneUser&)>;
    const std::pair<const char*, Choices> lists[] = {
        {"Status", [](oxOrvaneUser& u) -> wxPGChoices& { return u.m_Status.GetChoices(); }},
        {"Cue Mode", [](oxOrvaneUser& u) -> wxPGChoices& { return u.m_CueMode.GetChoices(); }},
        {"Default Priority", [](oxOrvaneUser& u) -> wxPGChoices& { return u.m_DefaultPriority.GetChoices(); }},
        {"Dim", [](oxOrvaneUser& u) -> wxPGChoices& { return u.m_Dim.GetChoices(); }},
        {"Pincode", [](oxOrvaneUser& u) -> wxPGChoices& { return u.m_Pincode.GetChoices(); }},
    };
    for (const auto& [what, choicesOf] : lists)
    {
        SCOPED_TRACE(what);
        oxOrvaneUser changed;
        oxOrvaneUser other;
        const unsigned int count = choicesOf(other).GetCount();
        choicesOf(changed).Add("Extra", 4242);
        EXPECT_EQ(count + 1, choicesOf(changed).GetCount());
        EXPECT_EQ(count, choicesOf(other).GetCount());
        oxOrvaneUser later;
        EXPECT_EQ(count, choicesOf(later).GetCount());
        EXPECT_EQ(wxNOT_FOUND, choicesOf(later).Index(4242));
    }
}

} // namespace
