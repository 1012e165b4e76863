/*
 * Assembles complete metafiles in memory, byte by byte, so that a test controls each field. A
 * filled buffer is handed to a builder's record function, which frames it with type and length,
 * pads it and appends it to the records so far. The named calls arrange their arguments and pass
 * through the same function, and each returns the builder, so records stand in the order of the
 * calls. The header depends on the total size, so it is made when the bytes are asked for, and
 * that can be done repeatedly. Values are narrowed by casts without a check.
 */
#pragma once

// Hand-assembled metafiles for tests, fuzz seeds and benchmarks: little-endian fields appended
// one by one, records framed with their lengths.
#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace karnowex::metafile::test {

// Calls chain on the same object. data() returns a reference into it, so the bytes of a temporary
// must be copied before the expression ends.
class Fields {
public:
    Fields& u8(quint8 v) { return raw(&v, 1); }
    Fields& u16(quint16 v) {
        uchar b[2];
        qToLittleEndian(v, b);
        return raw(b, 2);
    }
    Fields& i16(qint16 v) { return u16(static_cast<quint16>(v)); }
    Fields& u32(quint32 v) {
        uchar b[4];
        qToLittleEndian(v, b);
        return raw(b, 4);
    }
    Fields& i32(qint32 v) { return u32(static_cast<quint32>(v)); }
    Fields& f32(float v) {
        // Copies the bit pattern instead of converting the value: 0.5f becomes 0x3F000000, stored
        // as 00 00 00 3F.
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Fields& colour(QColor c) {
        // Red goes in the lowest byte and so comes first in the file: pure blue is stored as 00 00
        // FF 00.
        return u32(static_cast<quint32>(c.red() | c.green() << 8 | c.blue() << 16));
    }
    Fields& bytes(const QByteArray& b) {
        data_ += b;
        return *this;
    }
    // Writes neither a length nor a terminator. A character outside the basic plane takes two
    // units, which agrees with QString::size().
    Fields& utf16(const QString& s) {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    // Counts from the start of this buffer, so it aligns a record only if the record begins there.
    // An aligned buffer is left as it is.
    Fields& padTo(int multiple) {
        while (data_.size() % multiple)
            data_ += '\0';
        return *this;
    }
    const QByteArray& data() const { return data_; }
    qsizetype size() const { return data_.size(); }

private:
    Fields& raw(const void* p, int n) {
        data_.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray data_;
};

// A packed device-independent bitmap: a 40-byte info header, a palette, the rows bottom-up
// (or their run-length encoding).
inline QByteArray dib(int width, int height, int bits, const QByteArray& pixels,
                      const std::vector<QColor>& palette = {}, quint32 compression = 0) {
    // `pixels` is stored as given, so the caller pads each row to a multiple of four bytes and
    // puts the bottom row first.
    Fields f;
    f.u32(40).i32(width).i32(height).u16(1).u16(static_cast<quint16>(bits)).u32(compression)
        .u32(static_cast<quint32>(pixels.size())).i32(0).i32(0)
        .u32(static_cast<quint32>(palette.size())).u32(0);
    // Palette entries run blue, green, red, zero, the opposite order to colour().
    for (QColor c : palette)
        f.u8(static_cast<quint8>(c.blue())).u8(static_cast<quint8>(c.green()))
            .u8(static_cast<quint8>(c.red())).u8(0);
    return f.bytes(pixels).data();
}

// A Windows metafile: records of 16-bit words after an optional placeable header.
class Wmf {
public:
    // `bounds` in logical units and `inch` logical units an inch make a placeable file.
    explicit Wmf(QRect bounds = {}, int inch = 1440, int objects = 16)
        : bounds_(bounds), inch_(inch), objects_(objects) {}

    Wmf& record(quint16 function, const Fields& parameters = {}) {
        Fields r;
        const QByteArray& p = parameters.data();
        // The length is in words and includes the three of the record's own head. Five bytes of
        // parameters give 3 + 3 = 6 words, and the padding brings the 11 bytes to 12.
        r.u32(static_cast<quint32>(3 + (p.size() + 1) / 2)).u16(function).bytes(p).padTo(2);
        records_ += r.data();
        // The file header states the largest record, in words.
        maxRecord_ = std::max<qsizetype>(maxRecord_, r.size() / 2);
        return *this;
    }
    Wmf& words(quint16 function, std::initializer_list<int> values) {
        Fields f;
        for (int v : values)
            f.i16(static_cast<qint16>(v));
        return record(function, f);
    }
    // Common records, their arguments in reading order (the file keeps them reversed).
    Wmf& window(int x, int y, int w, int h) {
        return words(0x020B, {y, x}).words(0x020C, {h, w});
    }
    Wmf& pen(QColor c, int width = 0, int style = 0) {
        return record(0x02FA, Fields().u16(static_cast<quint16>(style)).i16(static_cast<qint16>(width)).i16(0).colour(c));
    }
    Wmf& brush(QColor c, int style = 0, int hatch = 0) {
        return record(0x02FC, Fields().u16(static_cast<quint16>(style)).colour(c).u16(static_cast<quint16>(hatch)));
    }
    // `escapement` in tenths of a degree, counter-clockwise.
    Wmf& font(int height, quint8 charset, const QByteArray& face = "Arial", int weight = 400,
              int escapement = 0) {
        Fields f;
        // 18 bytes of fixed fields, then the name and its terminator: "Arial" makes 24 bytes. The
        // angle is written twice, for the line of text and for the characters.
        f.i16(static_cast<qint16>(height)).i16(0).i16(static_cast<qint16>(escapement))
            .i16(static_cast<qint16>(escapement)).i16(static_cast<qint16>(weight))
            .u8(0).u8(0).u8(0).u8(charset).u8(0).u8(0).u8(0).u8(0x22).bytes(face).u8(0);
        return record(0x02FB, f);
    }
    Wmf& select(int index) { return words(0x012D, {index}); }
    Wmf& rectangle(int l, int t, int r, int b) { return words(0x041B, {b, r, t, l}); }
    Wmf& extTextOut(int x, int y, const QByteArray& text) {
        Fields f;
        // The count is that of the text's bytes. If it is odd, record() adds a byte that is not
        // counted.
        f.i16(static_cast<qint16>(y)).i16(static_cast<qint16>(x)).u16(static_cast<quint16>(text.size())).u16(0).bytes(text);
        return record(0x0A32, f);
    }

    QByteArray bytes() const {
        Fields out;
        // The default rectangle is null and leaves the placeable header out.
        if (!bounds_.isNull()) {
            Fields p;
            // QRect's right and bottom are the last units inside, so 1 is added to store the outer
            // edges: a width of 100 from 0 gives 99 + 1 = 100.
            p.u32(0x9AC6CDD7).u16(0).i16(static_cast<qint16>(bounds_.left()))
                .i16(static_cast<qint16>(bounds_.top())).i16(static_cast<qint16>(bounds_.right() + 1))
                .i16(static_cast<qint16>(bounds_.bottom() + 1)).u16(static_cast<quint16>(inch_)).u32(0);
            // The checksum is the exclusive or of the ten words before it, so it can be added only
            // when those 20 bytes are complete.
            quint16 sum = 0;
            for (int i = 0; i < 20; i += 2)
                sum ^= qFromLittleEndian<quint16>(p.data().constData() + i);
            out.bytes(p.u16(sum).data());
        }
        const QByteArray eof = QByteArray::fromHex("030000000000");
        // The header takes 9 words. The size adds the records and the closing one but not the
        // placeable header: a file without records has 9 + 3 = 12 words.
        out.u16(1).u16(9).u16(0x0300)
            .u32(static_cast<quint32>(9 + (records_.size() + eof.size()) / 2))
            .u16(static_cast<quint16>(objects_)).u32(static_cast<quint32>(maxRecord_)).u16(0);
        return out.bytes(records_).bytes(eof).data();
    }

private:
    QRect bounds_;
    int inch_, objects_;
    QByteArray records_;
    // The closing record has 3 words, so no file has a smaller maximum.
    qsizetype maxRecord_ = 3;
};

// An enhanced metafile: a header record giving the frame, then records of 32-bit fields.
class Emf {
public:
    // `frame` in hundredths of a millimetre; the reference device has 96 pixels an inch.
    explicit Emf(QRect frame = QRect(0, 0, 2540, 2540)) : frame_(frame) {}

    Emf& record(quint32 type, const Fields& fields = {}) {
        Fields r;
        // The length is in bytes, with 8 for type and length and the fields rounded up to a
        // multiple of four: 5 bytes of fields give 8 + 8 = 16.
        r.u32(type).u32(static_cast<quint32>(8 + ((fields.size() + 3) & ~3))).bytes(fields.data()).padTo(4);
        records_ += r.data();
        ++count_;
        return *this;
    }
    // Bytes as they are, for records that lie about their length.
    Emf& raw(const QByteArray& bytes) {
        // Counted as one record whatever it holds, and not padded, so the caller looks after the
        // alignment of what follows.
        records_ += bytes;
        ++count_;
        return *this;
    }
    Emf& ints(quint32 type, std::initializer_list<qint32> values) {
        Fields f;
        for (qint32 v : values)
            f.i32(v);
        return record(type, f);
    }
    Emf& pen(quint32 index, QColor c, int width = 0, int style = 0) {
        // The caller picks the slot, unlike in Wmf, where it follows from the order of creation.
        return record(38, Fields().u32(index).u32(static_cast<quint32>(style)).i32(width).i32(0).colour(c));
    }
    Emf& brush(quint32 index, QColor c, int style = 0, int hatch = 0) {
        return record(39, Fields().u32(index).u32(static_cast<quint32>(style)).colour(c).u32(static_cast<quint32>(hatch)));
    }
    Emf& font(quint32 index, int height, quint8 charset, const QString& face = "Arial") {
        Fields f;
        f.u32(index).i32(height).i32(0).i32(0).i32(0).i32(400).u8(0).u8(0).u8(0).u8(charset)
            .u8(0).u8(0).u8(0).u8(0x22);
        Fields name;
        // At most 31 units of the name are kept, so at least one zero is left to end it in the
        // field of 32.
        name.utf16(face.left(31));
        QByteArray n = name.data();
        n.resize(64, '\0');
        return record(82, f.bytes(n));
    }
    // The cast keeps the bits, so stock objects such as 0x80000008 pass through unchanged.
    Emf& select(quint32 index) { return ints(37, {static_cast<qint32>(index)}); }
    Emf& rectangle(int l, int t, int r, int b) { return ints(43, {l, t, r, b}); }
    Emf& textW(int x, int y, const QString& text, quint32 align = 0) {
        // Alignment is part of the playing state: a call with 0 writes no record and keeps what an
        // earlier call set.
        if (align)
            ints(22, {static_cast<qint32>(align)});
        Fields f;
        f.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1); // bounds, graphics mode, scales
        // The 76 is where the text starts, counted from the start of the record: 8 bytes of head,
        // 28 of the line above and 40 of this statement.
        f.i32(x).i32(y).u32(static_cast<quint32>(text.size())).u32(76).u32(0)
            .i32(0).i32(0).i32(0).i32(0).u32(0);
        return record(84, f.utf16(text));
    }

    QByteArray bytes() const {
        Fields header;
        const QByteArray eof = Fields().u32(14).u32(20).u32(0).u32(0x10).u32(20).data();
        // Multiplied before dividing, as these are whole numbers: 10160 * 96 / 2540 = 384 pixels.
        const int pxW = frame_.width() * 96 / 2540, pxH = frame_.height() * 96 / 2540;
        // The pixel bounds include their last column and row, hence the - 1. These fields fill the
        // 88 bytes stated as the header's length. The record count adds 2 for this header and the
        // closing record, which count_ leaves out.
        header.u32(1).u32(88).i32(0).i32(0).i32(pxW - 1).i32(pxH - 1)
            .i32(frame_.left()).i32(frame_.top()).i32(frame_.right()).i32(frame_.bottom())
            .u32(0x464D4520).u32(0x10000)
            .u32(static_cast<quint32>(88 + records_.size() + eof.size()))
            .u32(static_cast<quint32>(count_ + 2)).u16(16).u16(0).u32(0).u32(0).u32(0)
            .i32(1920).i32(1080).i32(508).i32(286);
        return header.bytes(records_).bytes(eof).data();
    }

private:
    QRect frame_;
    QByteArray records_;
    int count_ = 0;
};

} // namespace karnowex::metafile::test
