#include "chapter/ChapterModel.h"

#include "rtf/Loader.h"

#include <QTextDocument>
#include <algorithm>
#include <numeric>

namespace karnowex::chapter {

namespace {

// Pixels at the viewer's usual width (760) and zoom, before any segment has been measured,
// fitted to the sample book's segments laid out there (median error 0.7 %): a letter of the
// body, one in a cell (columns are narrower), a paragraph's spacing and the part of its last
// line, a cell paragraph's share (cells stand side by side, so most of theirs overlap).
constexpr double kPerCharacter = 0.20;
constexpr double kPerCellCharacter = 0.34;
constexpr double kPerParagraph = 17;
constexpr double kPerCellParagraph = 1;

} // namespace

ChapterModel::ChapterModel(QByteArray bytes, qsizetype segmentBytes, qint64 segmentLetters)
    : bytes_(std::move(bytes)), rtf_(rtf::isRtf(bytes_)) {
    if (rtf_)
        cuts_ = rtf::findCuts(bytes_, segmentBytes, segmentLetters);
    takeCuts();
}

ChapterModel::ChapterModel(QByteArray bytes, rtf::Cuts cuts)
    : bytes_(std::move(bytes)), rtf_(rtf::isRtf(bytes_)) {
    if (rtf_) {
        // A stopped pass that found no point knows no segment: the chapter is cut whole.
        cuts_ = cuts.complete || !cuts.points.empty() ? std::move(cuts) : cut(bytes_);
    }
    takeCuts();
}

rtf::Cuts ChapterModel::cut(const QByteArray& bytes, size_t mostPoints) {
    if (!rtf::isRtf(bytes))
        return {};
    return rtf::findCuts(bytes, kSegmentBytes, kSegmentLetters, nullptr,
                         std::max<size_t>(mostPoints, 1));
}

void ChapterModel::takeCuts() {
    if (rtf_) {
        complete_ = cuts_.complete;
        notes_ = cuts_.notes;
        shapes_ = cuts_.shapes;
    } else {
        cuts_ = {};
    }
    if (shapes_.empty()) {
        // Plain text is one segment: its lines are its paragraphs.
        rtf::SegmentShape shape;
        shape.characters = bytes_.size();
        shape.paragraphs = bytes_.count('\n') + 1;
        shapes_.push_back(shape);
    }
    built_.assign(shapes_.size(), false);
    measured_.assign(shapes_.size(), -1);
}

size_t ChapterModel::index(int segment) const {
    return static_cast<size_t>(std::clamp(segment, 0, count() - 1));
}

qsizetype ChapterModel::start(int segment) const {
    if (isNotes(segment))
        return bytes_.size();
    const size_t i = index(segment);
    return i == 0 || cuts_.points.empty() ? 0 : cuts_.points[i - 1].offset;
}

qsizetype ChapterModel::end(int segment) const {
    if (isNotes(segment))
        return bytes_.size();
    const size_t i = index(segment);
    return i < cuts_.points.size() ? cuts_.points[i].offset : bytes_.size();
}

void ChapterModel::build(int segment, QTextDocument& document) const {
    if (!rtf_) {
        rtf::load(bytes_, document);
        return;
    }
    rtf::loadSegments(bytes_, cuts_, index(segment), index(segment), document);
}

std::vector<int> ChapterModel::build(int first, int last, QTextDocument& document) const {
    if (!rtf_) {
        rtf::load(bytes_, document);
        return {0, document.characterCount()};
    }
    return rtf::loadSegments(bytes_, cuts_, index(first), index(last), document);
}

int ChapterModel::segmentOfAnchor(const QString& name) const {
    return cuts_.anchors.value(name, -1);
}

std::vector<int> ChapterModel::builtSegments() const {
    std::vector<int> built;
    for (int i = 0; i < count(); ++i)
        if (built_[static_cast<size_t>(i)])
            built.push_back(i);
    return built;
}

double ChapterModel::estimate(int segment) const {
    const rtf::SegmentShape& shape = shapes_[index(segment)];
    const double guess = static_cast<double>(shape.characters) * kPerCharacter +
                         static_cast<double>(shape.cellCharacters) * kPerCellCharacter +
                         static_cast<double>(shape.paragraphs) * kPerParagraph +
                         static_cast<double>(shape.cellParagraphs) * kPerCellParagraph +
                         shape.pictures;
    const double calibration = estimatedSum_ > 0 ? measuredSum_ / estimatedSum_ : 1.0;
    return guess * calibration;
}

double ChapterModel::height(int segment) const {
    const double measured = measured_[index(segment)];
    return measured >= 0 ? measured : estimate(segment);
}

void ChapterModel::measure(int segment, double height) {
    const size_t i = index(segment);
    if (measured_[i] >= 0)
        return;
    // The calibration is the ratio of what was measured to the first guess, so it is taken
    // before this measure changes it.
    const double calibration = estimatedSum_ > 0 ? measuredSum_ / estimatedSum_ : 1.0;
    const double guess = estimate(segment) / calibration;
    measured_[i] = std::max(0.0, height);
    if (guess > 0) {
        measuredSum_ += measured_[i];
        estimatedSum_ += guess;
    }
}

void ChapterModel::forgetMeasures() {
    std::fill(measured_.begin(), measured_.end(), -1.0);
    // Laid out anew, the chapter is taller or shorter than its estimates by another ratio: the
    // first segments measured again set it.
    measuredSum_ = estimatedSum_ = 0;
}

double ChapterModel::top(int segment) const {
    double y = 0;
    for (int i = 0; i < std::min(segment, count()); ++i)
        y += height(i);
    return y;
}

double ChapterModel::totalHeight() const {
    return top(count());
}

std::pair<int, double> ChapterModel::segmentAt(double y) const {
    double top = 0;
    for (int i = 0; i < count(); ++i) {
        const double h = height(i);
        if (y < top + h || i == count() - 1)
            return {i, std::clamp(y - top, 0.0, h)};
        top += h;
    }
    return {0, 0};
}

} // namespace karnowex::chapter
