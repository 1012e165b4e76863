#include "contents/Zoom.h"

#include "contents/Viewer.h"
#include "rtf/pictures/PictureDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QResizeEvent>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

namespace karnowex::contents {

namespace {

constexpr double kStep = 1.1;
constexpr double kLeast = 0.5;
constexpr double kMost = 4.0;

// A letter's mean width and a line's height, in ems of its font; and the letters a line loses
// to wrapping at a word's end. Measured against Qt's layout of the book's longest chapter.
constexpr double kLetterEm = 0.5;
constexpr double kLineEm = 1.15;
constexpr double kWrapLetters = 3;
// Characters come into a chapter still being built between two looks at its height.
constexpr int kUnforeseenCharacters = 4096;

// What a block's height depends on, at zoom 1, apart from the width its lines wrap at. Lengths
// in pixels at zoom 1.
struct BlockShape {
    double advance = 0;  // its letters' widths end to end
    double letter = 0;   // its widest letter
    double line = 0;     // a line's height
    double extra = 0;    // the spacing above and below it
    double fixed = 0;    // a table cell's fixed width; 0: a share of the viewer's
    double share = 1;    // of the viewer's width
    double inset = 0;    // margins, indents and a cell's padding inside that width
    double word = 0;     // a table cell's longest word, which its column is never narrower than
    int letters = 0;
    int table = -1;      // the table and cell it stands in, or -1
    int row = 0;
    int column = 0;
};

double fontPixels(const QTextCharFormat& format, const QTextDocument& document, double dpi) {
    const QFont font = format.font().resolve(document.defaultFont());
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return std::max(1.0, font.pointSizeF()) * dpi / 72;
}

BlockShape shapeOf(const QTextBlock& block, const QTextDocument& document, double dpi) {
    BlockShape shape;
    double picture = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            picture = std::max(picture, image.height());
            shape.advance += image.width();
            shape.letter = std::max(shape.letter, image.width());
            shape.letters += fragment.length();
            continue;
        }
        const double pixels = fontPixels(format, document, dpi);
        shape.advance += fragment.length() * kLetterEm * pixels;
        shape.letter = std::max(shape.letter, kLetterEm * pixels);
        shape.line = std::max(shape.line, kLineEm * pixels);
        shape.letters += fragment.length();
    }
    if (shape.line == 0)
        shape.line = kLineEm * fontPixels(block.charFormat(), document, dpi);
    const QTextBlockFormat format = block.blockFormat();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::FixedHeight:
        shape.line = format.lineHeight();
        break;
    case QTextBlockFormat::MinimumHeight:
        shape.line = std::max(shape.line, format.lineHeight());
        break;
    case QTextBlockFormat::ProportionalHeight:
        shape.line *= format.lineHeight() / 100;
        break;
    case QTextBlockFormat::LineDistanceHeight:
        shape.line += format.lineHeight();
        break;
    default:
        break;
    }
    shape.line = std::max(shape.line, picture);
    shape.extra = std::max(0.0, format.topMargin()) + std::max(0.0, format.bottomMargin());
    shape.inset = std::max(0.0, format.leftMargin()) + std::max(0.0, format.rightMargin()) +
                  format.indent() * document.indentWidth();
    // A first line's indent takes room from that line alone.
    shape.advance += std::abs(format.textIndent());
    if (auto* table = qobject_cast<QTextTable*>(document.frameAt(block.position()))) {
        const QTextTableCell cell = table->cellAt(block.position());
        const QTextTableFormat tableFormat = table->format();
        const QList<QTextLength> widths = tableFormat.columnWidthConstraints();
        shape.table = table->firstPosition();
        shape.row = cell.row();
        shape.column = cell.column();
        shape.inset += 2 * (tableFormat.cellPadding() + tableFormat.border());
        double fixed = 0;
        bool allFixed = cell.column() + cell.columnSpan() <= widths.size();
        for (int c = cell.column(); allFixed && c < cell.column() + cell.columnSpan(); ++c) {
            allFixed = widths[c].type() == QTextLength::FixedLength;
            fixed += widths[c].rawValue();
        }
        if (allFixed) {
            shape.fixed = fixed;
        } else {
            shape.share = double(std::max(1, cell.columnSpan())) / std::max(1, table->columns());
            const QString text = block.text();
            qsizetype longest = 0, run = 0;
            for (const QChar c : text) {
                run = c.isSpace() ? 0 : run + 1;
                longest = std::max(longest, run);
            }
            shape.word = longest * (shape.letters > 0 ? shape.advance / shape.letters : 0);
        }
    }
    return shape;
}

} // namespace

// The blocks' shapes are kept for the document shown, and looked at again only from where it
// has changed: a chapter still coming in is foreseen at each slice for what that slice adds.
class HeightForesight {
public:
    void forget() { document_ = nullptr; }
    void changedFrom(int position) {
        if (!document_)
            return;
        const int block = document_->findBlock(position).blockNumber();
        if (block >= 0 && block < static_cast<int>(blocks_.size()))
            blocks_.resize(block);
    }

    double height(const QTextDocument& document, double dpi, double factor, int width) {
        if (&document != document_ || dpi != dpi_) {
            document_ = &document;
            dpi_ = dpi;
            blocks_.clear();
        }
        for (QTextBlock block = document.findBlockByNumber(static_cast<int>(blocks_.size()));
             block.isValid(); block = block.next())
            blocks_.push_back(shapeOf(block, document, dpi));
        const double margin = document.documentMargin() * factor;
        const double across = std::max(1.0, width - 2 * margin);
        double total = 2 * margin;
        // A table's row is as tall as its tallest cell.
        int table = -1, row = 0, column = 0;
        double cell = 0, tallest = 0;
        for (const BlockShape& shape : blocks_) {
            if (shape.table != table || shape.row != row) {
                total += std::max(tallest, cell);
                tallest = cell = 0;
            } else if (shape.column != column) {
                tallest = std::max(tallest, cell);
                cell = 0;
            }
            table = shape.table;
            row = shape.row;
            column = shape.column;
            const double room =
                (shape.fixed > 0 ? shape.fixed * factor
                                 : std::max(across * shape.share, shape.word * factor)) -
                shape.inset * factor;
            const double letter = shape.letter * factor;
            const double usable = std::max(letter, room - kWrapLetters * letter);
            const double lines =
                usable <= letter ? std::max(1, shape.letters)
                                 : std::max(1.0, std::ceil(shape.advance * factor / usable));
            const double height = (lines * shape.line + shape.extra) * factor;
            if (shape.table < 0)
                total += height;
            else
                cell += height;
        }
        return total + std::max(tallest, cell);
    }

private:
    const QTextDocument* document_ = nullptr;
    double dpi_ = 0;
    std::vector<BlockShape> blocks_;
};

// A device that is never painted on: only its resolution is asked for, by the layout.
class ZoomDevice : public QPaintDevice {
public:
    explicit ZoomDevice(const QPaintDevice& screen) : screen_(screen) {}
    void setFactor(double factor) { factor_ = factor; }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return static_cast<int>(std::lround(screen_.logicalDpiX() * factor_));
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return static_cast<int>(std::lround(screen_.logicalDpiY() * factor_));
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmWidth:
            return screen_.width();
        case PdmHeight:
            return screen_.height();
        case PdmWidthMM:
            return screen_.widthMM();
        case PdmHeightMM:
            return screen_.heightMM();
        case PdmNumColors:
            return screen_.colorCount();
        case PdmDepth:
            return screen_.depth();
        default:
            return 0;
        }
    }

private:
    const QPaintDevice& screen_;
    double factor_ = 1.0;
};

Zoom::Zoom(Viewer& viewer, QObject* parent)
    : QObject(parent), viewer_(viewer), device_(std::make_unique<ZoomDevice>(*viewer.viewport())),
      foresight_(std::make_unique<HeightForesight>()) {
    viewer_.viewport()->installEventFilter(this);
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, &Zoom::layOut);
    connect(&viewer_, &Viewer::documentShown, this, [this] {
        pending_->stop();
        zoomed_ = nullptr;
        foresight_->forget();
        addedUnforeseen_ = 0;
        // Before the layout of what has come so far, so that it is never laid out at a zoom
        // that the rest of it is checked against only as it comes in.
        disconnect(growing_);
        growing_ = connect(viewer_.document(), &QTextDocument::contentsChange, this,
                [this](int from, int, int added) {
                    foresight_->changedFrom(from);
                    grown(added);
                });
        apply();
    });
    // The window of a chapter in segments moves into a document laid out at the zoom already.
    connect(&viewer_, &Viewer::windowMoved, this, [this] {
        foresight_->forget();
        addedUnforeseen_ = 0;
        disconnect(growing_);
        zoomed_ = viewer_.document();
        laidOutAt_ = factor_;
    });
    const auto key = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, viewer_.window());
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { askFor(stepped(1)); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { askFor(stepped(1)); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { askFor(stepped(-1)); });
    key(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { askFor(1.0); });
}

Zoom::~Zoom() = default;

void Zoom::zoomBy(int steps) {
    setFactor(stepped(steps));
}

void Zoom::reset() {
    setFactor(1.0);
}

double Zoom::stepped(int steps) const {
    double factor = std::clamp(factor_ * std::pow(kStep, steps), kLeast, kMost);
    return std::abs(factor - 1.0) < 0.01 ? 1.0 : factor;
}

void Zoom::setFactor(double factor) {
    if (factor == factor_ && !pending_->isActive())
        return;
    factor_ = factor;
    layOut();
}

void Zoom::askFor(double factor) {
    if (factor == factor_)
        return;
    const bool slow = lastLayoutMs_ > slowLayoutMs_;
    if (pending_->isActive() ||
        (slow && sinceLayout_.isValid() && sinceLayout_.elapsed() < lastLayoutMs_)) {
        // Ctrl+wheel notches and held keys come faster than a long chapter is laid out again:
        // those waiting in the event loop are laid out once, at the last zoom.
        factor_ = factor;
        pending_->start();
        return;
    }
    setFactor(factor);
}

double Zoom::foreseenHeight(double factor, int width) {
    const QTextDocument* document = viewer_.document();
    return document ? foresight_->height(*document, viewer_.viewport()->logicalDpiY(), factor, width)
                    : 0;
}

double Zoom::fitted(double factor, int width) {
    if (factor <= kLeast || foreseenHeight(factor, width) <= kSafeHeight)
        return factor;
    if (foreseenHeight(kLeast, width) > kSafeHeight)
        return kLeast;
    // The height grows with the zoom: the largest that fits, in thousandths, so that the same
    // width always gets the same zoom.
    int low = static_cast<int>(kLeast * 1000), high = static_cast<int>(std::floor(factor * 1000));
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (foreseenHeight(middle / 1000.0, width) <= kSafeHeight)
            low = middle;
        else
            high = middle - 1;
    }
    return low / 1000.0;
}

void Zoom::grown(int added) {
    addedUnforeseen_ += added;
    if (addedUnforeseen_ < kUnforeseenCharacters)
        return;
    addedUnforeseen_ = 0;
    const double factor = fitted(factor_, viewer_.viewport()->width());
    if (factor >= factor_)
        return;
    // Qt lays out what came in right after this, at the device's zoom: lowered now, it is laid
    // out at the zoom that fits, and the rest is laid out again at it a turn of the loop later.
    factor_ = factor;
    device_->setFactor(factor_);
    pending_->start();
}

void Zoom::layOut() {
    pending_->stop();
    factor_ = fitted(factor_, viewer_.viewport()->width());
    // A step that the chapter has no room for is not taken.
    if (zoomed_ && zoomed_ == viewer_.document() && factor_ == laidOutAt_)
        return;
    zoomed_ = nullptr;
    QElapsedTimer clock;
    clock.start();
    // The text grows or shrinks around the first line shown, which stays first.
    viewer_.keepTopLine([this] { apply(); });
    lastLayoutMs_ = clock.elapsed();
    sinceLayout_.start();
}

void Zoom::apply() {
    QTextDocument* document = viewer_.document();
    if (!document || document == zoomed_)
        return;
    factor_ = fitted(factor_, viewer_.viewport()->width());
    if (useFactor(*document))
        document->markContentsDirty(0, document->characterCount());
}

bool Zoom::useFactor(QTextDocument& document) {
    zoomed_ = &document;
    laidOutAt_ = factor_;
    device_->setFactor(factor_);
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    if (factor_ == 1.0 && !layout->paintDevice())
        return false;
    layout->setPaintDevice(factor_ == 1.0 ? nullptr : device_.get());
    // Metafile charts are kept as images drawn at their shown size: at a new zoom they are drawn
    // again at the new size, so they stay sharp instead of being stretched.
    if (auto* pictures = qobject_cast<rtf::PictureDocument*>(&document))
        pictures->setPictureScale(std::max<qreal>(1, qGuiApp->devicePixelRatio()) * factor_);
    return true;
}

bool Zoom::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's new size comes here before the viewer wraps the lines again at its width:
    // a narrower one that the chapter has no room for at this zoom gets a zoom that fits, which
    // that layout then uses.
    if (watched == viewer_.viewport() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        QTextDocument* document = viewer_.document();
        if (document && resize->size().width() < resize->oldSize().width()) {
            const double factor = fitted(factor_, resize->size().width());
            if (factor < factor_) {
                pending_->stop();
                factor_ = factor;
                useFactor(*document);
            }
        }
    }
    if (watched == viewer_.viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0)
                askFor(stepped(steps));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace karnowex::contents
