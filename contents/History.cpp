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
    return step(back_, forward_, current);
}

std::optional<Place> History::forward(const Place& current) {
    return step(forward_, back_, current);
}

std::optional<Place> History::step(std::deque<Place>& from, std::deque<Place>& to,
                                   const Place& current) {
    if (from.empty())
        return std::nullopt;
    const Place next = from.back();
    from.pop_back();
    to.push_back(current);
    return next;
}

} // namespace karnowex::contents
