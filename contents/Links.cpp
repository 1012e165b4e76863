#include "contents/Links.h"

#include "contents/TopLine.h"
#include "platform/Opener.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <vector>

namespace karnowex::contents {

namespace {

// The reader names a footnote's reference in the text "footnote-ref-N" and its note
// "footnote-N", each a link to the other.
const QString kFootnoteReference = QStringLiteral("footnote-ref-");
const QString kFootnote = QStringLiteral("footnote-");
// A footnote's tool tip shows this much of the note at most.
constexpr qsizetype kMostNoteCharacters = 600;

// The address of the link the character at `position` belongs to; empty for none.
QString hrefAt(const QTextDocument& document, int position) {
    if (position < 0 || position >= document.characterCount() - 1)
        return {};
    QTextCursor at(const_cast<QTextDocument*>(&document));
    at.setPosition(position + 1); // a cursor has the format of the character before it
    const QTextCharFormat format = at.charFormat();
    return format.isAnchor() ? format.anchorHref() : QString();
}

} // namespace

bool isFollowable(const QString& href) {
    if (href.startsWith(QLatin1Char('#')))
        return href.size() > 1;
    return platform::isOpenableAddress(href);
}

bool isFootnoteReference(const QString& name) {
    return name.startsWith(kFootnoteReference);
}

int anchorPosition(const QTextDocument& document, const QString& name, int from) {
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
        }
    }
    return -1;
}

QString noteText(const QTextDocument& document, const QString& link) {
    if (!link.startsWith(QLatin1Char('#') + kFootnote) ||
        link.startsWith(QLatin1Char('#') + kFootnoteReference))
        return {};
    const int position = anchorPosition(document, link.mid(1));
    if (position < 0)
        return {};
    QString text = document.findBlock(position).text().simplified();
    if (text.size() > kMostNoteCharacters)
        text = text.left(kMostNoteCharacters - 1) + QChar(0x2026);
    return text;
}

QTextCursor linkOnScreen(const QTextEdit& view, bool next) {
    // The links between the first and the last line on screen, each of one or more fragments
    // of the same address side by side.
    struct Link {
        int start = 0;
        int end = 0;
    };
    std::vector<Link> links;
    const QTextDocument& document = *view.document();
    const QWidget& viewport = *view.viewport();
    const int first = textAt(view, QPoint(0, 0)).position();
    const int last = textAt(view, QPoint(viewport.width(), viewport.height())).position();
    QString href;
    for (QTextBlock block = document.findBlock(first); block.isValid(); block = block.next()) {
        if (block.position() > last)
            break;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const int start = fragment.position();
            const int end = start + fragment.length();
            if (end <= first || start > last)
                continue;
            if (!format.isAnchor() || !isFollowable(format.anchorHref())) {
                href.clear();
                continue;
            }
            if (!links.empty() && links.back().end == start && format.anchorHref() == href)
                links.back().end = end;
            else
                links.push_back({start, end});
            href = format.anchorHref();
        }
    }
    // From the link chosen last while it is on screen, or else from the edge of the screen.
    const QTextCursor caret = view.textCursor();
    const bool chosen = !selectedLink(caret).isEmpty() && caret.selectionEnd() > first &&
                        caret.selectionStart() <= last;
    const Link* to = nullptr;
    if (next) {
        for (const Link& link : links)
            if (!chosen || link.start > caret.selectionStart()) {
                to = &link;
                break;
            }
    } else {
        for (auto it = links.rbegin(); it != links.rend(); ++it)
            if (!chosen || it->start < caret.selectionStart()) {
                to = &*it;
                break;
            }
    }
    if (!to)
        return {};
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(to->start);
    cursor.setPosition(to->end, QTextCursor::KeepAnchor);
    return cursor;
}

QString selectedLink(const QTextCursor& cursor) {
    if (!cursor.hasSelection() || !cursor.document())
        return {};
    const QTextDocument& document = *cursor.document();
    // Every character of the selection belongs to the same link, and the characters just
    // outside it do not.
    const QString href = hrefAt(document, cursor.selectionStart());
    if (!isFollowable(href))
        return {};
    for (int p = cursor.selectionStart() + 1; p < cursor.selectionEnd(); ++p)
        if (hrefAt(document, p) != href)
            return {};
    if (hrefAt(document, cursor.selectionStart() - 1) == href ||
        hrefAt(document, cursor.selectionEnd()) == href)
        return {};
    return href;
}

} // namespace karnowex::contents
