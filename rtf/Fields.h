#pragma once

#include <QString>

namespace karnowex::rtf {

// What a HYPERLINK field's instruction points at: `HYPERLINK "url"` gives the URL,
// `HYPERLINK \l "bookmark"` gives "#bookmark", switches such as \o "tip" are passed over. Any other
// field gives an empty string: only hyperlinks change how a field's result is shown.
QString hyperlinkTarget(const QString& instruction);

} // namespace karnowex::rtf
