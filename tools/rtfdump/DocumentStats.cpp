#include "DocumentStats.h"

#include "rtf/pictures/PictureDocument.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

void countFrame(QTextFrame* frame, DocumentStats& stats) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            ++stats.tables;
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() == r && cell.column() == c)
                        ++stats.cells;
                }
        }
        countFrame(child, stats);
    }
}

} // namespace

DocumentStats countDocument(QTextDocument& document) {
    DocumentStats stats;
    stats.characters = document.characterCount();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        ++stats.paragraphs;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                stats.pictures += it.fragment().length();
    }
    countFrame(document.rootFrame(), stats);
    if (auto* pictures = qobject_cast<karnowex::rtf::PictureDocument*>(&document)) {
        QElapsedTimer clock;
        clock.start();
        const auto counts = pictures->drawMetafiles();
        stats.metafileMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        stats.metafilesDrawn = counts.drawn;
        stats.metafilesFailed = counts.failed;
    }
    return stats;
}
