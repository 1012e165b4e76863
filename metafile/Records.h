#pragma once

#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace karnowex::metafile {

// One record's bytes. Every read is checked against the record's own length, and a read past
// its end yields zero and marks the view as short, so a record handler reads its fields first
// and asks ok() once before it acts on them.
class RecordView {
public:
    RecordView() = default;
    RecordView(const uchar* data, qsizetype size) : data_(data), size_(size) {}

    qsizetype size() const { return size_; }
    const uchar* data() const { return data_; }
    bool ok() const { return ok_; }
    bool has(qsizetype offset, qsizetype length) const {
        return offset >= 0 && length >= 0 && offset <= size_ && length <= size_ - offset;
    }

    // A view of the bytes [offset, offset + length), or a short, empty view.
    RecordView sub(qsizetype offset, qsizetype length) const {
        if (!has(offset, length))
            return shortView();
        return RecordView(data_ + offset, length);
    }

    quint8 u8(qsizetype at) { return has(at, 1) ? data_[at] : fail<quint8>(); }
    quint16 u16(qsizetype at) { return has(at, 2) ? qFromLittleEndian<quint16>(data_ + at) : fail<quint16>(); }
    qint16 i16(qsizetype at) { return static_cast<qint16>(u16(at)); }
    quint32 u32(qsizetype at) { return has(at, 4) ? qFromLittleEndian<quint32>(data_ + at) : fail<quint32>(); }
    qint32 i32(qsizetype at) { return static_cast<qint32>(u32(at)); }
    float f32(qsizetype at) {
        const quint32 bits = u32(at);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    static RecordView shortView() {
        RecordView view;
        view.ok_ = false;
        return view;
    }
    template <typename T> T fail() {
        ok_ = false;
        return T{};
    }

    const uchar* data_ = nullptr;
    qsizetype size_ = 0;
    bool ok_ = true;
};

} // namespace karnowex::metafile
