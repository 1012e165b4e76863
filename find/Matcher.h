#pragma once

#include <QStringView>
#include <vector>

namespace karnowex::find {

// Where a folded query occurs in a folded text: the start of every match, in order, each match
// beginning after the one before ends. Literal: no character of the query means anything else.
std::vector<qint32> findAll(QStringView foldedText, QStringView foldedQuery);

} // namespace karnowex::find
