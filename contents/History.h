#pragma once

#include "contents/TopLine.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace karnowex::contents {

// A place read: the entry of the contents tree whose choice showed it, and the first line shown
// (none for a section heading, whose viewer is empty).
struct Place {
    int entry = -1;
    TopLine line;

    friend bool operator==(const Place&, const Place&) = default;
};

// The places read in this run that Back and Forward go through, as a browser keeps them: a jump
// records the place it leaves and forgets what lay ahead; Back and Forward move between the two
// lists. Nothing is stored beyond the run.
class History {
public:
    static constexpr std::size_t kMostPlaces = 100;

    // A jump leaves `left`: Back comes to it next, and nothing is ahead any more. The same
    // place left twice in a row is kept once.
    void leave(const Place& left);
    // Where Back goes from `current`, which Forward then comes back to; none at the start.
    std::optional<Place> back(const Place& current);
    // Where Forward goes from `current`; none unless Back was the last move.
    std::optional<Place> forward(const Place& current);

    std::size_t behind() const { return back_.size(); }
    std::size_t ahead() const { return forward_.size(); }

private:
    // Takes the nearest place of `from`, and keeps `current` on `to` to come back to.
    static std::optional<Place> step(std::deque<Place>& from, std::deque<Place>& to,
                                     const Place& current);

    std::deque<Place> back_;    // the newest last
    std::deque<Place> forward_; // the nearest last
};

} // namespace karnowex::contents
