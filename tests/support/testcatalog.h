#ifndef BX_TESTS_SUPPORT_TESTCATALOG_H
#define BX_TESTS_SUPPORT_TESTCATALOG_H

// Installs a message catalog built in memory for its lifetime, so a test
// can see which texts go through the translation lookup: those come out
// translated, the others as written.

#include <wx/intl.h>
#include <wx/translation.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bxtest
{

class TestCatalog
{
public:
    explicit TestCatalog(const std::map<std::string, std::string>& translations) : m_Data(MakeMo(translations))
    {
        auto* translationsObject = new wxTranslations;
        translationsObject->SetLoader(new Loader(m_Data));
        translationsObject->SetLanguage("de");
        translationsObject->AddCatalog("bxtest");
        // Tests run without any other catalog; the toolkit owns this one.
        wxTranslations::Set(translationsObject);
    }
    ~TestCatalog() { wxTranslations::Set(nullptr); }
    TestCatalog(const TestCatalog&) = delete;
    TestCatalog& operator=(const TestCatalog&) = delete;

private:
    class Loader : public wxTranslationsLoader
    {
    public:
        explicit Loader(const std::string& data) : m_Data(data) {}
        wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override
        {
            return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(m_Data.data(), m_Data.size()),
                                                domain);
        }
        wxArrayString GetAvailableTranslations(const wxString&) const override
        {
            wxArrayString languages;
            languages.Add("de");
            return languages;
        }

    private:
        const std::string& m_Data;
    };

    // The GNU message catalog format: a header, two tables of (length,
    // offset) pairs, then the NUL-terminated texts.
    static std::string MakeMo(const std::map<std::string, std::string>& translations)
    {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"", "Content-Type: text/plain; charset=UTF-8\n"}};
        entries.insert(entries.end(), translations.begin(), translations.end());
        const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
        const std::uint32_t originals = 28;
        const std::uint32_t targets = originals + 8 * count;
        std::uint32_t textAt = targets + 8 * count;
        std::vector<std::uint32_t> header = {0x950412de, 0, count, originals, targets, 0, textAt};
        std::vector<std::uint32_t> tables;
        std::string texts;
        for (int side = 0; side < 2; ++side)
            for (const auto& entry : entries)
            {
                const std::string& text = side == 0 ? entry.first : entry.second;
                tables.push_back(static_cast<std::uint32_t>(text.size()));
                tables.push_back(textAt + static_cast<std::uint32_t>(texts.size()));
                texts += text;
                texts += '\0';
            }
        std::string data;
        for (std::uint32_t word : header)
            data.append(reinterpret_cast<const char*>(&word), 4);
        for (std::uint32_t word : tables)
            data.append(reinterpret_cast<const char*>(&word), 4);
        return data + texts;
    }

    std::string m_Data;
};

} // namespace bxtest

#endif
