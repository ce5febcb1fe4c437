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

// The fullest configuration the program writes (3000 users, 250 groups,
// 3000 audio and 3000 security presets, the 64 colour and 1000
// user-interface presets an image carries, every name and description at
// its longest in quotes, every channel set) is a file of some 52 MB with
// about 135,000 elements and 1.1 million attribute values. The bounds on
// the whole file lie beyond that and keep the parser's time and memory in
// hand: every file under them is read or refused within seconds and well
// under a gigabyte (bench/bench_settingsfile measures the worst shapes).
// Bytes of the whole file; a larger one is refused before it is read. The
// parser's tree takes about eight times the bytes it is built from, so this
// keeps the fullest file within it with room and the largest one well
// under a gigabyte.
constexpr std::size_t oxSETTINGS_MAX_FILE = 80u * 1024 * 1024;
// Elements, texts, comments, CDATA sections and processing instructions
// of the whole file: every node the parser keeps.
constexpr std::size_t oxSETTINGS_MAX_NODES = 400000;
// Attribute values of the whole file.
constexpr std::size_t oxSETTINGS_MAX_VALUES = 2200000;
// Elements open at once, the root included.
constexpr std::size_t oxSETTINGS_MAX_DEPTH = 100;
// Bytes of one item as it stands in the file: an attribute value, a text
// between two tags, a comment, a CDATA section or a processing instruction.
constexpr std::size_t oxSETTINGS_MAX_ITEM = 64 * 1024;
// Bytes of one tag with its attributes: one value as long as an item may
// be, with room for the element's name and a few short values. The parser
// is handed the file in pieces of 1 KiB and reads a tag that a piece cuts
// again from its start with every further piece, so a file of long tags
// costs time with the square of their length.
constexpr std::size_t oxSETTINGS_MAX_TAG = oxSETTINGS_MAX_ITEM + 4096;
// Attributes of one element.
constexpr std::size_t oxSETTINGS_MAX_ATTRIBUTES = 256;
// Line breaks and references in one text, comment or instruction. (A text
// that is only white space is never joined; others are bounded below.)
constexpr std::size_t oxSETTINGS_MAX_TEXT_PIECES = 256;
// Bytes of a text that is not only white space, or of a CDATA section. The
// program writes neither (its values are attributes) and reads neither. The
// parser hands such a text over in pieces (the text before each line break
// or reference, and the break or reference itself) and the toolkit joins
// them one by one, copying the text so far each time: a long text of many
// pieces costs its length times its pieces, so it is kept short.
constexpr std::size_t oxSETTINGS_MAX_TEXT = 64;

enum class oxSettingsShape
{
    FITS,
    TOO_DEEP,
    TOO_LONG,
    TOO_MANY_ATTRIBUTES,
    TOO_MANY_PIECES,
    // More nodes or attribute values in all than the bounds above.
    TOO_MANY_NODES,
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
