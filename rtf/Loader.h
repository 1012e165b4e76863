#pragma once

#include <QByteArrayView>
#include <optional>

class QTextDocument;

namespace karnowex::rtf {

enum class LoadKind { Rtf, PlainText };

// Whether the viewer reads the stream as RTF: it begins with "{\rtf".
bool isRtf(QByteArrayView bytes);

// Replaces the document's whole content with the stream as the viewer shows it: read as RTF when
// it begins with "{\rtf", otherwise as plain Windows-1251 text. Returns nothing when the stream
// can be read neither way; the document is then left empty.
std::optional<LoadKind> load(QByteArrayView bytes, QTextDocument& document);

} // namespace karnowex::rtf
