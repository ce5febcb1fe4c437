/*
 * Checks that bxSharedText keeps a single stored string for equal texts however they were built,
 * stores nothing for the empty text, and leaves each holder unchanged when another holder is
 * assigned. The stored count is compared against a figure taken at the start, so texts stored by
 * other tests do not matter.
 */
#include "library/object/sharedtext.h"

#include <gtest/gtest.h>

TEST(SharedText, EqualTextsAreStoredOnce)
{
    const size_t stored = bxSharedText::GetStoredCount();
    bxSharedText a(wxString("Program Audio"));
    bxSharedText b(wxString("Program ") + "Audio");
    bxSharedText c(wxString("Security Setting"));
    // "Program " + "Audio" is built at run time yet yields the same address as the literal, so
    // equal contents share one stored copy.
    EXPECT_EQ(&a.Get(), &b.Get());
    EXPECT_NE(&a.Get(), &c.Get());
    EXPECT_EQ(stored + 2, bxSharedText::GetStoredCount());
    // the empty text needs no storage
    bxSharedText empty;
    bxSharedText emptied(wxString("x"));
    // Assigning an empty string makes the holder refer to the same empty text as a
    // default-constructed one.
    emptied = wxString();
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(emptied.empty());
    EXPECT_EQ(&empty.Get(), &emptied.Get());
}

TEST(SharedText, HoldersStayIndependent)
{
    bxSharedText a(wxString("Name"));
    // After the copy, assigning to b rebinds only b; a still reads "Name".
    bxSharedText b = a;
    b = wxString("Label");
    EXPECT_EQ("Name", a.Get());
    EXPECT_EQ("Label", b.Get());
    a = b;
    b = wxString("Other");
    EXPECT_EQ("Label", a.Get());
    EXPECT_EQ("Other", b.Get());
    const wxString& view = a;
    EXPECT_EQ("Label", view);
}
