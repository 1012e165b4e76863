#include "rtf/Loader.h"

#include "platform/Cp1251.h"
#include "rtf/build/DocumentBuilder.h"
#include "rtf/read/Reader.h"

#include <QTextDocument>
#include <algorithm>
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

namespace {

// Notes where each segment of a range begins in the document the builder appends to: at the
// start, at each cut and at the notes, what comes next begins a new block.
class SegmentStarts final : public Builder {
public:
    SegmentStarts(Builder& inner, const QTextDocument& document)
        : inner_(inner), document_(document) {}
    std::vector<int> starts;

    void begin(const Resources& resources) override {
        inner_.begin(resources);
        starts.push_back(0);
    }
    void paragraph(const Paragraph& paragraph) override { inner_.paragraph(paragraph); }
    void table(const Table& table) override { inner_.table(table); }
    void pageBreak() override { inner_.pageBreak(); }
    void footnotes(const std::vector<Paragraph>& notes) override {
        if (body_)
            next();
        inner_.footnotes(notes);
    }
    void follow(const ParaProps& previous) override { inner_.follow(previous); }
    void cut() override {
        next();
        inner_.cut();
    }
    void end() override { inner_.end(); }
    void pause() override { inner_.pause(); }
    void resume() override { inner_.resume(); }
    // The range holds body segments before the notes.
    void setBody(bool body) { body_ = body; }

private:
    void next() { starts.push_back(document_.characterCount()); }

    Builder& inner_;
    const QTextDocument& document_;
    bool body_ = true;
};

} // namespace

std::vector<int> loadSegments(QByteArrayView bytes, const Cuts& cuts, size_t first, size_t last,
                              QTextDocument& document) {
    std::vector<int> starts;
    const size_t body = cuts.segments();
    last = std::min(last, cuts.notes ? body : body == 0 ? 0 : body - 1);
    first = std::min(first, last);
    loadPart(document, [&](DocumentBuilder& builder) {
        SegmentStarts noting(builder, document);
        noting.setBody(first < body);
        try {
            readSegments(bytes, cuts, first, last, noting);
        } catch (const std::exception&) {
            starts = std::move(noting.starts);
            throw;
        }
        starts = std::move(noting.starts);
    });
    const size_t count = last - first + 2;
    if (starts.empty())
        starts.push_back(0);
    starts.resize(count, document.characterCount());
    starts.back() = document.characterCount();
    return starts;
}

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
