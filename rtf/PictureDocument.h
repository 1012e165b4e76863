#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QTextDocument>
#include <QUrl>

namespace karnowex::rtf {

// A document that keeps its pictures encoded until they are first drawn, then decodes each
// once and keeps the image. Qt decodes an encoded picture resource again on every paint, which
// makes scrolling past a large scan stutter; a plain QTextDocument filled by the reader works
// too, just without that cache (and with frames for its metafiles).
class PictureDocument : public QTextDocument {
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

    // Keeps `encoded` (PNG, JPEG, BMP bytes) for the image resource `name`.
    void addEncodedPicture(const QUrl& name, QByteArray encoded);

    // Keeps a Windows metafile for `name`, shown at `shown` pixels (at 96 dpi). It is drawn
    // when first shown, at the shown size times the picture scale, and the image is kept; one
    // that cannot be played (or comes after seconds of playing others) shows as a frame.
    void addMetafile(const QUrl& name, QByteArray bytes, QSizeF shown);

    // The zoom times the screen's pixel ratio; it starts at the screens' highest pixel ratio, so
    // a chart is sharp on a high-density screen. Metafiles already drawn are drawn again at the
    // new scale when they are next shown.
    void setPictureScale(qreal scale);
    qreal pictureScale() const { return scale_; }

    struct MetafileCounts {
        int drawn = 0;
        int failed = 0;
    };
    // Draws every metafile that has not been drawn yet, and counts them all.
    MetafileCounts drawMetafiles();

    void clear() override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    struct Metafile {
        QByteArray bytes;
        QSizeF shown;
        QImage image;
        qreal scale = 0; // the scale `image` was drawn at; 0 before it is drawn
        bool failed = false;
    };
    const QImage& draw(const QUrl& name, Metafile& metafile);

    QHash<QUrl, QByteArray> encoded_;
    QHash<QUrl, Metafile> metafiles_;
    QHash<QSize, QImage> frames_; // shared by the metafiles that could not be played
    QList<QUrl> drawnOrder_;       // the metafiles holding an image, the oldest first
    qint64 drawnBytes_ = 0;
    qint64 drawingMs_ = 0; // spent playing metafiles since the document was last cleared
    qreal scale_ = screenScale();

    static qreal screenScale();
};

} // namespace karnowex::rtf
