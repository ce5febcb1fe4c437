// A whole configuration of 3000 users and 250 groups, saved through the
// objects' XML and read back. Kept in its own program, run alone: it is
// the heaviest of the model tests.

#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/presetxml.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using oxtest::XmlParent;

// Creates a group with the given ID and name and adds it to the global group pool; the test does
// not use the returned pointer.
oxOrvaneGroup* AddGroup(unsigned id, const wxString& name)
{
    auto* group = new oxOrvaneGroup(name, nullptr);
    group->SetID(id);
    g_GroupPool->Add(group, false);
    return group;
}

// Fills every channel from k = channel index + seed, so users differ and each field cycles through
// its values. For k = 10: m_ID −1 (k % 5 == 0), Is_User 0, Talk_Enable 2, Call_Send 0,
// Call_Receive 1, Channel_Enabled 0, Priority 2, Channel_Enhanced 1, Alternative_ID 266. Targets
// of −1 exercise unset channels.
void FillChannels(oxOrvaneUser& user, int seed)
{
    for (int i = 0; i < oxCHANNEL_COUNT; ++i)
    {
        oxOrvaneChannel* c = user.FindChannel(i);
        const int k = i + seed;
        c->m_ID = (k % 5 == 0) ? -1 : 1 + k % 250;
        c->Is_User = static_cast<uint8_t>(k % 3 == 0);
        c->Talk_Enable = static_cast<int8_t>(k % 4);
        c->Call_Send = static_cast<uint8_t>(k % 2);
        c->Call_Receive = static_cast<uint8_t>((k / 2) % 2);
        c->Channel_Enabled = static_cast<uint8_t>((k / 4) % 2);
        c->Priority = k % 4;
        c->Channel_Enhanced = static_cast<uint8_t>((k / 8) % 2);
        c->Alternative_ID = (k % 7 == 0) ? -1 : 256 + k;
    }
}

// Everything a saved user carries, as one text: the saved properties, the
// remote switches and every channel field that is saved.
wxString Fingerprint(oxOrvaneUser& user)
{
    // Categories and properties flagged not saved are left out, since they are not written to XML.
    // Any lost or changed field makes the two texts differ.
    wxString text;
    for (bxProperty* p : *user.GetProperties())
        if (!p->IsCategory() && !p->HasFlag(bxPROPERTY_NOT_SAVED))
            text << p->GetName() << '=' << p->GetValueAsString(0) << ';';
    text << user.GetRemoteEnable() << user.GetRemoteDisable() << ';';
    for (const oxOrvaneChannel* c : user.GetChannels())
        text << c->ChannelNr << ',' << c->m_ID << ',' << int(c->Is_User) << ',' << int(c->Talk_Enable) << ','
             << int(c->Call_Send) << ',' << int(c->Call_Receive) << ',' << int(c->Channel_Enabled) << ','
             << c->Priority << ',' << int(c->Channel_Enhanced) << ',' << c->Alternative_ID << ';';
    return text;
}

using User = bxtest::GlobalPoolsTest;

TEST_F(User, FullConfigurationRoundTrip)
{
    for (unsigned id = 1; id <= oxMAX_GROUP_ID; ++id)
        AddGroup(id, wxString::Format("Group %u", id));
    for (unsigned id = 1; id <= oxMAX_USER_ID; ++id)
    {
        auto* user = new oxOrvaneUser;
        user->m_ID.SetFlag(bxPROPERTY_UNIQUE, false); // IDs are distinct by construction
        user->SetID(id);
        user->m_ID.SetFlag(bxPROPERTY_UNIQUE, true);
        user->SetUserName(wxString::Format("User %u", id));
        // id % 250 + 1 keeps group numbers within 1..250: user 249 gets 250 and user 250 gets 1.
        user->m_Group.SetValue(static_cast<int>(id % 250) + 1);
        user->m_Pincode.SetValue(static_cast<int>(id));
        user->SetRemoteDisable(id % 2 == 0);
        FillChannels(*user, static_cast<int>(id));
        g_UserPool->Add(user, false);
    }
    XmlParent groups;
    bxObjectWithProperties::SaveAllToXml(*g_GroupPool->GetList(), groups.get());
    XmlParent users;
    bxObjectWithProperties::SaveAllToXml(*g_UserPool->GetList(), users.get());

    // Keep the originals for comparison; read into fresh pools.
    bxObjectWithPropertiesPool originalUsers = *g_UserPool->GetList();
    bxObjectWithPropertiesPool originalGroups = *g_GroupPool->GetList();
    g_UserPool->Clear(false, false);
    g_GroupPool->Clear(false, false);
    // Groups are loaded one element at a time, each into a fresh group. Users go through
    // LoadListXml, which must report that all oxMAX_USER_ID users were read.
    for (wxXmlNode* c = groups.get()->GetChildren(); c; c = c->GetNext())
    {
        auto* group = new oxOrvaneGroup(wxString(), nullptr);
        group->LoadFromXml(c);
        g_GroupPool->Add(group, false);
    }
    EXPECT_EQ(static_cast<int>(oxMAX_USER_ID), oxOrvaneUser::LoadListXml(users.get(), g_UserPool, nullptr));

    // Comparison is by index, so loading must keep the saved order. ASSERT stops at the first
    // difference instead of reporting thousands.
    ASSERT_EQ(originalGroups.size(), g_GroupPool->GetCount());
    for (size_t i = 0; i < originalGroups.size(); ++i)
    {
        auto* a = static_cast<oxOrvaneGroup*>(originalGroups[i]);
        auto* b = static_cast<oxOrvaneGroup*>(g_GroupPool->GetList()->at(i));
        ASSERT_EQ(a->GetID(), b->GetID());
        ASSERT_EQ(a->GetGroupName(), b->GetGroupName());
    }
    ASSERT_EQ(originalUsers.size(), g_UserPool->GetCount());
    for (size_t i = 0; i < originalUsers.size(); ++i)
    {
        auto* a = static_cast<oxOrvaneUser*>(originalUsers[i]);
        auto* b = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(i));
        ASSERT_EQ(Fingerprint(*a), Fingerprint(*b)) << i;
    }
    for (bxObjectWithProperties* o : originalUsers)
        delete o;
    for (bxObjectWithProperties* o : originalGroups)
        delete o;
}

} // namespace
