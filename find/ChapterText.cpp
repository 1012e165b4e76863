#include "find/ChapterText.h"

#include "rtf/Loader.h"
#include "rtf/PlainText.h"

#include <QTextDocument>
#include <algorithm>

namespace karnowex::find {

namespace {

// About this many characters of context each side, cut at a word's edge.
constexpr qsizetype kContext = 40;

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// White space and pictures read as single spaces, the edges kept so words keep apart; a run
// with a line's end in it (between paragraphs, and between a table's cells) as " · ", so the
// cells of a row do not run together.
QString oneLine(QStringView text) {
    QString line;
    line.reserve(text.size());
    enum { None, Space, Break } pending = None;
    const auto flush = [&] {
        if (pending == Break)
            line += QString::fromUtf8(" \u00B7 ");
        else if (pending == Space)
            line += u' ';
        pending = None;
    };
    for (const QChar c : text) {
        if (isLineEnd(c))
            pending = Break;
        else if (c.isSpace() || c == QChar::ObjectReplacementCharacter)
            pending = std::max(pending, Space);
        else {
            flush();
            line += c;
        }
    }
    flush();
    return line.toHtmlEscaped();
}

} // namespace

ChapterText makeChapterText(int number, QString plain) {
    ChapterText chapter;
    chapter.number = number;
    chapter.folded = fold(plain);
    chapter.plain = std::move(plain);
    return chapter;
}

QString viewerText(QByteArrayView bytes) {
    if (rtf::isRtf(bytes))
        return rtf::toPlainText(bytes);
    // Rare and small: such a chapter is read the way the viewer reads it, into a document.
    QTextDocument document;
    rtf::load(bytes, document);
    return document.toPlainText();
}

QString snippet(const QString& plain, qsizetype start, qsizetype end) {
    start = std::clamp<qsizetype>(start, 0, plain.size());
    end = std::clamp<qsizetype>(end, start, plain.size());
    qsizetype from = std::max<qsizetype>(start - kContext, 0);
    while (from > 0 && from < start && !plain[from - 1].isSpace())
        ++from;
    qsizetype to = std::min<qsizetype>(end + kContext, plain.size());
    while (to < plain.size() && to > end && !plain[to].isSpace())
        --to;
    const QStringView text(plain);
    return QString("%1%2<b>%3</b>%4%5")
        .arg(from > 0 ? QString("… ") : QString(), oneLine(text.sliced(from, start - from)),
             oneLine(text.sliced(start, end - start)), oneLine(text.sliced(end, to - end)),
             to < plain.size() ? QString(" …") : QString());
}

} // namespace karnowex::find
