#ifndef OX_TESTS_COMMON_ORVANEOBJECTS_IMAGEFIXTURE_H
#define OX_TESTS_COMMON_ORVANEOBJECTS_IMAGEFIXTURE_H

// Helpers for the configuration image tests, the image fuzz target and the
// image benchmark: a byte builder for hand-written images, a text snapshot
// of the whole configuration in the global pools, and the generic setting's
// lifetime.

#include "common/orvaneobjects/orvanechannel.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/property.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace oxtest
{

using Bytes = std::vector<std::uint8_t>;

// Appends numbers little-endian and texts with their zero byte, as the
// image tables describe them.
struct ImageBuilder
{
    Bytes bytes;

    ImageBuilder& u8(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ImageBuilder& u16(std::uint32_t v) { return u8({int(v & 0xFF), int((v >> 8) & 0xFF)}); }
    ImageBuilder& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ImageBuilder& text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    ImageBuilder& zeros(std::size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    ImageBuilder& padTo(std::size_t multiple)
    {
        while (bytes.size() % multiple != 0)
            bytes.push_back(0);
        return *this;
    }
    std::size_t size() const { return bytes.size(); }
    void put32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

inline std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// Stores the two's complement of the byte sum (checksum field taken as 0).
inline void SealChecksum(Bytes& b, bool signedBytes = false)
{
    for (int i = 8; i < 12; ++i)
        b[i] = 0;
    std::uint32_t sum = 0;
    for (std::uint8_t v : b)
        sum += signedBytes ? std::uint32_t(std::int32_t(std::int8_t(v))) : v;
    const std::uint32_t check = 0u - sum;
    for (int i = 0; i < 4; ++i)
        b[8 + i] = static_cast<std::uint8_t>(check >> (8 * i));
}

// How many of the smallest records of each kind an image holds: users that
// choose a preset of each kind, and presets with empty names.
struct TinyRecords
{
    int users = 0;
    int audio = 0;
    int security = 0;
    int colours = 0;
    int ui = 0;
};

// An image of nothing but such records, as the image fuzzer builds them to
// fill the 256000 bytes a device sends: the cheapest bytes that make the
// decoder create objects.
inline Bytes TinyRecordsImage(const TinyRecords& n)
{
    ImageBuilder b;
    b.u8({'O', 'r', 'V', 0}).zeros(28).text("").padTo(4);
    b.put32(16, static_cast<std::uint32_t>(b.size()));
    b.u16(0).padTo(4);
    b.put32(20, static_cast<std::uint32_t>(b.size()));
    for (int id = 1; id <= n.users; ++id)
    {
        const int v = id % 256;
        // Header, tags 3 (security), 20 (audio) and 19 (user interface),
        // the end pair, an empty name, padding to even.
        if (id < 255)
            b.u8({id, 14, 0, 12, 3, v, 20, v, 19, v, 0, 0, 0, 0});
        else
            b.u8({255, 16}).u16(static_cast<std::uint32_t>(id)).u8({0, 14, 3, v, 20, v, 19, v, 0, 0, 0, 0});
    }
    b.u16(0).padTo(4);
    const std::size_t settings = b.size();
    b.put32(24, static_cast<std::uint32_t>(settings));
    b.zeros(128);
    auto offset = [&](int word) { b.put32(settings + 4 * word, static_cast<std::uint32_t>(b.size() - settings)); };
    offset(0);
    for (int i = 0; i < n.audio; ++i)
        b.u16(6).u16(5).u8({0, 0}); // no values, empty name
    b.u16(0).padTo(4);
    offset(1);
    for (int i = 0; i < n.security; ++i)
        b.u16(9).u16(8).u32(0).u8({0});
    b.u16(0).padTo(4);
    offset(2);
    for (int i = 0; i < n.colours; ++i)
        b.u16(static_cast<std::uint32_t>((i % 63 + 1) << 10 | 0x1C));
    b.u16(0);
    offset(3);
    b.u16(0).padTo(4);
    offset(4);
    for (int i = 0; i < n.ui; ++i)
        b.u16(5).u16(4).u8({0}); // no entries, empty name
    b.u16(0).padTo(4);
    b.put32(4, static_cast<std::uint32_t>(b.size()));
    SealChecksum(b.bytes);
    return b.bytes;
}

inline void DescribeObject(bxObjectWithProperties* o, std::string& out)
{
    out += o->GetXmlElementName().ToStdString() + ":";
    for (bxProperty* p : *o->GetProperties())
        out += " " + p->GetName().ToStdString() + "=" + std::string(p->GetValueAsString(0).utf8_str()) + "(" +
               std::string(p->GetDisplayString().utf8_str()) + ")/" +
               std::to_string(p->HasFlag(bxPROPERTY_HIDDEN) ? 1 : 0);
    if (auto* user = dynamic_cast<oxOrvaneUser*>(o))
    {
        out += " remote=" + std::to_string(user->GetRemoteEnable()) + std::to_string(user->GetRemoteDisable());
        for (oxOrvaneChannel* c : user->GetChannels())
            out += " [" + std::to_string(c->ChannelNr) + "," + std::to_string(c->m_ID) + "," +
                   std::to_string(c->Is_User) + "," + std::to_string(c->Talk_Enable) + "," +
                   std::to_string(c->Priority) + "," + std::to_string(c->Call_Send) + "," +
                   std::to_string(c->Call_Receive) + "," + std::to_string(c->Channel_Enabled) + "," +
                   std::to_string(c->Channel_Enhanced) + "," + std::to_string(c->Alternative_ID) + "]";
    }
    out += "\n";
}

// Every object of the configuration pools, in pool order, with every
// property, the users' channels and remote switches, and the generic
// setting.
inline std::string DescribeConfiguration()
{
    std::string out;
    for (bxPool* pool :
         {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool, g_ColorSettingPool, g_UISettingPool})
    {
        out += "pool " + std::to_string(pool->GetCount()) + "\n";
        for (bxObjectWithProperties* o : *pool->GetList())
            DescribeObject(o, out);
    }
    if (g_GenericSetting)
        DescribeObject(g_GenericSetting, out);
    else
        out += "no generic setting\n";
    return out;
}

// Gives the test a default generic setting and removes it afterwards.
class ScopedGenericSetting
{
public:
    ScopedGenericSetting() { g_GenericSetting = oxOrvaneGenericSetting::CreateDefault(); }
    ~ScopedGenericSetting()
    {
        delete g_GenericSetting;
        g_GenericSetting = nullptr;
    }
    ScopedGenericSetting(const ScopedGenericSetting&) = delete;
    ScopedGenericSetting& operator=(const ScopedGenericSetting&) = delete;
};

// A user with the given identifier and channel targets (group identifiers
// on channels 1 to n), added to g_UserPool.
inline oxOrvaneUser* AddUser(unsigned int id, const wxString& name, std::initializer_list<int> groupTargets = {})
{
    auto* user = new oxOrvaneUser(nullptr);
    user->SetID(id);
    user->SetUserName(name);
    int index = 0;
    for (int target : groupTargets)
        user->FindChannel(index++)->m_ID = target;
    g_UserPool->Add(user);
    return user;
}

inline oxOrvaneGroup* AddGroup(unsigned int id, const wxString& name)
{
    auto* group = new oxOrvaneGroup(name, nullptr);
    group->SetID(id);
    g_GroupPool->Add(group);
    return group;
}

} // namespace oxtest

#endif
