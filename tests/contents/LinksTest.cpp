/*
 * Checks the link helpers against small documents built by hand. One test hands selections of a
 * fixed page to selectedLink and compares the address it returns. The other runs isFollowable and
 * isFootnoteReference on plain strings, then looks up a footnote's mark and its note with
 * anchorPosition and noteText. No window is shown, since the helpers are given only cursors,
 * documents and strings. Expected positions are character offsets, so changing a word in a
 * document shifts them.
 */
#include "contents/Links.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace karnowex::contents;

namespace {

// "see " + a link to https://example.org/a in two fragments ("the " in bold, "site") + " or " +
// a link to mailto:x@example.org + "."
struct Page {
    // The text comes out as "see the site or mail.": the first link covers 4 to 12 with its
    // fragments meeting at 8, and the mail link covers 16 to 20. The test's cases are written
    // against these offsets.
    Page() {
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("see "));
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("https://example.org/a"));
        QTextCharFormat bold = link;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(QStringLiteral("the "), bold);
        cursor.insertText(QStringLiteral("site"), link);
        // The empty format is passed explicitly: without it the cursor would go on writing in the
        // link's own format, and the link would run on past 12.
        cursor.insertText(QStringLiteral(" or "), QTextCharFormat());
        link.setAnchorHref(QStringLiteral("mailto:x@example.org"));
        cursor.insertText(QStringLiteral("mail"), link);
        cursor.insertText(QStringLiteral("."), QTextCharFormat());
    }
    // The anchor is set at `from` and the caret at `to`, so a `from` greater than `to` gives a
    // selection made backwards.
    QTextCursor select(int from, int to) {
        QTextCursor cursor(&document);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        return cursor;
    }
    QTextDocument document;
};

} // namespace

TEST(Links, ASelectionIsALinkOnlyWhenItCoversItExactly) {
    Page page;
    const struct {
        const char* name;
        int from, to;
        const char* link;
    } cases[] = {
        {"the whole link, across its two fragments", 4, 12, "https://example.org/a"},
        {"backwards", 12, 4, "https://example.org/a"},
        {"the mail link", 16, 20, "mailto:x@example.org"},
        {"part of a link", 4, 8, ""},
        {"a link and the text after it", 4, 13, ""},
        {"the text before a link with it", 3, 12, ""},
        {"plain text", 0, 3, ""},
        {"nothing selected", 6, 6, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectedLink(page.select(c.from, c.to)), QString::fromUtf8(c.link)) << c.name;
}

TEST(Links, WhatIsFollowedAndWhatANoteShows) {
    EXPECT_TRUE(isFollowable(QStringLiteral("#footnote-1")));
    EXPECT_TRUE(isFollowable(QStringLiteral("https://example.org")));
    EXPECT_FALSE(isFollowable(QStringLiteral("#")));
    EXPECT_FALSE(isFollowable(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(isFootnoteReference(QStringLiteral("footnote-ref-12")));
    EXPECT_FALSE(isFootnoteReference(QStringLiteral("footnote-12")));

    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat mark;
    mark.setAnchor(true);
    mark.setAnchorNames({QStringLiteral("footnote-ref-1")});
    mark.setAnchorHref(QStringLiteral("#footnote-1"));
    cursor.insertText(QStringLiteral("1"), mark);
    cursor.insertBlock();
    QTextCharFormat note;
    note.setAnchor(true);
    note.setAnchorNames({QStringLiteral("footnote-1")});
    note.setAnchorHref(QStringLiteral("#footnote-ref-1"));
    cursor.insertText(QStringLiteral("1"), note);
    cursor.insertText(QStringLiteral(" The   note\twith <b>marks</b>."), QTextCharFormat());

    // The mark is character 0 and the paragraph break character 1, so the note's paragraph, and
    // the anchor at its head, begin at 2.
    EXPECT_EQ(anchorPosition(document, QStringLiteral("footnote-1")), 2);
    // Looked for from the paragraph holding a position on: the mark is in the one before.
    EXPECT_EQ(anchorPosition(document, QStringLiteral("footnote-ref-1"), 3), -1);
    EXPECT_EQ(anchorPosition(document, QStringLiteral("footnote-ref-1")), 0);
    EXPECT_EQ(noteText(document, QStringLiteral("#footnote-1")),
              QStringLiteral("1 The note with <b>marks</b>."));
    // Back from the note: its mark has no note to show; nor has a note not built yet.
    EXPECT_EQ(noteText(document, QStringLiteral("#footnote-ref-1")), QString());
    EXPECT_EQ(noteText(document, QStringLiteral("#footnote-2")), QString());
}
