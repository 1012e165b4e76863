#include "contents/History.h"

#include <gtest/gtest.h>
#include <optional>

using namespace karnowex::contents;

namespace {

Place at(int entry, int position = 0) {
    return {entry, {position, 0}};
}

} // namespace

TEST(History, BackAndForwardWalkThePlacesLeftAsABrowserDoes) {
    History history;
    EXPECT_EQ(history.back(at(1)), std::nullopt); // nothing read before
    // Chapter 1 at its start, then its line 500, chapter 7, chapter 7 further down.
    history.leave(at(1));
    history.leave(at(1, 500));
    history.leave(at(7));
    const Place now = at(7, 80);

    EXPECT_EQ(history.back(now), at(7));
    EXPECT_EQ(history.back(at(7)), at(1, 500));
    EXPECT_EQ(history.forward(at(1, 500)), at(7));
    EXPECT_EQ(history.forward(at(7)), now);
    EXPECT_EQ(history.forward(now), std::nullopt);

    // Back twice, then a new jump: what lay ahead is forgotten.
    history.back(now);
    history.back(at(7));
    history.leave(at(1, 500));
    EXPECT_EQ(history.ahead(), 0u);
    EXPECT_EQ(history.back(at(3)), at(1, 500));
    EXPECT_EQ(history.back(at(1, 500)), at(1));
}

TEST(History, KeepsTheNewestHundredPlacesAndNoRepeats) {
    History history;
    for (int i = 0; i < 250; ++i) {
        history.leave(at(1, i));
        history.leave(at(1, i)); // the same place left again, as Ctrl+Home at the start
    }
    EXPECT_EQ(history.behind(), History::kMostPlaces);
    std::optional<Place> place;
    Place current = at(2);
    int walked = 0;
    while (const auto back = history.back(current)) {
        place = back;
        current = *back;
        ++walked;
    }
    EXPECT_EQ(walked, 100);
    EXPECT_EQ(place, at(1, 150)); // the oldest kept
    // Back and Forward only move places between the two lists: never more than a hundred.
    EXPECT_EQ(history.behind() + history.ahead(), History::kMostPlaces);
}
