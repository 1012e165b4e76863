#pragma once

#include "chapter/ChapterModel.h"

#include <memory>
#include <vector>

class QTextDocument;

namespace karnowex::contents {

// The part of a long chapter the viewer holds: a few consecutive segments built into one
// document, and where each of them starts in it. Places outside it are chapter positions
// (segment and offset), which a window holding their segment turns into document positions.
class ChapterWindow {
public:
    explicit ChapterWindow(std::shared_ptr<chapter::ChapterModel> model);

    chapter::ChapterModel& model() { return *model_; }
    // The same chapter cut further: the segments the window holds are the same ones.
    void adopt(std::shared_ptr<chapter::ChapterModel> model);
    const chapter::ChapterModel& model() const { return *model_; }
    int first() const { return first_; }
    int last() const { return last_; }
    bool holds(int segment) const { return segment >= first_ && segment <= last_; }
    bool holdsStart() const { return first_ == 0; }
    bool holdsEnd() const { return last_ == model_->count() - 1; }

    // Builds segments first..last into `document`, replacing what it held, and takes them for
    // the window.
    void build(int first, int last, QTextDocument& document);
    // Takes for the window segments first..last that the model has built into `document`
    // already, beginning at `starts`.
    void take(int first, int last, std::vector<int> starts, const QTextDocument& document);

    // Where a chapter position is in the window's document; clamped into the window.
    int documentPosition(const chapter::Position& position) const;
    // The chapter position of a place in the window's document.
    chapter::Position chapterPosition(int documentPosition) const;
    int segmentStart(int segment) const;
    int segmentEnd(int segment) const;

    // Takes the heights of the window's segments that `document` has laid out, at the width and
    // zoom its layout has now; true when any height known changed. A new width or zoom forgets
    // what was measured at the old one.
    bool measure(const QTextDocument& document, int width);
    // The height of the chapter above the window, measured where known and estimated elsewhere.
    double above() const { return model_->top(first_); }

private:
    std::shared_ptr<chapter::ChapterModel> model_;
    int first_ = 0;
    int last_ = -1;
    std::vector<int> starts_; // of first_..last_ in the document, then its end
    int measuredWidth_ = -1;
    double measuredDpi_ = -1;
};

// How tall the document is laid out so far, without laying out any more of it (Qt's own
// documentSize() lays out the rest first).
double laidOutHeight(const QTextDocument& document);
// Whether the document's last paragraph is laid out, and with it all of it.
bool laidOutToEnd(const QTextDocument& document);

// The top of the paragraph or table holding `position`, in a document's layout coordinates;
// negative when that part of the document is not laid out yet.
double laidOutTop(const QTextDocument& document, int position);

} // namespace karnowex::contents
