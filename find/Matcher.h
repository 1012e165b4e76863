#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace karnowex::find {

// What the find bar's buttons ask of a match beyond its folded text.
struct FindOptions {
    bool matchCase = false; // letters as typed: "Счет" finds no "счет" (ё still reads as е)
    bool wholeWords = false; // no letter or digit right before or after a word of the query
    friend bool operator==(const FindOptions&, const FindOptions&) = default;
};

// A query as the matcher takes it.
struct Query {
    QString folded; // as foldQuery gives it: what the search runs on
    QString cased;  // the same characters with the letters' case as typed
    FindOptions options;
    bool isEmpty() const { return folded.isEmpty(); }
    friend bool operator==(const Query&, const Query&) = default;
};

Query makeQuery(QStringView typed, FindOptions options = {});

// Where a folded query occurs in a folded text: the start of every match, in order, each match
// beginning after the one before ends. Literal: no character of the query means anything else.
std::vector<qint32> findAll(QStringView foldedText, QStringView foldedQuery);

// The character of the original text that folded character `i` came from.
using OriginalAt = std::function<QChar(qint32 i)>;

// The same under the query's options. `original` is asked only when case matters, once for
// each character of a match the folded text alone accepts.
std::vector<qint32> findAll(QStringView foldedText, const Query& query, const OriginalAt& original);

} // namespace karnowex::find
