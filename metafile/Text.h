#pragma once

#include "metafile/Records.h"

#include <QString>

namespace karnowex::metafile {

// Eight-bit text as the font's character set says: Russian (and the default set, which on the
// systems the book was written on is the Russian one) through Windows-1251, Western and the
// symbol set through Windows-1252.
QString decodeText(RecordView bytes, quint8 charset);

// Little-endian UTF-16, `count` code units.
QString decodeUtf16(RecordView bytes, qsizetype count);

} // namespace karnowex::metafile
