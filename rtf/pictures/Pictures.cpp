#include "rtf/pictures/Pictures.h"

#include "metafile/Player.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <algorithm>

namespace karnowex::rtf {

namespace {

// A device-independent bitmap in RTF lacks the 14-byte file header that image readers expect;
// the header says where the pixels start, after the info header and the palette.
QByteArray withBitmapFileHeader(const QByteArray& dib) {
    if (dib.size() < 16)
        return {};
    const auto* d = reinterpret_cast<const uchar*>(dib.constData());
    const quint32 infoSize = qFromLittleEndian<quint32>(d);
    if (infoSize < 12 || infoSize > static_cast<quint32>(dib.size()))
        return {};
    quint32 paletteBytes = 0;
    if (infoSize >= 40 && dib.size() >= 40) {
        const quint16 bitCount = qFromLittleEndian<quint16>(d + 14);
        const quint32 compression = qFromLittleEndian<quint32>(d + 16);
        quint32 colours = qFromLittleEndian<quint32>(d + 32);
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        paletteBytes = std::min<quint32>(colours, 256) * 4;
        if (compression == 3 && infoSize == 40)
            paletteBytes += 12;
    } else if (dib.size() >= 12) {
        const quint16 bitCount = qFromLittleEndian<quint16>(d + 10);
        if (bitCount <= 8)
            paletteBytes = (1u << bitCount) * 3;
    }
    QByteArray file(14, '\0');
    auto* h = reinterpret_cast<uchar*>(file.data());
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(14 + dib.size()), h + 2);
    qToLittleEndian<quint32>(14 + infoSize + paletteBytes, h + 10);
    return file + dib;
}

} // namespace

Picture makePicture(Picture::Kind kind, QByteArray data, const PictureGeometry& g) {
    Picture picture;
    picture.kind = kind;
    if (kind == Picture::Kind::Bitmap)
        data = withBitmapFileHeader(data);

    QSize natural;
    bool decodable = false;
    const bool windowsMetafile = kind == Picture::Kind::Emf || kind == Picture::Kind::Wmf;
    const bool vector = windowsMetafile || kind == Picture::Kind::Metafile;
    if (windowsMetafile) {
        // Only the header is read here; the records are played when the picture is shown.
        const metafile::Header header = metafile::probe(data);
        decodable = header.format != metafile::Format::None;
        if (!header.size.isEmpty())
            natural = header.size.toSize();
    } else if (!vector && !data.isEmpty()) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        natural = reader.size();
        decodable = reader.canRead() && natural.isValid() &&
                    static_cast<qint64>(natural.width()) * natural.height() <= kMaxPicturePixels;
    }

    double width = 0, height = 0;
    if (g.goalWidth > 0 && g.goalHeight > 0) {
        width = g.goalWidth / 15.0;
        height = g.goalHeight / 15.0;
    } else if (natural.isValid() && !vector) {
        width = natural.width();
        height = natural.height();
    } else if (g.width > 0 && g.height > 0) {
        // Metafiles give \picw and \pich in hundredths of a millimetre.
        width = vector ? g.width * 96.0 / 2540.0 : g.width;
        height = vector ? g.height * 96.0 / 2540.0 : g.height;
    } else if (natural.isValid()) {
        width = natural.width();
        height = natural.height();
    } else {
        width = height = 96;
    }
    width *= (g.scaleX > 0 ? g.scaleX : 100) / 100.0;
    height *= (g.scaleY > 0 ? g.scaleY : 100) / 100.0;
    picture.width = std::clamp(width, 1.0, static_cast<double>(kMaxPictureSide));
    picture.height = std::clamp(height, 1.0, static_cast<double>(kMaxPictureSide));
    picture.placeholder = !decodable;
    // A Windows metafile keeps its bytes, for a player to draw, even while it is shown as a frame.
    if (decodable || windowsMetafile)
        picture.data = std::move(data);
    return picture;
}

QSize placeholderSize(double width, double height) {
    // Drawn small and scaled by the document, in steps of 8 pixels: however many pictures a
    // document has, there are at most 16 x 16 different frames.
    constexpr int kMaxSide = 128, kStep = 8;
    const double scale = std::min(1.0, kMaxSide / std::max({width, height, 1.0}));
    const auto side = [&](double length) {
        return std::clamp(static_cast<int>(std::lround(length * scale / kStep)) * kStep, kStep,
                          kMaxSide);
    };
    return QSize(side(width), side(height));
}

QImage placeholderImage(QSize size) {
    // A frame and its diagonals say "a picture was here".
    const int w = size.width(), h = size.height();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(245, 245, 245));
    QPainter painter(&image);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.drawLine(0, 0, w - 1, h - 1);
    painter.drawLine(0, h - 1, w - 1, 0);
    return image;
}

} // namespace karnowex::rtf
