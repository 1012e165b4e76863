#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace karnowex::rtf {

// Word keeps nine levels a list.
inline constexpr int kListLevels = 9;

// One level of a list in \listtable.
struct ListLevel {
    int32_t format =
        0; // \levelnfc: 0 decimal, 1/2 Roman, 3/4 letters, 22 two digits, 23 bullet, 255 none
    int32_t start = 1; // \levelstartat
    // \leveltext as written, (is a \u character, value), until the level's font is known.
    std::vector<std::pair<bool, char32_t>> written;
    // The decoded label: a character below kListLevels stands for the number of that level.
    QString label;
};

// The numbering that \listtable and \listoverridetable define, and the count of each list as
// its paragraphs are read. Word writes each number into the paragraph's \listtext as well; the
// label made here is for paragraphs that come without one.
class ListNumbering {
public:
    void beginList();
    void setListId(int32_t id);
    // A new level of the list begun last, or nullptr past the ninth.
    ListLevel* beginLevel();
    // One level of a \listoverride (\lfolevel): its start alone, or the whole level.
    struct OverrideLevel {
        ListLevel level;
        bool start = false; // \levelstartat (\listoverridestartat)
        bool whole = false; // a \listlevel of its own (\listoverrideformat)
    };
    // A \listoverride begins.
    void beginOverride();
    // The next \lfolevel of the override being read, level 0 first; nullptr past the ninth.
    OverrideLevel* beginOverrideLevel();
    // \listoverride: paragraphs with \lsN follow the list \listid, with the levels read since
    // beginOverride in place of the list's own.
    void addOverride(int32_t ls, int32_t listId);

    // Counts one paragraph of list \lsN at the level and returns its label ("3.", "4.a", "•"),
    // empty when the list is unknown or its level shows none.
    QString next(int32_t ls, int level);

    // The count of each list so far, by \ls, a number per level: what a reading begun after
    // some of a list's paragraphs goes on from.
    using Counters = std::unordered_map<int32_t, std::vector<int32_t>>;
    const Counters& counters() const { return counters_; }
    void setCounters(Counters counters) { counters_ = std::move(counters); }

private:
    struct List {
        int32_t id = 0;
        std::vector<ListLevel> levels;
    };
    struct Override {
        int32_t listId = 0;
        std::vector<OverrideLevel> levels;
    };
    std::vector<List> lists_;
    std::unordered_map<int32_t, Override> overrides_;            // by \ls
    std::vector<OverrideLevel> overrideLevels_;                  // of the override being read
    Counters counters_; // \ls -> a number per level
};

// A number as a level's format writes it.
QString listNumber(int32_t n, int32_t format);

} // namespace karnowex::rtf
