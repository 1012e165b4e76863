// Draws an SVG into a bitmap file at build time, so each of the program's pictures has its one
// drawing as the only source: the desktop icon's PNG sizes, the About box's JPEG logo, and the
// Windows icons, where Qt has no SVG support at run time.
// Usage: karnowex_svgrender IN.svg OUT.(png|jpg) WIDTH HEIGHT [BACKGROUND]
//        karnowex_svgrender IN.svg OUT.ico SIZE [SIZE...]
// The format follows OUT's suffix; BACKGROUND (a colour such as #f0f0f0) fills what the drawing
// leaves transparent, which a JPEG cannot keep. An .ico holds the drawing at every SIZE given
// (square, 1 to 256 pixels), each as a PNG, as Windows and Qt read them.
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <optional>

namespace {

std::optional<int> parseSize(const QString& text, int largest) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0 || value > largest)
        return std::nullopt;
    return value;
}

QImage draw(QSvgRenderer& svg, int width, int height, const QColor& background) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, image.rect());
    painter.end();
    return image;
}

// An icon file: a directory of 16-byte entries, then each picture as a PNG stream.
QByteArray iconFile(QSvgRenderer& svg, const QList<int>& sizes) {
    QList<QByteArray> pngs;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        draw(svg, size, size, Qt::transparent).save(&buffer, "PNG");
        pngs.append(png);
    }
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << quint16(0) << quint16(1) // reserved; an icon, not a cursor
           << quint16(sizes.size());
    quint32 offset = 6 + 16 * static_cast<quint32>(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const quint8 side = sizes[i] == 256 ? 0 : static_cast<quint8>(sizes[i]); // 0 is 256
        const auto length = static_cast<quint32>(pngs[i].size());
        // width, height, no palette, reserved, colour planes, bits per pixel, size, where
        stream << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32) << length
               << offset;
        offset += length;
    }
    for (const QByteArray& png : pngs)
        stream.writeRawData(png.constData(), static_cast<int>(png.size()));
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size() && file.flush();
}

int usage() {
    std::fprintf(stderr, "usage: karnowex_svgrender IN.svg OUT.(png|jpg) WIDTH HEIGHT [BACKGROUND]\n"
                         "       karnowex_svgrender IN.svg OUT.ico SIZE [SIZE...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A build step has no display; the picture is drawn in memory anyway.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return usage();
    const QString out = args[2];
    const bool icon = out.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive);
    if (!icon && args.size() != 5 && args.size() != 6)
        return usage();

    QList<int> sizes;
    for (qsizetype i = 3; i < (icon ? args.size() : 5); ++i) {
        const auto size = parseSize(args[i], icon ? 256 : 4096);
        if (!size) {
            std::fprintf(stderr, "karnowex_svgrender: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        sizes.append(*size);
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "karnowex_svgrender: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    bool written = false;
    if (icon) {
        written = writeFile(out, iconFile(svg, sizes));
    } else {
        const QColor background = args.size() == 6 ? QColor(args[5]) : QColor(Qt::transparent);
        const QImage image = draw(svg, sizes[0], sizes[1], background);
        written = QDir().mkpath(QFileInfo(out).path()) && image.save(out, nullptr, 92);
    }
    if (!written) {
        std::fprintf(stderr, "karnowex_svgrender: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
