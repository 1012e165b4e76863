#include "contents/Viewer.h"

#include "contents/Disposal.h"

#include <QScrollBar>
#include <QTextDocument>

namespace karnowex::contents {

Viewer::Viewer(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    // Selecting and copying stay; links are plain text here, nothing is ever opened from them.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar stays in place, greyed out while the whole text fits, so the text never jumps
    // sideways when a longer chapter comes.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &Viewer::updateScrollBarEnabled);
    clearDocument();
}

Viewer::~Viewer() = default;

std::unique_ptr<QTextDocument> Viewer::newDocument() const {
    auto document = std::make_unique<QTextDocument>();
    // Nobody edits a chapter: an undo record of every insertion would only cost time and memory.
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font());
    return document;
}

void Viewer::showDocument(std::unique_ptr<QTextDocument> document) {
    // Only documents of our own are handed on; the control frees its first, empty one itself.
    QTextDocument* old = this->document();
    const bool ours = old && old->parent() == this;
    // Parented to the viewer and not to the text control, which would free it right here, on
    // the UI thread, at the next swap.
    document->setParent(this);
    setDocument(document.release());
    if (ours) {
        old->setParent(nullptr);
        disposeInBackground(std::unique_ptr<QTextDocument>(old));
    }
    updateScrollBarEnabled();
}

void Viewer::clearDocument() {
    showDocument(newDocument());
}

void Viewer::updateScrollBarEnabled() {
    const QScrollBar* bar = verticalScrollBar();
    verticalScrollBar()->setEnabled(bar->maximum() > bar->minimum());
}

} // namespace karnowex::contents
