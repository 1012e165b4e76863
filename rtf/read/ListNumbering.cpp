#include "rtf/read/ListNumbering.h"

#include <algorithm>

namespace karnowex::rtf {

QString listNumber(int32_t n, int32_t format) {
    switch (format) {
    case 1:
    case 2: {
        static constexpr std::pair<int, const char*> kRoman[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        if (n <= 0 || n >= 4000)
            return QString::number(n);
        QString out;
        for (const auto& [value, letters] : kRoman)
            for (; n >= value; n -= value)
                out += QLatin1String(letters);
        return format == 1 ? out.toUpper() : out;
    }
    case 3:
    case 4: {
        if (n <= 0 || n > 26 * 100)
            return QString::number(n);
        // Word's letters run a..z, then aa..zz, and so on.
        const QChar letter(static_cast<char16_t>((format == 3 ? u'A' : u'a') + (n - 1) % 26));
        return QString((n - 1) / 26 + 1, letter);
    }
    case 23:
    case 255:
        return {};
    case 22:
        return n >= 0 && n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
    default:
        return QString::number(n);
    }
}

void ListNumbering::beginList() {
    lists_.emplace_back();
}

void ListNumbering::setListId(int32_t id) {
    if (!lists_.empty())
        lists_.back().id = id;
}

ListLevel* ListNumbering::beginLevel() {
    if (lists_.empty() || lists_.back().levels.size() >= static_cast<size_t>(kListLevels))
        return nullptr;
    return &lists_.back().levels.emplace_back();
}

void ListNumbering::beginOverride() {
    overrideLevels_.clear();
    overrideLevels_.reserve(kListLevels); // the reader keeps a pointer to the level it reads
}

ListNumbering::OverrideLevel* ListNumbering::beginOverrideLevel() {
    if (overrideLevels_.size() >= static_cast<size_t>(kListLevels))
        return nullptr;
    return &overrideLevels_.emplace_back();
}

void ListNumbering::addOverride(int32_t ls, int32_t listId) {
    overrides_[ls] = Override{listId, std::move(overrideLevels_)};
    overrideLevels_.clear();
}

QString ListNumbering::next(int32_t ls, int level) {
    const auto found = overrides_.find(ls);
    const Override* over = found == overrides_.end() ? nullptr : &found->second;
    const int32_t id = over ? over->listId : ls;
    const auto list =
        std::find_if(lists_.begin(), lists_.end(), [&](const List& l) { return l.id == id; });
    if (list == lists_.end() || list->levels.empty())
        return {};
    const auto at = [](int l) { return static_cast<size_t>(l); };
    const auto overridden = [&](int l) -> const OverrideLevel* {
        return over && at(l) < over->levels.size() ? &over->levels[at(l)] : nullptr;
    };
    const auto levelAt = [&](int l) -> const ListLevel& {
        const OverrideLevel* o = overridden(l);
        return o && o->whole ? o->level : list->levels[at(l)];
    };
    const auto startAt = [&](int l) {
        const OverrideLevel* o = overridden(l);
        return o && (o->start || o->whole) ? o->level.start : list->levels[at(l)].start;
    };
    const int levels = static_cast<int>(list->levels.size());
    auto& counters = counters_[ls];
    if (counters.empty())
        counters.assign(kListLevels, 0);
    level = std::clamp(level, 0, levels - 1);
    // A level counts on from its start; every deeper level starts again.
    counters[at(level)] = counters[at(level)] == 0 ? startAt(level) : counters[at(level)] + 1;
    for (int l = level + 1; l < kListLevels; ++l)
        counters[at(l)] = 0;
    QString label;
    for (const QChar c : levelAt(level).label) {
        const int l = c.unicode();
        if (l >= kListLevels)
            label += c;
        else if (l < levels)
            label +=
                listNumber(counters[at(l)] == 0 ? startAt(l) : counters[at(l)], levelAt(l).format);
    }
    return label;
}

} // namespace karnowex::rtf
