#ifndef OX_COMMON_SETTINGSSHAPE_H
#define OX_COMMON_SETTINGSSHAPE_H

// The outline of a settings file, checked on its bytes before the XML
// parser sees them. A settings file is a few levels deep and its longest
// value (the window layout) is a few kB. The toolkit's parser takes
// quadratic time over one long value, one element with very many attributes
// or one text in very many pieces, and the tree it builds frees itself
// recursively, so a file far outside that outline could hang or crash the
// program. It is refused instead, before a tree exists.

#include <cstddef>

// Elements open at once, the root included.
constexpr std::size_t oxSETTINGS_MAX_DEPTH = 100;
// Bytes of one item as it stands in the file: an attribute value, a text
// between two tags, a comment, a CDATA section or a processing instruction.
constexpr std::size_t oxSETTINGS_MAX_ITEM = 64 * 1024;
// Bytes of one tag with its attributes.
constexpr std::size_t oxSETTINGS_MAX_TAG = 4 * oxSETTINGS_MAX_ITEM;
// Attributes of one element.
constexpr std::size_t oxSETTINGS_MAX_ATTRIBUTES = 256;
// Line breaks and references in one text: the parser hands each piece
// over on its own and the toolkit joins them one by one.
constexpr std::size_t oxSETTINGS_MAX_TEXT_PIECES = 256;

enum class oxSettingsShape
{
    FITS,
    TOO_DEEP,
    TOO_LONG,
    TOO_MANY_ATTRIBUTES,
    TOO_MANY_PIECES,
    // A document type declaration can define entities that expand into
    // elements, which would hide the nesting from this check; settings
    // files have none.
    DECLARATION,
    // A null byte: XML in a byte encoding holds none, but a text in UTF-16
    // does, and there a byte that reads as a quote or a '<' may be half of
    // another character, which would hide the outline from this check.
    NULL_BYTE,
};

// Scans the bytes as the XML parser would tokenise them. A file that is
// not XML at all may fit; the parser refuses it afterwards.
oxSettingsShape oxCheckSettingsShape(const char* data, std::size_t size);

#endif
