/*
 * Checks XML settings text against fixed limits before it is parsed, and returns the first limit
 * it breaks. oxCheckSettingsShape first rejects any NUL byte. Scanner then walks the bytes once
 * and sorts each stretch into text, a comment, a CDATA section, a processing instruction, a
 * declaration or a tag. Counts of nodes, attribute values and open elements carry over from one
 * construct to the next. Each construct is also held to its own length and to its count of line
 * breaks and ampersands.
 */
#include "common/settingsshape.h"

#include <algorithm>
#include <cstring>

namespace
{
// Run moves m_At to the end, so calling Run a second time on the same Scanner returns FITS at
// once.
class Scanner
{
public:
    Scanner(const char* data, std::size_t size) : m_At(data), m_End(data + size) {}

    oxSettingsShape Run()
    {
        while (m_At < m_End)
        {
            oxSettingsShape shape;
            // Each branch that fits leaves m_At past what it read, so the loop advances. A '<!'
            // that is neither a comment nor CDATA, such as a document type, ends the scan with
            // DECLARATION.
            if (*m_At != '<')
                shape = Text();
            else if (StartsWith("<!--"))
                shape = Node() == oxSettingsShape::FITS ? Skip(4, "-->") : oxSettingsShape::TOO_MANY_NODES;
            else if (StartsWith("<![CDATA["))
                shape = Node() == oxSettingsShape::FITS ? Skip(9, "]]>", oxSETTINGS_MAX_TEXT)
                                                        : oxSettingsShape::TOO_MANY_NODES;
            else if (StartsWith("<?"))
                shape = Declaration() || Node() == oxSettingsShape::FITS ? Skip(2, "?>")
                                                                         : oxSettingsShape::TOO_MANY_NODES;
            else if (StartsWith("<!"))
                shape = oxSettingsShape::DECLARATION;
            else
                shape = Tag();
            if (shape != oxSettingsShape::FITS)
                return shape;
        }
        return oxSettingsShape::FITS;
    }

private:
    bool StartsWith(const char* text) const
    {
        const std::size_t length = std::strlen(text);
        return static_cast<std::size_t>(m_End - m_At) >= length && std::memcmp(m_At, text, length) == 0;
    }

    const char* Find(const char* from, char c) const
    {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(m_End - from));
        return found ? static_cast<const char*>(found) : m_End;
    }

    static oxSettingsShape Pieces(const char* from, const char* to)
    {
        // For example, the text "a\r\nb&amp;" counts three pieces.
        const auto pieces = std::count_if(from, to, [](char c) { return c == '\n' || c == '\r' || c == '&'; });
        return static_cast<std::size_t>(pieces) > oxSETTINGS_MAX_TEXT_PIECES ? oxSettingsShape::TOO_MANY_PIECES
                                                                              : oxSettingsShape::FITS;
    }

    // The XML declaration: the parser keeps no node for it (anywhere but
    // at the start it is an error).
    bool Declaration() const
    {
        // "<?xml version" is the declaration and counts no node, while "<?xml-stylesheet" has '-'
        // at index 5 and is counted as a processing instruction.
        return StartsWith("<?xml") && m_End - m_At > 5 &&
               (m_At[5] == ' ' || m_At[5] == '\t' || m_At[5] == '\n' || m_At[5] == '\r');
    }

    // A node the parser keeps: an element, a text that is not only white
    // space, a comment, a CDATA section, a processing instruction.
    oxSettingsShape Node()
    {
        return ++m_Nodes > oxSETTINGS_MAX_NODES ? oxSettingsShape::TOO_MANY_NODES : oxSettingsShape::FITS;
    }

    oxSettingsShape Text()
    {
        const char* next = Find(m_At, '<');
        if (static_cast<std::size_t>(next - m_At) > oxSETTINGS_MAX_ITEM)
            return oxSettingsShape::TOO_LONG;
        // White space alone counts no node and is held only to the item length and the piece
        // count; other text must also fit oxSETTINGS_MAX_TEXT.
        const bool blank =
            std::all_of(m_At, next, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        if (!blank && static_cast<std::size_t>(next - m_At) > oxSETTINGS_MAX_TEXT)
            return oxSettingsShape::TOO_LONG;
        oxSettingsShape shape = blank ? oxSettingsShape::FITS : Node();
        if (shape == oxSettingsShape::FITS)
            shape = Pieces(m_At, next);
        m_At = next;
        return shape;
    }

    // A construct that runs from its opening to a fixed terminator; one
    // left open runs to the end of the file.
    oxSettingsShape Skip(std::size_t opening, const char* terminator, std::size_t most = oxSETTINGS_MAX_ITEM)
    {
        const char* start = m_At;
        const char* inner = m_At + opening;
        const char* found = std::search(inner, m_End, terminator, terminator + std::strlen(terminator));
        // An unterminated construct leaves found at m_End, so both lengths below are measured to
        // the end of the buffer.
        m_At = found == m_End ? m_End : found + std::strlen(terminator);
        // The whole construct, opening and terminator included, is held to oxSETTINGS_MAX_ITEM,
        // and its inside to most, which CDATA narrows to oxSETTINGS_MAX_TEXT.
        if (static_cast<std::size_t>(m_At - start) > oxSETTINGS_MAX_ITEM ||
            static_cast<std::size_t>(found - inner) > most)
            return oxSettingsShape::TOO_LONG;
        return Pieces(inner, found);
    }

    // A start, end or empty-element tag. Inside a tag a quote can only open
    // an attribute value, and a '>' in a value does not end the tag.
    oxSettingsShape Tag()
    {
        const char* start = m_At;
        const bool closing = StartsWith("</");
        const char* at = m_At + 1;
        std::size_t attributes = 0;
        while (at < m_End && *at != '>')
        {
            if (*at != '"' && *at != '\'')
            {
                ++at;
                continue;
            }
            // A value runs to the next matching quote, or to the end of the buffer if it is never
            // closed. It counts towards this tag's attributes and towards m_Values for the whole
            // buffer, and too many values are reported as TOO_MANY_NODES.
            const char* close = Find(at + 1, *at);
            if (static_cast<std::size_t>(close - at - 1) > oxSETTINGS_MAX_ITEM)
                return oxSettingsShape::TOO_LONG;
            if (++attributes > oxSETTINGS_MAX_ATTRIBUTES)
                return oxSettingsShape::TOO_MANY_ATTRIBUTES;
            if (++m_Values > oxSETTINGS_MAX_VALUES)
                return oxSettingsShape::TOO_MANY_NODES;
            at = close == m_End ? m_End : close + 1;
        }
        if (static_cast<std::size_t>(at - start) > oxSETTINGS_MAX_TAG)
            return oxSettingsShape::TOO_LONG;
        // A tag left open at the end of the file opens nothing the parser
        // accepts.
        m_At = at == m_End ? m_End : at + 1;
        if (at == m_End)
            return oxSettingsShape::FITS;
        if (closing)
        {
            // End tags count no node, and the depth never drops below zero, so stray end tags give
            // no extra depth.
            if (m_Depth > 0)
                --m_Depth;
            return oxSettingsShape::FITS;
        }
        // at[-1] is the character before '>', and it stays in the buffer because at starts past
        // m_At. A slash there marks an empty-element tag, which opens no depth but still counts as
        // a node.
        if (at[-1] != '/' && ++m_Depth > oxSETTINGS_MAX_DEPTH)
            return oxSettingsShape::TOO_DEEP;
        return Node();
    }

    const char* m_At;
    const char* m_End;
    std::size_t m_Depth = 0;
    std::size_t m_Nodes = 0;
    std::size_t m_Values = 0;
};
}

oxSettingsShape oxCheckSettingsShape(const char* data, std::size_t size)
{
    // Null data counts as fitting; otherwise a NUL byte anywhere in the size bytes fails before
    // any scanning.
    if (!data)
        return oxSettingsShape::FITS;
    if (std::memchr(data, '\0', size))
        return oxSettingsShape::NULL_BYTE;
    return Scanner(data, size).Run();
}
