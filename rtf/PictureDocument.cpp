#include "rtf/PictureDocument.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace karnowex::rtf {

void PictureDocument::addEncodedPicture(const QUrl& name, QByteArray encoded) {
    encoded_.insert(name, std::move(encoded));
}

void PictureDocument::clear() {
    encoded_.clear();
    QTextDocument::clear();
}

QVariant PictureDocument::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource) {
        const auto it = encoded_.constFind(name);
        if (it != encoded_.constEnd()) {
            QByteArray bytes = *it;
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            QImage image = reader.read();
            encoded_.remove(name);
            // Kept as an image, not a pixmap: the document may be freed off the GUI thread.
            addResource(QTextDocument::ImageResource, name, image);
            return image;
        }
    }
    return QTextDocument::loadResource(type, name);
}

} // namespace karnowex::rtf
