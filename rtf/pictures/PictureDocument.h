#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QTextDocument>
#include <QUrl>
#include <functional>

namespace karnowex::rtf {

// A document that keeps its pictures encoded until they are first drawn, then decodes (or, for
// metafiles, plays) each once at the size it is shown and keeps it as a pixmap, ready to paint.
// Qt decodes an encoded picture resource again on every paint, and converts a kept image to a
// pixmap at every paint: a screen of large scans or of small pictures that decode large took
// seconds to repaint. A plain QTextDocument filled by the reader works too, just without that
// cache (and with frames for its metafiles).
//
// What painting may cost is bounded like decoding: a picture is kept at no more pixels than it
// is shown at (4 M at most), the pictures kept at once at 256 MB (the longest kept are dropped,
// to be drawn again if they are shown again), and the time spent decoding and playing in one
// document at 5 seconds; what comes after shows as a frame.
//
// On the GUI thread decoding is also bounded per step: one paint, or one slice of the event
// loop's, spends 100 ms at most. A picture asked for past that shows as it was drawn at the
// scale before (scaled), or as a frame, and is drawn in the slices that follow, each a repaint
// of the document; so the first screen of a chapter of many pictures, and each zoom step, answer
// at once and fill in.
class PictureDocument : public QTextDocument {
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

    struct Limits {
        qint64 keptBytes = 256 << 20; // of the pixmaps kept at once
        qint64 drawingMs = 5000;      // decoding and playing, until the document is cleared
        qint64 stepMs = 100;          // of it in one paint or slice, on the GUI thread; 0: none
    };
    void setLimits(const Limits& limits) { limits_ = limits; }
    // The clock that times decoding and playing, in milliseconds from any fixed point.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // What the pixmaps kept at the moment hold.
    qint64 keptBytes() const { return keptBytes_; }

    // Keeps `encoded` (PNG, JPEG, BMP bytes) for the image resource `name`, shown at `shown`
    // pixels (at 96 dpi).
    void addEncodedPicture(const QUrl& name, QByteArray encoded, QSizeF shown);

    // Keeps a Windows metafile for `name`, shown at `shown` pixels; one that cannot be played
    // shows as a frame.
    void addMetafile(const QUrl& name, QByteArray bytes, QSizeF shown);

    // The zoom times the screen's pixel ratio; it starts at the screens' highest pixel ratio, so
    // a chart is sharp on a high-density screen. Pictures already drawn are drawn again at the
    // new scale when they are next shown.
    void setPictureScale(qreal scale);
    qreal pictureScale() const { return scale_; }

    struct MetafileCounts {
        int drawn = 0;
        int failed = 0;
    };
    // Plays every metafile that has not been played yet, and counts them all.
    MetafileCounts drawMetafiles();

    // Lets go of the pixmaps, which belong to the GUI thread, before the document is freed
    // elsewhere; they would be drawn again if the document were shown again.
    void dropPixmaps();

    void clear() override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    struct Picture {
        QByteArray bytes; // encoded, or the metafile's records; emptied once it has failed
        QSizeF shown;
        bool metafile = false;
        bool failed = false;
    };
    // The picture drawn at its shown size times the scale, or its frame.
    QImage draw(Picture& picture);
    QImage frame(QSizeF shown);
    QPixmap framePixmap(QSizeF shown);
    void keep(const QUrl& name, const QPixmap& pixmap);
    // A step of decoding begins with the first picture drawn since control was last back in the
    // event loop; past its time the picture waits for a slice. True when it may be drawn now.
    bool stepAllows(const QUrl& name);
    void slice();

    QHash<QUrl, Picture> pictures_;
    QHash<QUrl, QPixmap> pixmaps_; // drawn at scale_, on the GUI thread
    QHash<QUrl, QPixmap> earlier_; // drawn at an earlier scale, shown until drawn again
    QList<QUrl> waiting_;          // asked for past a step's time, to be drawn in slices
    qint64 stepSpentMs_ = 0;
    bool stepOpen_ = false;
    bool sliceQueued_ = false;
    QList<QUrl> keptOrder_; // the pixmaps held, the oldest first
    qint64 keptBytes_ = 0;
    QHash<QSize, QImage> frames_; // shared by the pictures that could not be drawn
    QHash<QSize, QPixmap> framePixmaps_;
    qint64 drawingMs_ = 0; // spent decoding and playing since the document was last cleared
    Limits limits_;
    Clock clock_ = steadyMs;
    qreal scale_ = screenScale();

    static qreal screenScale();
    static qint64 steadyMs();
};

} // namespace karnowex::rtf
