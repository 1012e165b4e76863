#include "contents/History.h"

namespace karnowex::contents {

void History::leave(const Place& left) {
    forward_.clear();
    if (!back_.empty() && back_.back() == left)
        return;
    back_.push_back(left);
    // The oldest place goes first; a run of a hundred jumps is far more than anyone walks back.
    if (back_.size() > kMostPlaces)
        back_.pop_front();
}

std::optional<Place> History::back(const Place& current) {
    if (back_.empty())
        return std::nullopt;
    const Place to = back_.back();
    back_.pop_back();
    forward_.push_back(current);
    return to;
}

std::optional<Place> History::forward(const Place& current) {
    if (forward_.empty())
        return std::nullopt;
    const Place to = forward_.back();
    forward_.pop_back();
    back_.push_back(current);
    return to;
}

} // namespace karnowex::contents
