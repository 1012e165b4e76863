#pragma once

#include <QByteArray>
#include <memory>

class QTextDocument;

namespace karnowex::rtf {
class SlicedLoad;
}

namespace karnowex::contents {

// Reads a chapter into `document` as far as its first screen, and returns the loading that
// builds the rest of it from the event loop; one whose kind() is empty could read it neither
// as RTF nor as text.
std::unique_ptr<rtf::SlicedLoad> loadFirstScreen(QByteArray bytes, QTextDocument& document);

} // namespace karnowex::contents
