/*
 * Turns the bytes of text and font records into strings and font objects. The font reader serves
 * both formats: `width` sets the size of its integers and also picks the decoder for the face
 * name.
 */
#include "metafile/Text.h"

#include "metafile/Players.h"

#include "platform/Cp1251.h"

namespace karnowex::metafile {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 ... 0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString decodeText(RecordView bytes, quint8 charset) {
    QString text(bytes.size(), Qt::Uninitialized);
    const uchar* d = bytes.data();
    const bool western = charset == 0 || charset == 2;
    const auto& cp1251 = platform::cp1251Table();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = d[i];
        char16_t c;
        if (!western)
            c = cp1251[b];
        else if (b >= 0x80 && b < 0xA0)
            c = kCp1252High[b - 0x80];
        else
            c = b;
        text[i] = QChar(c);
    }
    return text;
}

QString decodeUtf16(RecordView bytes, qsizetype count) {
    // Clamping to whole units keeps each read inside the view: 5 bytes with a count of 32 give 2
    // characters, and the odd byte is dropped.
    count = std::min(count, bytes.size() / 2);
    QString text(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        text[i] = QChar(bytes.u16(2 * i));
    return text;
}

GdiObject readLogFont(RecordView& r, qsizetype at, int width) {
    GdiObject o;
    o.type = GdiObject::Type::Font;
    LogFont& f = o.font;
    // Indexes count LOGFONT integers, so weight is 4; number 3, the orientation, is not read.
    const auto integer = [&](int i) {
        return width == 2 ? static_cast<double>(r.i16(at + 2 * i)) : static_cast<double>(r.i32(at + 4 * i));
    };
    f.height = integer(0);
    f.width = integer(1);
    f.escapement = integer(2);
    f.weight = static_cast<int>(integer(4));
    const qsizetype bytes = at + 5 * width;
    f.italic = r.u8(bytes);
    f.underline = r.u8(bytes + 1);
    f.strikeOut = r.u8(bytes + 2);
    f.charset = r.u8(bytes + 3);
    f.pitchAndFamily = r.u8(bytes + 7);
    const qsizetype face = bytes + 8;
    if (width == 2) {
        qsizetype length = 0;
        // The name may fill all 32 bytes or stop at the record's end without a zero. has() tests
        // that without marking `r` short, so such a font still passes the caller's ok().
        while (length < 32 && r.has(face + length, 1) && r.data()[face + length] != 0)
            ++length;
        f.face = decodeText(r.sub(face, length), f.charset).trimmed();
    } else {
        // If the record ends before the name, the length is negative and sub() gives an empty
        // view. `r` is already short then, from the byte reads above.
        const QString name = decodeUtf16(r.sub(face, std::min<qsizetype>(64, r.size() - face)), 32);
        const qsizetype end = name.indexOf(QChar(0));
        f.face = (end >= 0 ? name.left(end) : name).trimmed();
    }
    return o;
}

} // namespace karnowex::metafile
