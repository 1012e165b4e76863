#include "rtf/build/HeightBudget.h"

#include <algorithm>

namespace karnowex::rtf {

namespace {

// A line in the narrowest cell holds a few letters; a paragraph's lines are counted as if each
// held this many.
constexpr double kLettersPerNarrowLine = 4;

} // namespace

double HeightBudget::take(double height, double lines, double floor) {
    if (height <= floor)
        return height;
    lines = std::max(1.0, lines);
    const double left = std::max(0.0, kTotal - spent_);
    const double allowed = std::clamp(floor + left / lines, floor, height);
    spent_ += (allowed - floor) * lines;
    return allowed;
}

double HeightBudget::picture(double height, qsizetype lines) {
    return take(height, static_cast<double>(lines), kSpentPicture);
}

double HeightBudget::space(double height) {
    return take(height, 1, kFree);
}

double HeightBudget::lineHeight(double height, qsizetype characters) {
    return take(height, 1 + static_cast<double>(characters) / kLettersPerNarrowLine, kFree);
}

double HeightBudget::tallLetters(double height, qsizetype characters) {
    return take(height, 1 + static_cast<double>(characters), kFree);
}

bool HeightBudget::tableText(double height) {
    if (tableTextSpent_ + height > kTableText)
        return false;
    tableTextSpent_ += height;
    return true;
}

} // namespace karnowex::rtf
