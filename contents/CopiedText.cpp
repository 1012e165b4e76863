/*
 * Wraps another QMimeData and answers from it, filtering only the plain text.
 */
#include "contents/CopiedText.h"

namespace karnowex::contents {

CopiedText::CopiedText(QMimeData* made) : made_(made) {}

CopiedText::~CopiedText() = default;

bool CopiedText::hasFormat(const QString& mimeType) const { return made_->hasFormat(mimeType); }

QStringList CopiedText::formats() const { return made_->formats(); }

QString CopiedText::readable(QString text) {
    text.remove(QChar::ObjectReplacementCharacter);
    text.remove(QChar(0x200B)); // zero-width space
    return text;
}

QVariant CopiedText::retrieveData(const QString& mimeType, QMetaType) const {
    // Only text/plain passes through readable(); other formats return the wrapped object's bytes
    // as they are, so they may still hold those characters.
    if (mimeType == QLatin1String("text/plain"))
        return readable(made_->text());
    return made_->data(mimeType);
}

} // namespace karnowex::contents
