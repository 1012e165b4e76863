#include "rtf/read/PictureReader.h"

#include "rtf/pictures/Pictures.h"
#include "rtf/read/Tokenizer.h"

#include <QByteArray>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace karnowex::rtf {

struct PictureReader::Reading {
    Picture::Kind kind = Picture::Kind::Unknown;
    bool dib = false;
    int32_t width = 0, height = 0;         // \picw \pich
    int32_t goalWidth = 0, goalHeight = 0; // \picwgoal \pichgoal, twips
    int32_t scaleX = 100, scaleY = 100;    // \picscalex \picscaley, percent
    QByteArray data;
    int nibble = -1; // a hex digit waiting for its partner
};

namespace {

// Sixteen hex digits into eight bytes at once, false (and nothing written) unless all sixteen
// are digits: a picture is megabytes of nothing but digits and line ends.
bool decodeSixteen(const unsigned char* in, char* out) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    // Bytes above 0x7F compare as negative, so they are no digit either.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF)
        return false;
    const __m128i value =
        _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(v, _mm_set1_epi8('0'))),
                     _mm_andnot_si128(digit, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
    // Each pair of digits is one 16-bit lane: the first digit in its low byte.
    const __m128i high = _mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4);
    const __m128i bytes = _mm_or_si128(high, _mm_srli_epi16(value, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(bytes, bytes));
    return true;
#else
    (void)in;
    (void)out;
    return false;
#endif
}

} // namespace

PictureReader::PictureReader() = default;
PictureReader::~PictureReader() = default;

void PictureReader::apply(Word word, int32_t value, GroupState& s) {
    if (word == Word::Pict) {
        if (s.dest == Dest::Body || s.dest == Dest::Discard) {
            picture_ = std::make_unique<Reading>();
            s.dest = Dest::Picture;
        } else {
            s.dest = Dest::Discard;
        }
        return;
    }
    if (!picture_)
        return;
    Reading& p = *picture_;
    const auto setKind = [&](Picture::Kind kind) {
        if (s.dest == Dest::Picture)
            p.kind = kind;
    };
    switch (word) {
    case Word::Pngblip:
        setKind(Picture::Kind::Png);
        break;
    case Word::Jpegblip:
        setKind(Picture::Kind::Jpeg);
        break;
    case Word::Emfblip:
        setKind(Picture::Kind::Emf);
        break;
    case Word::Wmetafile:
        setKind(Picture::Kind::Wmf);
        break;
    case Word::Pmmetafile:
    case Word::Macpict:
    case Word::Wbitmap:
        setKind(Picture::Kind::Metafile);
        break;
    case Word::Dibitmap:
        setKind(Picture::Kind::Bitmap);
        p.dib = true;
        break;
    case Word::Picw:
        p.width = value;
        break;
    case Word::Pich:
        p.height = value;
        break;
    case Word::Picwgoal:
        p.goalWidth = value;
        break;
    case Word::Pichgoal:
        p.goalHeight = value;
        break;
    case Word::Picscalex:
        p.scaleX = value;
        break;
    case Word::Picscaley:
        p.scaleY = value;
        break;
    default:
        break;
    }
}

void PictureReader::hex(std::string_view bytes) {
    if (!picture_)
        return;
    QByteArray& data = picture_->data;
    const qsizetype start = data.size();
    data.resize(start + static_cast<qsizetype>(bytes.size() / 2 + 1));
    char* out = data.data() + start;
    int nibble = picture_->nibble;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();
    while (in < end) {
        if (nibble < 0 && end - in >= 16 && decodeSixteen(in, out)) {
            in += 16;
            out += 8;
            continue;
        }
        if (nibble < 0 && end - in >= 2) {
            const int hi = detail::kHexDigits[in[0]];
            const int lo = detail::kHexDigits[in[1]];
            if ((hi | lo) >= 0) {
                *out++ = static_cast<char>(hi * 16 + lo);
                in += 2;
                continue;
            }
        }
        const int v = detail::kHexDigits[*in++];
        if (v < 0)
            continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            *out++ = static_cast<char>(nibble * 16 + v);
            nibble = -1;
        }
    }
    picture_->nibble = nibble;
    data.resize(out - data.data());
}

void PictureReader::binary(std::string_view bytes) {
    if (picture_)
        picture_->data.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void PictureReader::end(const GroupState& outer, Resources& resources, Paragraph& target,
                        std::optional<std::pair<int32_t, int32_t>> shapeSize) {
    if (!picture_)
        return;
    std::unique_ptr<Reading> reading = std::move(picture_);
    if (outer.dest != Dest::Body && outer.dest != Dest::Discard)
        return;
    if (outer.chr.hidden)
        return;
    if (shapeSize && reading->goalWidth <= 0 && reading->goalHeight <= 0 && reading->width <= 0 &&
        reading->height <= 0) {
        reading->goalWidth = shapeSize->first;
        reading->goalHeight = shapeSize->second;
    }
    Picture picture =
        makePicture(reading->kind, std::move(reading->data),
                    PictureGeometry{reading->width, reading->height, reading->goalWidth,
                                    reading->goalHeight, reading->scaleX, reading->scaleY});
    const auto index = static_cast<int32_t>(resources.pictures.size());
    resources.pictures.push_back(std::move(picture));
    target.spans.push_back(Span{target.text.size(), outer.chr, index});
    target.text.append(QChar::ObjectReplacementCharacter);
}

} // namespace karnowex::rtf
