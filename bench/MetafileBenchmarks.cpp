// The metafile player on a chart of 10,000 records, as an enhanced and as a Windows metafile,
// against QPainter drawing the same shapes and labels straight onto an image: the floor that
// any player onto QPainter stands on. Each run checks that every record was played.
#include "metafile/Player.h"
#include "tests/metafile/MetafileBuilder.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace karnowex::bench {

namespace {

using metafile::test::Emf;
using metafile::test::Fields;
using metafile::test::Wmf;

constexpr int kShapes = 1'600; // six records each, and a label every fourth: 10,000 records
const QSize kPicture(800, 600);

QColor colourOf(int i) {
    return QColor::fromHsv((i * 37) % 360, 160, 200);
}

QRect shapeOf(int i) {
    const int x = (i * 53) % 760, y = (i * 97) % 560;
    return QRect(x, y, 10 + i % 30, 10 + (i * 7) % 30);
}

QString labelOf(int i) {
    return QStringLiteral("Выручка %1").arg(i);
}

// One pen, one brush, the shape, then both deleted; in logical twips mapped onto the picture.
QByteArray emfChart() {
    Emf emf(QRect(0, 0, 800 * 2540 / 96, 600 * 2540 / 96));
    emf.ints(17, {8}).ints(9, {800 * 15, 600 * 15}).ints(11, {800, 600}).ints(18, {1});
    emf.font(3, -12 * 15, 204).select(3);
    for (int i = 0; i < kShapes; ++i) {
        const QRect r = shapeOf(i);
        emf.pen(1, Qt::black, 15).brush(2, colourOf(i)).select(1).select(2)
            .rectangle(r.left() * 15, r.top() * 15, (r.right() + 1) * 15, (r.bottom() + 1) * 15)
            .ints(40, {1}).ints(40, {2});
        if (i % 4 == 0)
            emf.textW(r.left() * 15, r.bottom() * 15, labelOf(i));
    }
    return emf.bytes();
}

QByteArray wmfChart() {
    Wmf wmf;
    wmf.words(0x0103, {8}).window(0, 0, 800 * 15, 600 * 15).words(0x0102, {1});
    for (int i = 0; i < kShapes; ++i) {
        const QRect r = shapeOf(i);
        wmf.pen(Qt::black, 15).brush(colourOf(i)).select(0).select(1)
            .rectangle(r.left() * 15, r.top() * 15, (r.right() + 1) * 15, (r.bottom() + 1) * 15)
            .words(0x01F0, {0}).words(0x01F0, {1});
        if (i % 4 == 0) {
            const QString label = labelOf(i);
            QByteArray cp1251;
            for (QChar c : label)
                cp1251 += c.unicode() >= 0x410 ? char(c.unicode() - 0x410 + 0xC0) : char(c.unicode());
            wmf.font(-12 * 15, 204).select(0).extTextOut(r.left() * 15, r.bottom() * 15, cp1251)
                .words(0x01F0, {0});
        }
    }
    return wmf.bytes();
}

void play(benchmark::State& state, const QByteArray& bytes) {
    metafile::Outcome outcome;
    for (auto _ : state) {
        const QImage image = metafile::render(bytes, kPicture, &outcome);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (!outcome.drawn || outcome.truncated || outcome.records < 10'000)
        throw std::runtime_error("the chart was not played whole");
    state.counters["records"] = outcome.records;
}

void BM_PlayEnhancedMetafile(benchmark::State& state) {
    play(state, emfChart());
}
BENCHMARK(BM_PlayEnhancedMetafile)->Unit(benchmark::kMillisecond);

void BM_PlayWindowsMetafile(benchmark::State& state) {
    play(state, wmfChart());
}
BENCHMARK(BM_PlayWindowsMetafile)->Unit(benchmark::kMillisecond);

// The same chart as a chart program writes it: the window's y axis going up, and every label
// turned to read upwards (escapement 2700 under that window).
QByteArray wmfChartRotatedLabels() {
    Wmf wmf;
    wmf.words(0x0103, {8}).window(0, 600 * 15, 800 * 15, -600 * 15).words(0x0102, {1});
    for (int i = 0; i < kShapes; ++i) {
        const QRect r = shapeOf(i);
        wmf.pen(Qt::black, 15).brush(colourOf(i)).select(0).select(1)
            .rectangle(r.left() * 15, (600 - r.top()) * 15, (r.right() + 1) * 15,
                       (600 - r.bottom() - 1) * 15)
            .words(0x01F0, {0}).words(0x01F0, {1});
        if (i % 4 == 0)
            wmf.font(-12 * 15, 204, "Arial", 400, 2700).select(0)
                .extTextOut(r.left() * 15, (600 - r.bottom()) * 15, "\xD1\xF3\xEC\xEC\xE0")
                .words(0x01F0, {0});
    }
    return wmf.bytes();
}

void BM_PlayWindowsMetafileRotatedLabels(benchmark::State& state) {
    play(state, wmfChartRotatedLabels());
}
BENCHMARK(BM_PlayWindowsMetafileRotatedLabels)->Unit(benchmark::kMillisecond);

void BM_QPainterSameChart(benchmark::State& state) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    for (auto _ : state) {
        QImage image(kPicture, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        for (int i = 0; i < kShapes; ++i) {
            const QRect r = shapeOf(i);
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(colourOf(i));
            painter.drawRect(r);
            if (i % 4 == 0) {
                painter.setPen(Qt::black);
                painter.drawText(r.left(), r.bottom(), labelOf(i));
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPainterSameChart)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace karnowex::bench
