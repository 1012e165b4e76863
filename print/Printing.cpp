#include "print/Printing.h"

#include "contents/ContentsTable.h"
#include "contents/Viewer.h"
#include "platform/Resources.h"
#include "print/PrintJob.h"
#include "print/SelectionDocument.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>

namespace karnowex::print {

namespace {

// A slice of the print's work between two turns of the event loop.
constexpr qint64 kSliceNanoseconds = 30'000'000;
// A print that is over before this shows no progress.
constexpr int kProgressAfterMs = 400;
constexpr int kProgressSteps = 1000;

} // namespace

Printing::Printing(QWidget& window, const platform::Environment& env, Guard guard)
    : QObject(&window), window_(window), env_(env), guard_(std::move(guard)) {
    tree_ = window.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    viewer_ = window.findChild<contents::Viewer*>(QStringLiteral("RichEdit1"));

    print_ = new QAction(tr("Print…"), this);
    print_->setObjectName(QStringLiteral("Print"));
    print_->setShortcut(QKeySequence::Print);
    print_->setShortcutContext(Qt::WindowShortcut);
    connect(print_, &QAction::triggered, this, &Printing::print);
    // The window's own key, as find's are: no menu gains an item.
    window.addAction(print_);

    preview_ = new QAction(tr("Print preview"), this);
    preview_->setObjectName(QStringLiteral("PrintPreview"));
    connect(preview_, &QAction::triggered, this, &Printing::preview);

    if (viewer_)
        connect(viewer_, &contents::Viewer::contextMenuShowing, this, &Printing::addToMenu);
}

Printing::~Printing() = default;

void Printing::addToMenu(QMenu* menu) {
    const bool enabled = canPrint();
    print_->setEnabled(enabled);
    preview_->setEnabled(enabled);
    menu->addSeparator();
    menu->addAction(print_);
    menu->addAction(preview_);
}

bool Printing::canPrint() const {
    if (viewer_ && viewer_->textCursor().hasSelection())
        return true;
    return tree_ && contents::entryAt(contents::entryIndex(*tree_, tree_->currentItem())).kind ==
                        contents::EntryKind::Document;
}

std::unique_ptr<PrintJob> Printing::makeJob(bool selection) const {
    const QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
    const QString caption = item ? item->text(0) : QString();
    if (selection && viewer_ && viewer_->textCursor().hasSelection())
        return PrintJob::document(SelectionDocument::copy(viewer_->textCursor()), caption);
    if (!tree_)
        return nullptr;
    const contents::Entry entry = contents::entryAt(contents::entryIndex(*tree_, item));
    if (entry.kind != contents::EntryKind::Document)
        return nullptr;
    // The chapter as it lies in the executable, which is what the working file holds.
    const auto bytes = platform::findResource(env_, entry.document, "FILE");
    // The font the viewer gives a chapter where it names none.
    const QFont font = viewer_ ? viewer_->font() : QFont();
    return PrintJob::chapter(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<qsizetype>(bytes.size())),
                             font, caption);
}

void Printing::print() {
    if (busy_ || !canPrint())
        return;
    guard_([this] {
        QPrinter printer(QPrinter::HighResolution);
        const bool hasSelection = viewer_ && viewer_->textCursor().hasSelection();
        QPrintDialog dialog(&printer, &window_);
        if (hasSelection) {
            dialog.setOption(QAbstractPrintDialog::PrintSelection);
            printer.setPrintRange(QPrinter::Selection);
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        std::unique_ptr<PrintJob> job = makeJob(printer.printRange() == QPrinter::Selection);
        if (!job)
            return;
        job->printTo(printer);
        run(*job, tr("Printing…"));
    });
}

void Printing::preview() {
    if (busy_ || !canPrint())
        return;
    guard_([this] {
        std::unique_ptr<PrintJob> job = makeJob(true);
        if (!job)
            return;
        QPrinter printer(QPrinter::HighResolution);
        job->layOutFor(printer);
        if (!run(*job, tr("Preparing the pages…")))
            return;
        QPrintPreviewDialog dialog(&printer, &window_);
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&job](QPrinter* target) {
            job->printTo(*target);
            job->finish();
        });
        // Room for a page a reader can read, on whatever screen the window is.
        if (const QScreen* screen = window_.screen())
            dialog.resize(screen->availableSize() * 4 / 5);
        dialog.exec();
    });
}

bool Printing::run(PrintJob& job, const QString& label) {
    busy_ = true;
    QProgressDialog progress(label, tr("Cancel"), 0, kProgressSteps, &window_);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    bool cancelled = false;
    while (!job.step(kSliceNanoseconds)) {
        progress.setValue(static_cast<int>(job.progress() * kProgressSteps));
        // The window repaints and the dialog's Cancel is heard between two slices.
        QCoreApplication::processEvents();
        if (progress.wasCanceled()) {
            job.cancel();
            cancelled = true;
            break;
        }
    }
    busy_ = false;
    if (job.stage() == PrintJob::Stage::Failed) {
        QMessageBox::warning(&window_, QStringLiteral("Karnowex"),
                             tr("The pages could not be printed."));
        return false;
    }
    return !cancelled;
}

} // namespace karnowex::print
