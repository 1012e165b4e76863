/*
 * Turns a device-independent bitmap into a QImage. Both entry points parse the header with
 * readHeader into a DibHeader, which supplies the sizes, masks and palette layout to the later
 * steps. decodePackedDib uses it to find where the pixels begin and hands the two parts to
 * decodeDib, which parses the header again. There the compression picks one of three ways: Qt's
 * image reader for embedded files, decodeRunLength, or a loop over rows of equal length. Failure
 * is reported as a null image, so callers must test for it.
 */
#include "metafile/Dib.h"

#include <QBuffer>
#include <QImageReader>
#include <array>
#include <bit>

namespace karnowex::metafile {

namespace {

// Two header layouts in one shape. The height is kept positive, with the direction in topDown, and
// headerSize ends up as the offset of the colour table, past any masks that follow the header.
// `colours` is the count as written, 0 when absent, so it needs a range check before use.
struct DibHeader {
    qint64 width = 0, height = 0;
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = 0;
    quint32 colours = 0;
    qsizetype headerSize = 0;
    qsizetype paletteEntrySize = 4;
    std::array<quint32, 3> masks{};
    bool hasMasks = false;
};

// Fields are read without a test after each one: the ok() near the end covers them all, so `h` may
// be used only when this returns true.
bool readHeader(RecordView& info, DibHeader& h) {
    const quint32 size = info.u32(0);
    if (!info.ok() || size < 12 || size > static_cast<quint32>(info.size()))
        return false;
    h.headerSize = size;
    if (size == 12) { // BITMAPCOREHEADER
        h.width = info.u16(4);
        h.height = info.u16(6);
        h.bitCount = info.u16(10);
        h.paletteEntrySize = 3;
    } else {
        if (size < 40)
            return false;
        h.width = info.i32(4);
        const qint32 height = info.i32(8);
        h.topDown = height < 0;
        // Widened before abs, because the most negative 32-bit height has no positive 32-bit
        // counterpart.
        h.height = std::abs(static_cast<qint64>(height));
        h.bitCount = info.u16(14);
        h.compression = info.u32(16);
        h.colours = info.u32(32);
        if (h.compression == 3 || h.compression == 6) { // BI_BITFIELDS, BI_ALPHABITFIELDS
            // The masks follow a BITMAPINFOHEADER, or sit inside the larger headers.
            for (int i = 0; i < 3; ++i)
                h.masks[static_cast<size_t>(i)] = info.u32(40 + 4 * i);
            h.hasMasks = true;
            if (size == 40)
                h.headerSize += 12;
        }
    }
    if (!info.ok() || h.width <= 0 || h.height <= 0)
        return false;
    // Embedded JPEG and PNG data have their own depth, so the bit count is not checked for them.
    if (h.compression != 4 && h.compression != 5 && h.bitCount != 1 && h.bitCount != 4 &&
        h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32)
        return false;
    return h.width * h.height <= kMaxBitmapPixels;
}

int shiftOf(quint32 mask) {
    return mask ? std::countr_zero(mask) : 0;
}

// Scales a masked field of any position to 0..255, so that a full field gives 255. With mask
// 0x7C00 the shift is 10 and the maximum 31: a field of 31 gives 255, and 16 gives 16 * 255 / 31 =
// 131.
quint8 channel(quint32 pixel, quint32 mask) {
    if (!mask)
        return 0;
    const quint32 v = (pixel & mask) >> shiftOf(mask);
    const quint32 max = mask >> shiftOf(mask);
    return static_cast<quint8>(v * 255 / max);
}

// BI_RLE8 and BI_RLE4: runs of one index, escapes for the end of a line, the end of the
// bitmap, a jump, and literal runs padded to a word. Rows go bottom-up.
QImage decodeRunLength(const DibHeader& h, const std::vector<QRgb>& palette, RecordView bits) {
    // A few bytes can claim any number of pixels: such bitmaps stay small.
    if (h.width * h.height > kMaxBitmapPixels / 4)
        return {};
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    const bool four = h.bitCount == 4;
    qint64 x = 0, y = 0;
    // Pixels outside the bitmap are dropped but x still advances, so an overlong literal run is
    // read to its end without being drawn.
    const auto put = [&](quint8 index) {
        if (x < h.width && y < h.height) {
            const int row = static_cast<int>(h.topDown ? y : h.height - 1 - y);
            reinterpret_cast<QRgb*>(image.scanLine(row))[x] = palette[index & (four ? 0xF : 0xFF)];
        }
        ++x;
    };
    const uchar* d = bits.data();
    const qsizetype size = bits.size();
    for (qsizetype at = 0; at + 1 < size && y < h.height;) {
        const quint8 count = d[at], value = d[at + 1];
        at += 2;
        if (count > 0) {
            // The two nibbles of a 4-bit run alternate, high one first: count 5 with value 0x12
            // gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count && x < h.width; ++i)
                put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // a jump right and up
            if (at + 1 >= size)
                break;
            x += d[at];
            y += d[at + 1];
            at += 2;
        } else { // `value` literal pixels
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > size)
                break;
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 ? d[at + i / 2] & 0xF : d[at + i / 2] >> 4) : d[at + i]);
            // Skips the padding byte after an odd number of bytes: 5 literal 4-bit pixels fill 3
            // bytes, and the position moves on by 4.
            at += (bytes + 1) & ~qsizetype(1);
        }
    }
    return image;
}

} // namespace

QImage decodeDib(RecordView info, RecordView bits) {
    DibHeader h;
    if (!readHeader(info, h))
        return {};
    if (h.compression == 4 || h.compression == 5) { // BI_JPEG, BI_PNG
        QByteArray bytes(reinterpret_cast<const char*>(bits.data()), bits.size());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The embedded file states its own size, which need not match the DIB header's, so the
        // pixel limit is applied again before decoding.
        const QSize size = reader.size();
        if (!size.isValid() || qint64(size.width()) * size.height() > kMaxBitmapPixels)
            return {};
        return reader.read();
    }
    const bool runLength = (h.compression == 1 && h.bitCount == 8) ||
                           (h.compression == 2 && h.bitCount == 4);
    if (h.compression != 0 && !h.hasMasks && !runLength)
        return {};

    std::vector<QRgb> palette;
    if (h.bitCount <= 8) {
        const quint32 count = h.colours && h.colours <= (1u << h.bitCount) ? h.colours
                                                                          : (1u << h.bitCount);
        // Sized for every index the bit depth can express, not for the entries present. A pixel
        // that names an absent colour comes out black instead of reading past the vector.
        palette.assign(1u << h.bitCount, qRgb(0, 0, 0));
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype at = h.headerSize + static_cast<qsizetype>(i) * h.paletteEntrySize;
            if (!info.has(at, 3))
                break;
            // Entries are stored blue, green, red; a fourth byte, if there is one, is ignored.
            palette[i] = qRgb(info.u8(at + 2), info.u8(at + 1), info.u8(at));
        }
    }
    if (!h.hasMasks) {
        if (h.bitCount == 16)
            h.masks = {0x7C00, 0x03E0, 0x001F};
        else
            h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }

    if (runLength)
        return decodeRunLength(h, palette, bits);

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes instead of
    // 15.
    const qsizetype stride = ((h.width * h.bitCount + 31) / 32) * 4;
    // A bitmap is only made when all its rows are there: its memory is bounded by the input's.
    const qint64 rows = h.height;
    if (bits.size() / stride < rows)
        return {};
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    const uchar* data = bits.data();
    for (qint64 row = 0; row < rows; ++row) {
        const uchar* line = data + row * stride;
        const int y = static_cast<int>(h.topDown ? row : h.height - 1 - row);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (qint64 x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1: out[x] = palette[(line[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: out[x] = palette[(line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
            case 8: out[x] = palette[line[x]]; break;
            case 24: out[x] = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]); break;
            default: {
                const quint32 p = h.bitCount == 16 ? qFromLittleEndian<quint16>(line + 2 * x)
                                                   : qFromLittleEndian<quint32>(line + 4 * x);
                out[x] = qRgb(channel(p, h.masks[0]), channel(p, h.masks[1]),
                              channel(p, h.masks[2]));
                break;
            }
            }
        }
    }
    return image;
}

QImage decodePackedDib(RecordView dib) {
    DibHeader h;
    RecordView probe = dib;
    if (!readHeader(probe, h))
        return {};
    qsizetype paletteBytes = 0;
    if (h.bitCount <= 8) {
        const quint32 count = h.colours && h.colours <= (1u << h.bitCount) ? h.colours
                                                                          : (1u << h.bitCount);
        paletteBytes = static_cast<qsizetype>(count) * h.paletteEntrySize;
    }
    // The pixels start right after the colour table: a 40-byte header with 16 entries of 4 bytes
    // puts them at offset 104.
    const qsizetype infoSize = h.headerSize + paletteBytes;
    if (infoSize > dib.size())
        return {};
    return decodeDib(dib.sub(0, infoSize), dib.sub(infoSize, dib.size() - infoSize));
}

} // namespace karnowex::metafile
