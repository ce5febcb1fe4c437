// Memory that runs out while a file's generic setting is made: the file is
// refused and the generic setting in memory stays the one in use, never an
// instance made and deleted on the way. This program replaces the global
// operator new so that one allocation of a chosen size can fail, or every
// allocation once a chosen block is freed; the sanitizer still sees every
// block through malloc and free.
#include "common/settingsfile.h"

#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{
// The allocation of this size that fails, counted from 0; none when negative.
std::size_t g_FailSize = 0;
long g_FailAt = -1;
// Once a block of these (sorted) is freed, every allocation fails.
const std::vector<const void*>* g_FailAllOnceFreed = nullptr;
bool g_FailingAll = false;

void* Allocate(std::size_t size)
{
    if (g_FailingAll)
        throw std::bad_alloc();
    if (g_FailAt >= 0 && size == g_FailSize && g_FailAt-- == 0)
        throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void Release(void* block) noexcept
{
    if (block && g_FailAllOnceFreed &&
        std::binary_search(g_FailAllOnceFreed->begin(), g_FailAllOnceFreed->end(), block))
        g_FailingAll = true;
    std::free(block);
}
}

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* block) noexcept
{
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Release(block);
}

namespace
{
class SettingsFileNoMemory : public bxtest::GlobalPoolsTest
{
protected:
    ~SettingsFileNoMemory() override
    {
        g_FailAt = -1;
        delete g_GenericSetting;
        g_GenericSetting = nullptr;
    }
};

// A file with two generic settings in one list (the later one counts), and
// memory that runs out at the first, then the second generic setting made.
TEST_F(SettingsFileNoMemory, GenericSettingMadeWhenMemoryRunsOutLeavesTheOneInUse)
{
    g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
    g_GenericSetting->SetTechPincode(1111);
    auto document = oxBuildSettingsDocument("layout");
    wxXmlNode* list = nullptr;
    for (wxXmlNode* child = document->GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetName() == "GenericSettings")
            list = child;
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->GetChildren());
    list->AddChild(new wxXmlNode(*list->GetChildren()));
    // The file's two elements: 2222, then 3333.
    int pin = 2222;
    int set = 0;
    for (wxXmlNode* element = list->GetChildren(); element; element = element->GetNext(), pin += 1111)
        for (wxXmlNode* category = element->GetChildren(); category; category = category->GetNext())
            if (category->DeleteAttribute("Tech_Pincode"))
            {
                category->AddAttribute("Tech_Pincode", wxString::Format("%d", pin));
                ++set;
            }
    ASSERT_EQ(2, set);

    oxOrvaneGenericSetting* const inUse = g_GenericSetting;
    long failAt = 0;
    for (; failAt < 10; ++failAt)
    {
        SCOPED_TRACE(failAt);
        g_FailSize = sizeof(oxOrvaneGenericSetting);
        g_FailAt = failAt;
        const oxSettingsLoadResult result = oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
        g_FailAt = -1;
        if (!result.refused)
            break;
        ASSERT_EQ(inUse, g_GenericSetting);
        EXPECT_EQ(1111u, g_GenericSetting->GetTechPincode());
    }
    EXPECT_GE(failAt, 1);
    EXPECT_LT(failAt, 10);
    ASSERT_NE(nullptr, g_GenericSetting);
    EXPECT_EQ(3333u, g_GenericSetting->GetTechPincode());
}

// Memory that runs out once a file is taken, while the show it replaces is
// deleted: nothing of that asks for memory, so the load ends with the
// file's show whole and none of the old one left behind.
TEST_F(SettingsFileNoMemory, TheShowReplacedIsDeletedWithoutAskingForMemory)
{
    const auto repeat = [](const std::string& text, int times) {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };
    const std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneControl version=\"1.0\">"
                                "<UISettings>" +
                                repeat("<UISetting/>", 40) + "</UISettings><ColorSettings>" +
                                repeat("<ColorSetting/>", 20) + "</ColorSettings></OrvaneControl>\n";
    wxString error;
    const auto document = oxParseSettingsDocument(content.data(), content.size(), "again", error);
    ASSERT_TRUE(document) << error;
    ASSERT_FALSE(oxApplySettingsDocument(*document, nullptr, nullptr, nullptr).refused);
    std::vector<const void*> inUse;
    for (bxPool* pool : {g_UISettingPool, g_ColorSettingPool, g_AudioSettingPool, g_SecuritySettingPool})
        for (bxObjectWithProperties* object : *pool->GetList())
            inUse.push_back(object);
    ASSERT_EQ(63u, inUse.size()) << "the file's presets and the standard ones";
    std::sort(inUse.begin(), inUse.end());

    bool escaped = false;
    g_FailAllOnceFreed = &inUse;
    oxSettingsLoadResult result;
    try
    {
        result = oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
    }
    catch (const std::bad_alloc&)
    {
        escaped = true;
    }
    g_FailAllOnceFreed = nullptr;
    const bool ranOut = g_FailingAll;
    g_FailingAll = false;
    ASSERT_TRUE(ranOut) << "the show in use was deleted";
    EXPECT_FALSE(escaped) << "memory that ran out left the load half done";
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(40u, g_UISettingPool->GetCount());
    EXPECT_EQ(20u, g_ColorSettingPool->GetCount());
    for (bxPool* pool : {g_UISettingPool, g_ColorSettingPool, g_AudioSettingPool, g_SecuritySettingPool})
        for (bxObjectWithProperties* object : *pool->GetList())
            EXPECT_FALSE(std::binary_search(inUse.begin(), inUse.end(), object)) << "none of the old show stays";
}

// Memory that runs out while the standard colour presets are made for a
// file that has none: the file is refused, the show in use stays, and the
// presets made before memory ran out go too (the leak checker sees any left).
TEST_F(SettingsFileNoMemory, StandardPresetsMadeWhenMemoryRunsOutGoWithTheRefusedFile)
{
    const std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneControl version=\"1.0\">"
                                "<UISettings><UISetting/><UISetting/></UISettings></OrvaneControl>\n";
    wxString error;
    const auto document = oxParseSettingsDocument(content.data(), content.size(), "standard", error);
    ASSERT_TRUE(document) << error;
    ASSERT_FALSE(oxApplySettingsDocument(*document, nullptr, nullptr, nullptr).refused);
    const std::vector<bxObjectWithProperties*> colours = *g_ColorSettingPool->GetList();
    ASSERT_EQ(9u, colours.size()) << "the standard colour presets";
    for (const long failAt : {1L, 4L, 8L})
    {
        SCOPED_TRACE(failAt);
        g_FailSize = sizeof(oxOrvaneColorSetting);
        g_FailAt = failAt;
        const oxSettingsLoadResult result = oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
        g_FailAt = -1;
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(colours, *g_ColorSettingPool->GetList()) << "the show in use stays";
        EXPECT_EQ(2u, g_UISettingPool->GetCount());
    }
}
}

