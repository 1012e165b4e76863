#include "rtf/Loader.h"

#include "platform/Cp1251.h"
#include "rtf/build/DocumentBuilder.h"
#include "rtf/read/Reader.h"

#include <QTextDocument>
#include <exception>
#include <string_view>

namespace karnowex::rtf {

bool isRtf(QByteArrayView bytes) {
    return bytes.startsWith("{\\rtf");
}

std::optional<LoadKind> load(QByteArrayView bytes, QTextDocument& document) {
    const SlicedLoad loading(QByteArray::fromRawData(bytes.data(), bytes.size()), document,
                             bytes.size());
    return loading.kind();
}

namespace {

template <typename Read> void loadPart(QTextDocument& document, Read read) {
    document.setUndoRedoEnabled(false);
    document.clear();
    try {
        DocumentBuilder builder(document);
        read(builder);
    } catch (const std::exception&) {
        // Out of memory: the document keeps what was built by then.
    }
}

} // namespace

void loadSegment(QByteArrayView bytes, const Cuts& cuts, size_t index, QTextDocument& document) {
    loadPart(document, [&](DocumentBuilder& builder) { readSegment(bytes, cuts, index, builder); });
}

void loadNotes(QByteArrayView bytes, QTextDocument& document) {
    loadPart(document, [&](DocumentBuilder& builder) { readNotes(bytes, builder); });
}

SlicedLoad::SlicedLoad(QByteArray bytes, QTextDocument& document, qsizetype firstBytes)
    : bytes_(std::move(bytes)), document_(document) {
    // The viewer keeps no undo history, and building without one is markedly faster.
    document_.setUndoRedoEnabled(false);
    document_.clear();
    if (isRtf(bytes_)) {
        try {
            builder_ = std::make_unique<DocumentBuilder>(document_);
            reader_ = std::make_unique<SlicedReader>(bytes_, *builder_);
            kind_ = LoadKind::Rtf;
            offset_ = firstBytes;
            if (reader_->readTo(offset_))
                stop();
            return;
        } catch (const std::exception&) {
            // Out of memory while building: the stream is tried once more as plain text.
            stop();
            document_.clear();
        }
    }
    loadAsPlainText();
}

SlicedLoad::~SlicedLoad() {
    stop();
}

bool SlicedLoad::readOn(qsizetype bytes) {
    if (!reader_)
        return true;
    try {
        offset_ += bytes;
        if (reader_->readTo(offset_))
            stop();
    } catch (const std::exception&) {
        stop();
    }
    return done();
}

void SlicedLoad::pause() {
    if (!reader_)
        return;
    try {
        reader_->pause();
    } catch (const std::exception&) {
        stop();
    }
}

void SlicedLoad::stop() {
    // The reader first: it refers to the builder.
    reader_.reset();
    builder_.reset();
}

void SlicedLoad::loadAsPlainText() {
    try {
        document_.setPlainText(platform::fromCp1251(
            std::string_view(bytes_.constData(), static_cast<size_t>(bytes_.size()))));
        kind_ = LoadKind::PlainText;
    } catch (const std::exception&) {
        document_.clear();
        kind_.reset();
    }
}

} // namespace karnowex::rtf
