#pragma once

#include <QByteArray>
#include <QHash>
#include <QTextDocument>
#include <QUrl>

namespace karnowex::rtf {

// A document that keeps its pictures encoded until they are first drawn, then decodes each
// once and keeps the image. Qt decodes an encoded picture resource again on every paint, which
// makes scrolling past a large scan stutter; a plain QTextDocument filled by the reader works
// too, just without that cache.
class PictureDocument : public QTextDocument {
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

    // Keeps `encoded` (PNG, JPEG, BMP bytes) for the image resource `name`.
    void addEncodedPicture(const QUrl& name, QByteArray encoded);

    void clear() override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHash<QUrl, QByteArray> encoded_;
};

} // namespace karnowex::rtf
