#include "print/PrintJob.h"

#include "rtf/Loader.h"
#include "rtf/pictures/PictureDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <limits>

namespace karnowex::print {

namespace {

constexpr qsizetype kReadBytes = 16 * 1024;
// Layout is driven a few paragraphs at a time, so the clock is looked at often enough.
constexpr int kLayoutBlocks = 32;
// A page as it comes from the dialog without margins (a PDF file) gets these.
constexpr double kMarginMm = 15;
// The caption and the page number are set in this size, whatever the chapter's.
constexpr double kBandPoints = 9;
// Pictures are drawn for the paper at twice a screen's resolution, and a long chapter's may
// take longer to draw than a screen's: they are drawn page by page, and Cancel stops them.
constexpr double kPictureScale = 2;
constexpr qint64 kPictureDrawingMs = 60'000;

// What the document's pixels are: the screen's, where the chapter's point sizes were turned
// into pixels when it was laid out without a device of its own.
double screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// The stage a job goes back to when it is asked for pages again.
bool painting(PrintJob::Stage stage) {
    return stage == PrintJob::Stage::Painting || stage == PrintJob::Stage::Done;
}

} // namespace

PrintJob::PrintJob(std::unique_ptr<QTextDocument> document, QString caption)
    : document_(std::move(document)), caption_(std::move(caption)) {}

PrintJob::~PrintJob() {
    if (painter_ && painter_->isActive())
        cancel();
}

std::unique_ptr<PrintJob> PrintJob::chapter(QByteArray rtf, const QFont& font, QString caption) {
    auto document = std::make_unique<rtf::PictureDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    document->setPictureScale(kPictureScale);
    rtf::PictureDocument::Limits limits;
    limits.drawingMs = kPictureDrawingMs;
    document->setLimits(limits);
    QTextDocument& built = *document;
    std::unique_ptr<PrintJob> job(new PrintJob(std::move(document), std::move(caption)));
    job->bytes_ = rtf.size();
    job->loading_ = std::make_unique<rtf::SlicedLoad>(std::move(rtf), built, kReadBytes);
    job->read_ = kReadBytes;
    if (!job->loading_->kind())
        job->stage_ = Stage::Failed;
    else if (job->loading_->done())
        job->stage_ = Stage::LayingOut;
    return job;
}

std::unique_ptr<PrintJob> PrintJob::document(std::unique_ptr<QTextDocument> document,
                                             QString caption) {
    std::unique_ptr<PrintJob> job(new PrintJob(std::move(document), std::move(caption)));
    job->stage_ = Stage::LayingOut;
    return job;
}

void PrintJob::layOutFor(QPrinter& printer) {
    if (printer.pageLayout().margins(QPageLayout::Millimeter).isNull())
        printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                               QPageLayout::Millimeter);
    // Where the painter's origin is: the page's printable area, inside the margins.
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const double width = paint.width(), height = paint.height();
    bandFont_ = document_->defaultFont();
    bandFont_.setPointSizeF(kBandPoints);
    const double band = QFontMetricsF(bandFont_, &printer).height();
    const double gap = band;
    header_ = QRectF(0, 0, width, band);
    footer_ = QRectF(0, height - band, width, band);
    body_ = QRectF(0, band + gap, width, std::max(band, height - 2 * (band + gap)));
    scale_ = printer.logicalDpiY() / screenDpi();
    const QSizeF page(body_.width() / scale_, body_.height() / scale_);
    // A new page size lays the whole document out again, even the same size.
    if (document_->pageSize() != page) {
        document_->setPageSize(page);
        laidOutTo_ = 0;
        if (stage_ != Stage::Building && stage_ != Stage::Failed && stage_ != Stage::Cancelled)
            stage_ = Stage::LayingOut;
    }
}

void PrintJob::printTo(QPrinter& printer) {
    if (stage_ == Stage::Failed || stage_ == Stage::Cancelled)
        return;
    layOutFor(printer);
    printer_ = &printer;
    painted_ = 0;
    if (painting(stage_))
        stage_ = Stage::Ready;
}

bool PrintJob::step(qint64 nanoseconds) {
    QElapsedTimer clock;
    clock.start();
    const qint64 until = nanoseconds;
    auto due = [&] { return clock.nsecsElapsed() >= until; };
    for (;;) {
        switch (stage_) {
        case Stage::Building:
            if (!buildSome(until - clock.nsecsElapsed()))
                return false;
            stage_ = Stage::LayingOut;
            break;
        case Stage::LayingOut:
            if (document_->pageSize().isEmpty())
                return true; // nothing to lay out for yet
            if (!layOutSome(until - clock.nsecsElapsed()))
                return false;
            stage_ = Stage::Ready;
            break;
        case Stage::Ready: {
            if (!printer_)
                return true;
            const int pages = pageCount();
            const int from =
                printer_->printRange() == QPrinter::PageRange ? printer_->fromPage() : 0;
            const int to = printer_->printRange() == QPrinter::PageRange ? printer_->toPage() : 0;
            firstPage_ = std::clamp(from > 0 ? from - 1 : 0, 0, pages - 1);
            lastPage_ = std::clamp(to > 0 ? to - 1 : pages - 1, firstPage_, pages - 1);
            next_ = firstPage_;
            painted_ = 0;
            stage_ = Stage::Painting;
            break;
        }
        case Stage::Painting:
            if (!paintSome(until - clock.nsecsElapsed()))
                return false;
            painter_->end();
            painter_.reset();
            stage_ = Stage::Done;
            return true;
        case Stage::Done:
        case Stage::Failed:
        case Stage::Cancelled:
            return true;
        }
        if (due())
            return false;
    }
}

void PrintJob::finish() {
    while (!step(std::numeric_limits<qint64>::max())) {
    }
}

bool PrintJob::buildSome(qint64 nanoseconds) {
    QElapsedTimer clock;
    clock.start();
    do {
        read_ += kReadBytes;
        if (loading_->readOn(kReadBytes)) {
            loading_.reset();
            return true;
        }
    } while (clock.nsecsElapsed() < nanoseconds);
    // What is built so far is laid out now, when there is a page for it.
    loading_->pause();
    return false;
}

bool PrintJob::layOutSome(qint64 nanoseconds) {
    QElapsedTimer clock;
    clock.start();
    QAbstractTextDocumentLayout* layout = document_->documentLayout();
    QTextBlock block = document_->findBlock(laidOutTo_);
    while (block.isValid()) {
        for (int i = 0; i < kLayoutBlocks && block.next().isValid(); ++i)
            block = block.next();
        // Lays the document out as far as the block's end.
        layout->blockBoundingRect(block);
        laidOutTo_ = block.position() + block.length();
        block = block.next();
        if (clock.nsecsElapsed() >= nanoseconds && block.isValid())
            return false;
    }
    laidOutTo_ = document_->characterCount();
    return true;
}

bool PrintJob::paintSome(qint64 nanoseconds) {
    QElapsedTimer clock;
    clock.start();
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_)) {
            painter_.reset();
            stage_ = Stage::Failed;
            return false;
        }
    }
    while (next_ <= lastPage_) {
        if (next_ > firstPage_ && !printer_->newPage()) {
            cancel();
            stage_ = Stage::Failed;
            return false;
        }
        paintPage(next_);
        ++next_;
        ++painted_;
        if (clock.nsecsElapsed() >= nanoseconds && next_ <= lastPage_)
            return false;
    }
    return true;
}

void PrintJob::paintPage(int index) {
    QPainter& painter = *painter_;
    const QSizeF page = document_->pageSize();
    const QRectF view(0, index * page.height(), page.width(), page.height());
    painter.save();
    painter.translate(body_.topLeft());
    painter.scale(scale_, scale_);
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // Text without a colour of its own is black on paper, whatever the desktop's colours.
    context.palette.setColor(QPalette::Text, Qt::black);
    document_->documentLayout()->draw(&painter, context);
    painter.restore();

    painter.save();
    painter.setFont(bandFont_);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(bandFont_, painter.device());
    painter.drawText(header_, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(caption_, Qt::ElideRight, header_.width()));
    painter.drawText(footer_, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("%1 / %2").arg(index + 1).arg(pageCount()));
    painter.restore();
}

void PrintJob::cancel() {
    loading_.reset();
    if (painter_) {
        // A printer drops the job it was given; a file is removed rather than left with only
        // its first pages.
        printer_->abort();
        if (painter_->isActive())
            painter_->end();
        painter_.reset();
        if (printer_->outputFormat() == QPrinter::PdfFormat &&
            !printer_->outputFileName().isEmpty())
            QFile::remove(printer_->outputFileName());
    }
    stage_ = Stage::Cancelled;
}

double PrintJob::progress() const {
    switch (stage_) {
    case Stage::Building:
        return 0.4 * std::min(1.0, double(read_) / std::max<qsizetype>(1, bytes_));
    case Stage::LayingOut:
        return 0.4 + 0.2 * laidOutTo_ / std::max(1, document_->characterCount());
    case Stage::Ready:
        return 0.6;
    case Stage::Painting:
        return 0.6 + 0.4 * painted_ / std::max(1, lastPage_ - firstPage_ + 1);
    case Stage::Done:
    case Stage::Failed:
    case Stage::Cancelled:
        return 1;
    }
    return 1;
}

int PrintJob::pageCount() const {
    if (document_->pageSize().isEmpty())
        return 0;
    return std::max(1, document_->pageCount());
}

} // namespace karnowex::print
