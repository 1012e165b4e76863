#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace karnowex::metafile {

enum class Format { None, Wmf, Emf };

// What a metafile's header says, read without playing any record.
struct Header {
    Format format = Format::None;
    QSizeF size; // the picture's own size in pixels at 96 dpi; empty when the header gives none
};

Header probe(QByteArrayView data);

// How a play went.
struct Outcome {
    bool drawn = false;     // the header was readable and its records were played
    bool truncated = false; // a record ran past the data, or a limit stopped the play
    int records = 0;        // records played
    QString text;           // the text the records drew, one line a text record (at most 64 K)
};

// Plays the metafile so that its picture frame fills `target` on `painter`. A metafile that
// cannot be read draws nothing and reports drawn = false. Hostile input ends early with what
// was drawn so far: records, points, characters, bitmap pixels and time are all bounded.
Outcome play(QByteArrayView data, QPainter& painter, const QRectF& target);

// The metafile drawn into a transparent image of `size`; a null image if it cannot be read.
QImage render(QByteArrayView data, QSize size, Outcome* outcome = nullptr);

} // namespace karnowex::metafile
