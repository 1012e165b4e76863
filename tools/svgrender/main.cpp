// Draws an SVG into a bitmap file at build time, so each of the program's pictures has its one
// drawing as the only source: the desktop icon's PNG sizes, the About box's JPEG logo.
// Usage: karnowex_svgrender IN.svg OUT.(png|jpg) WIDTH HEIGHT [BACKGROUND]
// The format follows OUT's suffix; BACKGROUND (a colour such as #f0f0f0) fills what the drawing
// leaves transparent, which a JPEG cannot keep.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    // A build step has no display; the picture is drawn in memory anyway.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 && args.size() != 6) {
        std::fprintf(stderr, "usage: karnowex_svgrender IN.svg OUT WIDTH HEIGHT [BACKGROUND]\n");
        return 2;
    }
    bool widthOk = false, heightOk = false;
    const int width = args[3].toInt(&widthOk), height = args[4].toInt(&heightOk);
    if (!widthOk || !heightOk || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "karnowex_svgrender: bad size %s x %s\n", qPrintable(args[3]),
                     qPrintable(args[4]));
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "karnowex_svgrender: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(args.size() == 6 ? QColor(args[5]) : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, image.rect());
    painter.end();
    const QString out = args[2];
    if (!QDir().mkpath(QFileInfo(out).path()) || !image.save(out, nullptr, 92)) {
        std::fprintf(stderr, "karnowex_svgrender: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
