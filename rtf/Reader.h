#pragma once

#include <QByteArrayView>

namespace karnowex::rtf {

class Builder;

// Reads an RTF stream in one pass and drives the builder with what a word processor would show.
// It never fails: malformed input shows as much as could be read, and a stream cut short ends
// as if its groups had been closed there.
void read(QByteArrayView bytes, Builder& builder);

} // namespace karnowex::rtf
