#include "rtf/Reader.h"

#include "rtf/Builder.h"
#include "rtf/CodePages.h"
#include "rtf/ControlWords.h"
#include "rtf/Fields.h"
#include "rtf/ListNumbering.h"
#include "rtf/Model.h"
#include "rtf/Pictures.h"
#include "rtf/TableAssembler.h"
#include "rtf/Tokenizer.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace karnowex::rtf {

namespace {

// Where the text of a group goes.
enum class Dest : uint8_t {
    Body,        // the document's text (or a footnote's, or a field's result)
    Discard,     // read for its control words only: a shape's instructions, \upr's ANSI copy
    FontTable,   // \fonttbl, and each font inside it
    ColourTable, // \colortbl
    StyleSheet,  // \stylesheet
    StyleEntry,  // one style in it
    Picture,     // \pict: hex or \bin data
    FieldInst,   // \fldinst: the field's instruction
    Upr,         // \upr: only its \ud copy is read
    Lists,       // \listtable and \listoverridetable: numbering without \listtext
    LevelText,   // \leveltext: a list level's label, with its number placeholders
};

// The per-group state, copied on '{' and restored on '}'. Fields are grouped by what resets them.
struct GroupState {
    CharProps chr;               // \plain
    ParaProps para;              // \pard
    Dest dest = Dest::Body;      // the destination word that opened this group or an outer one
    Dest uprParent = Dest::Body; // for \ud inside \upr
    int32_t codePage = 1252;     // \f (the font's charset), else \ansicpg
    int32_t field = -1;          // the innermost \field, an index into Reader::fields_
    bool footnote = false;       // \footnote: text goes to the notes
    bool ignorable = false;      // \*: the next word must be a known destination, or the group goes
    bool nestTableProps = false; // \*\nesttableprops: \trowd defines a nested row
    bool listLevel = false;      // \listlevel: the group defines one level of a list
    bool listOverride = false;   // \listoverride
};

struct StyleDef {
    int32_t number = 0;
    int32_t basedOn = -1;
    // The style's own control words, replayed onto the state where the style is applied.
    std::vector<std::pair<const ControlWord*, int32_t>> words;
};

struct Field {
    QString instruction;
};

struct PictureReading {
    Picture::Kind kind = Picture::Kind::Unknown;
    bool dib = false;
    int32_t width = 0, height = 0;         // \picw \pich
    int32_t goalWidth = 0, goalHeight = 0; // \picwgoal \pichgoal, twips
    int32_t scaleX = 100, scaleY = 100;    // \picscalex \picscaley, percent
    QByteArray data;
    int nibble = -1; // a hex digit waiting for its partner
};

// Word writes the characters of symbol fonts as U+F0xx: the font's own byte codes.
char32_t symbolFontCharacter(char32_t code, int32_t codePage) {
    if ((codePage != kSymbolCodePage && codePage != kWingdingsCodePage) || code < 0xF020 ||
        code > 0xF0FF)
        return code;
    return (*singleByteTable(codePage))[code - 0xF000];
}

class Reader {
public:
    explicit Reader(Builder& builder) : builder_(builder) {
        stack_.reserve(64);
        stack_.emplace_back();
        resources_.colours.emplace_back(); // index 0: automatic, until the table says otherwise
        pending_.reserve(4096);
    }

    void start() { builder_.begin(resources_); }

    // The stream has been read to its end.
    void end() {
        if (finished_)
            return;
        settleSurrogate();
        finish();
    }

    void pause() {
        if (!finished_)
            builder_.pause();
    }

    void resume() {
        if (!finished_)
            builder_.resume();
    }

    // Tokenizer listener.
    void groupOpen() {
        if (finished_)
            return;
        settleSurrogate();
        flushText();
        if (static_cast<int>(stack_.size()) >= kMaxGroupDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(stack_.back());
        GroupState& s = stack_.back();
        s.ignorable = false;
        if (s.dest == Dest::StyleSheet) {
            s.dest = Dest::StyleEntry;
            styles_.emplace_back();
            currentStyle_ = static_cast<int32_t>(styles_.size()) - 1;
        }
    }

    void groupClose() {
        if (finished_)
            return;
        settleSurrogate();
        flushText();
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.size() <= 2) {
            // The document's own group closes: whatever follows is not shown.
            finish();
            return;
        }
        const GroupState closing = stack_.back();
        stack_.pop_back();
        const GroupState& outer = stack_.back();
        if (closing.dest != outer.dest)
            endDestination(closing, outer);
        if (closing.listLevel && !outer.listLevel)
            endLevel(closing);
        if (closing.listOverride && !outer.listOverride)
            overrideOpen_ = false;
        if (closing.footnote && !outer.footnote)
            endFootnote();
    }

    Flow controlWord(std::string_view name, bool hasParameter, int32_t parameter) {
        if (finished_)
            return Flow::Continue;
        settleSurrogate();
        flushText();
        const ControlWord* word = findControlWord(name);
        GroupState& s = stack_.back();
        if (s.ignorable) {
            s.ignorable = false;
            // Character styles are written {\*\cs10 ...} inside the style sheet.
            const bool style = word && s.dest == Dest::StyleEntry &&
                               (word->word == Word::Cs || word->word == Word::Ds);
            if (!style && (!word || word->kind != WordKind::Destination))
                return Flow::SkipGroup;
        }
        if (!word)
            return Flow::Continue;
        if (word->kind == WordKind::Skip)
            return Flow::SkipGroup;
        if (s.dest == Dest::Upr && word->word != Word::Ud)
            return Flow::SkipGroup;
        const int32_t value = hasParameter ? parameter : word->defaultParameter;
        if (s.dest == Dest::StyleEntry && recordInStyle(*word, value))
            return Flow::Continue;
        apply(*word, value);
        return Flow::Continue;
    }

    Flow controlSymbol(char symbol) {
        if (finished_)
            return Flow::Continue;
        settleSurrogate();
        flushText();
        GroupState& s = stack_.back();
        switch (symbol) {
        case '*':
            s.ignorable = true;
            break;
        case '~':
            appendChar(0x00A0);
            break;
        case '_':
            appendChar(0x2011);
            break;
        case '-':
            appendChar(0x00AD);
            break;
        case '\\':
        case '{':
        case '}':
            text(std::string_view(&symbol, 1));
            break;
        case '\t':
            appendChar(u'\t');
            break;
        default:
            break;
        }
        return Flow::Continue;
    }

    void text(std::string_view bytes) {
        if (finished_)
            return;
        settleSurrogate();
        GroupState& s = stack_.back();
        switch (s.dest) {
        case Dest::Body:
            if (!s.chr.hidden)
                pending_.append(bytes);
            break;
        case Dest::FontTable:
            fontText(bytes);
            break;
        case Dest::ColourTable:
            for (const char c : bytes)
                if (c == ';')
                    endColour();
            break;
        case Dest::LevelText:
            for (const char c : bytes)
                levelUnit(false, static_cast<unsigned char>(c));
            break;
        case Dest::StyleEntry:
            break;
        case Dest::Picture:
            pictureHex(bytes);
            break;
        case Dest::FieldInst:
            if (s.field >= 0)
                decoder_.decode(bytes, s.codePage,
                                fields_[static_cast<size_t>(s.field)].instruction);
            break;
        default:
            break;
        }
    }

    void hexByte(uint8_t byte) {
        const char c = static_cast<char>(byte);
        hexBytes(std::string_view(&c, 1));
    }

    void hexBytes(std::string_view bytes) {
        if (finished_)
            return;
        settleSurrogate();
        GroupState& s = stack_.back();
        if (s.dest == Dest::Body) {
            if (!s.chr.hidden)
                pending_.append(bytes);
        } else if (s.dest == Dest::LevelText) {
            for (const char c : bytes)
                levelUnit(false, static_cast<unsigned char>(c));
        } else if (s.dest == Dest::FontTable) {
            if (fontOpen_)
                fontName_.append(bytes);
        } else if (s.dest == Dest::FieldInst && s.field >= 0) {
            decoder_.decode(bytes, s.codePage, fields_[static_cast<size_t>(s.field)].instruction);
        }
    }

    // Word writes a character beyond U+FFFF as two \uN, its UTF-16 halves; a half without its
    // partner is shown as U+FFFD, never passed on to break the text around it.
    void unicode(char32_t code) {
        if (finished_)
            return;
        const bool low = code >= 0xDC00 && code <= 0xDFFF;
        if (low && highSurrogate_ != 0) {
            code = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (code - 0xDC00);
            highSurrogate_ = 0;
        } else {
            settleSurrogate();
            if (code >= 0xD800 && code <= 0xDBFF) {
                highSurrogate_ = code;
                return;
            }
            if (low)
                code = 0xFFFD;
        }
        character(code);
    }

    void binary(std::string_view bytes) {
        if (finished_)
            return;
        settleSurrogate();
        if (stack_.back().dest == Dest::Picture && picture_)
            picture_->data.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

private:
    GroupState& state() { return stack_.back(); }
    Paragraph& target() { return state().footnote ? note_ : paragraph_; }

    // --- text ---

    void settleSurrogate() {
        if (highSurrogate_ == 0) [[likely]]
            return;
        highSurrogate_ = 0;
        character(0xFFFD);
    }

    void character(char32_t code) {
        flushText();
        GroupState& s = stack_.back();
        if (code > 0x10FFFF)
            code = 0xFFFD;
        code = symbolFontCharacter(code, s.codePage);
        if (s.dest == Dest::Body) {
            if (s.chr.hidden)
                return;
            char16_t units[2];
            int n = 1;
            if (code > 0xFFFF) {
                units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
                units[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
                n = 2;
            } else {
                units[0] = static_cast<char16_t>(code);
            }
            appendText(QStringView(units, n));
        } else if (s.dest == Dest::LevelText) {
            levelUnit(true, code);
        } else if (s.dest == Dest::FontTable && fontOpen_) {
            flushFontName();
            fontFamily_ += QString::fromUcs4(&code, 1);
        } else if (s.dest == Dest::FieldInst && s.field >= 0) {
            fields_[static_cast<size_t>(s.field)].instruction += QString::fromUcs4(&code, 1);
        }
    }

    void flushText() {
        if (pending_.empty())
            return;
        GroupState& s = state();
        Paragraph& p = target();
        openSpan(p, s.chr);
        decoder_.decode(pending_, s.codePage, p.text);
        pending_.clear();
    }

    void openSpan(Paragraph& p, const CharProps& props) {
        if (!p.spans.empty()) {
            Span& last = p.spans.back();
            if (last.picture < 0 && last.props == props)
                return;
            if (last.start == p.text.size() && last.picture < 0) {
                last.props = props;
                return;
            }
        }
        p.spans.push_back(Span{p.text.size(), props, -1});
    }

    void appendText(QStringView text) {
        Paragraph& p = target();
        openSpan(p, state().chr);
        p.text.append(text);
    }

    void appendChar(char16_t c) {
        if (state().dest != Dest::Body || state().chr.hidden)
            return;
        appendText(QStringView(&c, 1));
    }

    // --- control words ---

    void apply(const ControlWord& word, int32_t value) {
        GroupState& s = state();
        CharProps& c = s.chr;
        ParaProps& p = s.para;
        const bool on = value != 0;
        switch (word.word) {
        // Destinations.
        case Word::Fonttbl:
            s.dest = Dest::FontTable;
            break;
        case Word::Colortbl:
            s.dest = Dest::ColourTable;
            resources_.colours.clear();
            colourSeen_ = false;
            break;
        case Word::Stylesheet:
            s.dest = Dest::StyleSheet;
            break;
        case Word::Pict:
            if (s.dest == Dest::Body || s.dest == Dest::Discard) {
                picture_ = std::make_unique<PictureReading>();
                s.dest = Dest::Picture;
            } else {
                s.dest = Dest::Discard;
            }
            break;
        case Word::Shpinst:
            if (s.dest == Dest::Body)
                s.dest = Dest::Discard;
            break;
        case Word::Upr:
            s.uprParent = s.dest;
            s.dest = Dest::Upr;
            break;
        case Word::Ud:
            s.dest = s.uprParent;
            break;
        case Word::Field:
            fields_.emplace_back();
            s.field = static_cast<int32_t>(fields_.size()) - 1;
            break;
        case Word::Fldinst:
            s.dest = Dest::FieldInst;
            break;
        case Word::Fldrslt:
            fieldResult();
            break;
        case Word::Footnote:
            if (!s.footnote) {
                s.footnote = true;
                note_.clear();
            }
            break;
        case Word::Nesttableprops:
            s.nestTableProps = true;
            break;
        case Word::Listtext:
        case Word::Pntext:
            listTextSeen_ = true;
            break;
        case Word::Listtable:
        case Word::Listoverridetable:
            s.dest = Dest::Lists;
            break;
        case Word::List:
            if (s.dest == Dest::Lists && !overrideOpen_) {
                lists_.beginList();
                level_ = nullptr;
            }
            break;
        case Word::Listlevel:
            if (s.dest == Dest::Lists) {
                level_ = lists_.beginLevel();
                s.listLevel = level_ != nullptr;
            }
            break;
        case Word::Leveltext:
            if (s.dest == Dest::Lists)
                s.dest = Dest::LevelText;
            break;
        case Word::Listid:
            if (s.dest == Dest::Lists) {
                if (overrideOpen_)
                    overrideList_ = value;
                else
                    lists_.setListId(value);
            }
            break;
        case Word::Listoverride:
            if (s.dest == Dest::Lists) {
                overrideOpen_ = true;
                overrideList_ = 0;
                s.listOverride = true;
            }
            break;
        case Word::Levelnfc:
        case Word::Levelnfcn:
            if (level_ && s.listLevel)
                level_->format = value;
            break;
        case Word::Levelstartat:
            if (level_ && s.listLevel)
                level_->start = value;
            break;
        case Word::Ls:
            if (s.dest == Dest::Lists) {
                if (overrideOpen_)
                    lists_.addOverride(value, overrideList_);
            } else {
                p.list = value;
            }
            break;
        case Word::Ilvl:
            p.listLevel = std::clamp(value, 0, kListLevels - 1);
            break;
        // Document.
        case Word::Ansicpg:
            ansiCodePage_ = value;
            if (c.font < 0)
                s.codePage = value;
            break;
        case Word::Mac:
            ansiCodePage_ = 10000;
            s.codePage = 10000;
            break;
        case Word::Pc:
            ansiCodePage_ = 437;
            break;
        case Word::Pca:
            ansiCodePage_ = 850;
            break;
        case Word::Deff:
            defaultFont_ = value;
            break;
        case Word::Fcharset:
            if (s.dest == Dest::FontTable && fontOpen_)
                fontCodePage_ = codePageForCharset(value);
            break;
        case Word::Cpg:
            if (s.dest == Dest::FontTable && fontOpen_)
                fontCodePage_ = value;
            break;
        case Word::Red:
            colour_.setRed(std::clamp(value, 0, 255));
            colourSeen_ = true;
            break;
        case Word::Green:
            colour_.setGreen(std::clamp(value, 0, 255));
            colourSeen_ = true;
            break;
        case Word::Blue:
            colour_.setBlue(std::clamp(value, 0, 255));
            colourSeen_ = true;
            break;
        case Word::S:
            p.style = value;
            if (s.dest == Dest::Body)
                applyStyle(value);
            break;
        case Word::Cs:
            if (s.dest == Dest::Body)
                applyStyle(value);
            break;
        // Characters.
        case Word::Plain: {
            // A hyperlink's result stays a link however its text is formatted.
            const int32_t link = c.link;
            c = CharProps{};
            c.font = fontIndex(defaultFont_);
            c.link = link;
            s.codePage = codePageOf(c.font);
            break;
        }
        case Word::B:
            c.bold = on;
            break;
        case Word::I:
            c.italic = on;
            break;
        case Word::Ul:
        case Word::Ulw:
            c.underline = on ? Underline::Single : Underline::None;
            break;
        case Word::Uld:
            c.underline = on ? Underline::Dotted : Underline::None;
            break;
        case Word::Uldash:
        case Word::Uldashd:
        case Word::Uldashdd:
        case Word::Ulldash:
            c.underline = on ? Underline::Dashed : Underline::None;
            break;
        case Word::Uldb:
            c.underline = on ? Underline::Double : Underline::None;
            break;
        case Word::Ulth:
            c.underline = on ? Underline::Thick : Underline::None;
            break;
        case Word::Ulwave:
        case Word::Ulhwave:
            c.underline = on ? Underline::Wave : Underline::None;
            break;
        case Word::Ulnone:
            c.underline = Underline::None;
            break;
        case Word::Strike:
        case Word::Striked:
            c.strike = on;
            break;
        case Word::Super:
            c.vertical = 1;
            break;
        case Word::Sub:
            c.vertical = -1;
            break;
        case Word::Nosupersub:
            c.vertical = 0;
            break;
        case Word::Up:
            c.vertical = value > 0 ? 1 : 0;
            break;
        case Word::Dn:
            c.vertical = value > 0 ? -1 : 0;
            break;
        case Word::Caps:
            c.caps = on;
            break;
        case Word::Scaps:
            c.smallCaps = on;
            break;
        case Word::V:
        case Word::Webhidden:
            c.hidden = on;
            break;
        case Word::F:
            if (s.dest == Dest::FontTable) {
                beginFont(value);
            } else {
                c.font = fontIndex(value);
                s.codePage = codePageOf(c.font);
            }
            break;
        case Word::Fs:
            c.halfPoints = std::clamp(value, 2, 3276);
            break;
        case Word::Cf:
            c.colour = value;
            break;
        case Word::Cb:
        case Word::Chcbpat:
        case Word::Highlight:
            c.background = value;
            break;
        // Paragraphs.
        case Word::Pard: {
            p = ParaProps{};
            break;
        }
        case Word::Ql:
            p.alignment = Alignment::Left;
            break;
        case Word::Qr:
            p.alignment = Alignment::Right;
            break;
        case Word::Qc:
            p.alignment = Alignment::Centre;
            break;
        case Word::Qj:
        case Word::Qd:
            p.alignment = Alignment::Justify;
            break;
        case Word::Li:
        case Word::Lin:
            p.leftIndent = value;
            break;
        case Word::Ri:
        case Word::Rin:
            p.rightIndent = value;
            break;
        case Word::Fi:
            p.firstIndent = value;
            break;
        case Word::Sb:
            p.spaceBefore = value;
            break;
        case Word::Sa:
            p.spaceAfter = value;
            break;
        case Word::Sl:
            p.lineSpacing = value;
            break;
        case Word::Slmult:
            p.lineMultiple = on;
            break;
        case Word::Pagebb:
            p.pageBreakBefore = on;
            break;
        case Word::Cbpat:
            p.background = value;
            break;
        case Word::Cfpat:
            p.foreground = value;
            break;
        case Word::Shading:
            p.shading = std::clamp(value, 0, 10000);
            break;
        case Word::Tqr:
            tabKind_ = TabKind::Right;
            break;
        case Word::Tqc:
            tabKind_ = TabKind::Centre;
            break;
        case Word::Tqdec:
            tabKind_ = TabKind::Decimal;
            break;
        case Word::Tx:
        case Word::Tb:
            if (p.tabCount < kMaxTabStops) {
                p.tabKinds[p.tabCount] = tabKind_;
                p.tabs[p.tabCount++] = value;
            }
            tabKind_ = TabKind::Left;
            break;
        case Word::Intbl:
            p.inTable = true;
            break;
        case Word::Itap:
            p.nesting = std::clamp(value, 0, kMaxTableDepth);
            break;
        // Breaks and special characters.
        case Word::Par:
        case Word::Sect:
            endParagraph();
            break;
        case Word::Page:
            pageBreak();
            break;
        case Word::Chftn:
            footnoteMark();
            break;
        // Tables.
        case Word::Trowd:
            beginRowDef();
            break;
        case Word::Trgaph:
            rowDef().gap = value;
            break;
        case Word::Trleft:
            rowDef().left = value;
            break;
        case Word::Trql:
            rowDef().alignment = Alignment::Left;
            break;
        case Word::Trqr:
            rowDef().alignment = Alignment::Right;
            break;
        case Word::Trqc:
            rowDef().alignment = Alignment::Centre;
            break;
        case Word::Cellx:
            endCellDef(value);
            break;
        case Word::Cell:
            endCell(1);
            break;
        case Word::Nestcell:
            endCell(std::clamp(p.nesting, 2, kMaxTableDepth));
            break;
        case Word::Row:
            endRow(1);
            break;
        case Word::Nestrow:
            endRow(std::clamp(p.nesting, 2, kMaxTableDepth));
            break;
        case Word::Clmgf:
            cellDef_.mergeFirst = true;
            break;
        case Word::Clmrg:
            cellDef_.merged = true;
            break;
        case Word::Clvmgf:
            cellDef_.verticalMergeFirst = true;
            break;
        case Word::Clvmrg:
            cellDef_.verticalMerged = true;
            break;
        case Word::Clcbpat:
            cellDef_.background = value;
            break;
        case Word::Clcfpat:
            cellDef_.foreground = value;
            break;
        case Word::Clshdng:
            cellDef_.shading = std::clamp(value, 0, 10000);
            break;
        case Word::Clvertalt:
            cellDef_.verticalAlignment = VerticalAlignment::Top;
            break;
        case Word::Clvertalc:
            cellDef_.verticalAlignment = VerticalAlignment::Centre;
            break;
        case Word::Clvertalb:
            cellDef_.verticalAlignment = VerticalAlignment::Bottom;
            break;
        case Word::Clbrdrt:
            border_ = &cellDef_.top;
            break;
        case Word::Clbrdrl:
            border_ = &cellDef_.left;
            break;
        case Word::Clbrdrb:
            border_ = &cellDef_.bottom;
            break;
        case Word::Clbrdrr:
            border_ = &cellDef_.right_;
            break;
        case Word::Trbrdrt:
            border_ = &rowDef().top;
            break;
        case Word::Trbrdrl:
            border_ = &rowDef().left_;
            break;
        case Word::Trbrdrb:
            border_ = &rowDef().bottom;
            break;
        case Word::Trbrdrr:
            border_ = &rowDef().right;
            break;
        case Word::Trbrdrh:
            border_ = &rowDef().horizontal;
            break;
        case Word::Trbrdrv:
            border_ = &rowDef().vertical;
            break;
        case Word::Brdrt:
        case Word::Brdrl:
        case Word::Brdrb:
        case Word::Brdrr:
        case Word::Box:
            border_ = nullptr; // paragraph borders are not shown
            break;
        case Word::Brdrs:
        case Word::Brdrth:
        case Word::Brdrsh:
        case Word::Brdrhair:
            setBorderStyle(1);
            break;
        case Word::Brdrdb:
            setBorderStyle(2);
            break;
        case Word::Brdrdot:
            setBorderStyle(3);
            break;
        case Word::Brdrdash:
            setBorderStyle(4);
            break;
        case Word::Brdrnone:
        case Word::Brdrnil:
        case Word::Brdrtbl:
            if (border_)
                *border_ = Border{};
            break;
        case Word::Brdrw:
            if (border_)
                border_->width = std::clamp(value, 0, 300);
            break;
        case Word::Brdrcf:
            if (border_)
                border_->colour = value;
            break;
        // Pictures.
        case Word::Pngblip:
            setPictureKind(Picture::Kind::Png);
            break;
        case Word::Jpegblip:
            setPictureKind(Picture::Kind::Jpeg);
            break;
        case Word::Emfblip:
            setPictureKind(Picture::Kind::Emf);
            break;
        case Word::Wmetafile:
            setPictureKind(Picture::Kind::Wmf);
            break;
        case Word::Pmmetafile:
        case Word::Macpict:
        case Word::Wbitmap:
            setPictureKind(Picture::Kind::Metafile);
            break;
        case Word::Dibitmap:
            setPictureKind(Picture::Kind::Bitmap);
            if (picture_)
                picture_->dib = true;
            break;
        case Word::Picw:
            if (picture_)
                picture_->width = value;
            break;
        case Word::Pich:
            if (picture_)
                picture_->height = value;
            break;
        case Word::Picwgoal:
            if (picture_)
                picture_->goalWidth = value;
            break;
        case Word::Pichgoal:
            if (picture_)
                picture_->goalHeight = value;
            break;
        case Word::Picscalex:
            if (picture_)
                picture_->scaleX = value;
            break;
        case Word::Picscaley:
            if (picture_)
                picture_->scaleY = value;
            break;
        default:
            if (word.kind == WordKind::Character)
                appendChar(static_cast<char16_t>(word.defaultParameter));
            break;
        }
    }

    // --- styles ---

    // Inside a style's definition the style's words are kept for replay; the return says the
    // word was about the style itself rather than a property.
    bool recordInStyle(const ControlWord& word, int32_t value) {
        if (currentStyle_ < 0)
            return false;
        StyleDef& style = styles_[static_cast<size_t>(currentStyle_)];
        switch (word.word) {
        case Word::S:
        case Word::Cs:
        case Word::Ds:
            style.number = value;
            styleIndex_[value] = currentStyle_;
            return true;
        case Word::Sbasedon:
            style.basedOn = value;
            return true;
        default:
            break;
        }
        if (isStyleProperty(word) && style.words.size() < static_cast<size_t>(kMaxStyleWords))
            style.words.emplace_back(&word, value);
        return true;
    }

    // Only character and paragraph properties belong to a style; structure never does.
    static bool isStyleProperty(const ControlWord& word) {
        if (word.kind != WordKind::Toggle && word.kind != WordKind::Value &&
            word.kind != WordKind::Flag)
            return false;
        switch (word.word) {
        case Word::Par:
        case Word::Sect:
        case Word::Page:
        case Word::Cell:
        case Word::Row:
        case Word::Nestcell:
        case Word::Nestrow:
        case Word::Trowd:
        case Word::Cellx:
        case Word::Intbl:
        case Word::Itap:
        case Word::Chftn:
        case Word::Pard:
        case Word::Plain:
        case Word::Ansicpg:
        case Word::Deff:
        case Word::Fcharset:
        case Word::Cpg:
        case Word::Red:
        case Word::Green:
        case Word::Blue:
            return false;
        default:
            return true;
        }
    }

    void applyStyle(int32_t number) {
        if (replayDepth_ > 0)
            return;
        // A chain of \sbasedon longer than this is a loop, and is cut.
        constexpr int kMaxChain = 16;
        int32_t chain[kMaxChain];
        int n = 0;
        for (int32_t at = number; n < kMaxChain;) {
            const auto it = styleIndex_.find(at);
            if (it == styleIndex_.end())
                break;
            if (std::find(chain, chain + n, it->second) != chain + n)
                break;
            chain[n++] = it->second;
            const int32_t next = styles_[static_cast<size_t>(it->second)].basedOn;
            if (next < 0 || next == at)
                break;
            at = next;
        }
        ++replayDepth_;
        for (int i = n - 1; i >= 0; --i)
            for (const auto& [word, value] : styles_[static_cast<size_t>(chain[i])].words)
                apply(*word, value);
        --replayDepth_;
    }

    // --- fonts and colours ---

    void beginFont(int32_t number) {
        endFont();
        fontOpen_ = true;
        fontNumber_ = number;
        fontCodePage_ = 0;
        fontName_.clear();
        fontFamily_.clear();
    }

    void fontText(std::string_view bytes) {
        if (!fontOpen_)
            return;
        const size_t semicolon = bytes.find(';');
        fontName_.append(bytes.substr(0, semicolon));
        if (semicolon != std::string_view::npos)
            endFont();
    }

    // A name's bytes are in the font's own code page, except that a symbol font's name is letters;
    // \u characters may come between them.
    void flushFontName() {
        if (fontName_.empty())
            return;
        const bool symbol = fontCodePage_ == 0 || fontCodePage_ == kSymbolCodePage;
        decoder_.decode(fontName_, symbol ? ansiCodePage_ : fontCodePage_, fontFamily_);
        fontName_.clear();
    }

    void endFont() {
        if (!fontOpen_)
            return;
        fontOpen_ = false;
        Font font;
        font.codePage = fontCodePage_;
        flushFontName();
        font.family = fontFamily_.trimmed();
        // Old writers name the Symbol font without saying its charset; Wingdings says charset 2
        // but has an encoding of its own.
        if (font.codePage == 0 &&
            font.family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            font.codePage = kSymbolCodePage;
        if ((font.codePage == 0 || font.codePage == kSymbolCodePage) &&
            font.family.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive))
            font.codePage = kWingdingsCodePage;
        const auto [it, added] =
            fontIndex_.emplace(fontNumber_, static_cast<int32_t>(resources_.fonts.size()));
        if (added)
            resources_.fonts.push_back(std::move(font));
        else
            resources_.fonts[static_cast<size_t>(it->second)] = std::move(font);
    }

    int32_t fontIndex(int32_t number) const {
        const auto it = fontIndex_.find(number);
        return it == fontIndex_.end() ? -1 : it->second;
    }

    int32_t codePageOf(int32_t font) const {
        if (font >= 0) {
            const int32_t cp = resources_.fonts[static_cast<size_t>(font)].codePage;
            if (cp != 0)
                return cp;
        }
        return ansiCodePage_;
    }

    void endColour() {
        resources_.colours.push_back(colourSeen_ ? colour_ : QColor());
        colour_ = QColor(0, 0, 0);
        colourSeen_ = false;
    }

    // --- destinations ending ---

    void endDestination(const GroupState& closing, const GroupState& outer) {
        switch (closing.dest) {
        case Dest::FontTable:
            endFont();
            if (outer.dest != Dest::FontTable) {
                // The default font is known only now; the body starts in it.
                for (GroupState& s : stack_) {
                    s.chr.font = fontIndex(defaultFont_);
                    s.codePage = codePageOf(s.chr.font);
                }
            }
            break;
        case Dest::ColourTable:
            if (resources_.colours.empty())
                resources_.colours.emplace_back();
            break;
        case Dest::StyleEntry:
            currentStyle_ = -1;
            break;
        case Dest::Picture:
            endPicture(outer);
            break;
        default:
            break;
        }
    }

    // --- pictures ---

    void setPictureKind(Picture::Kind kind) {
        if (picture_ && state().dest == Dest::Picture)
            picture_->kind = kind;
    }

    void pictureHex(std::string_view bytes) {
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

    void endPicture(const GroupState& outer) {
        if (!picture_)
            return;
        std::unique_ptr<PictureReading> reading = std::move(picture_);
        if (outer.dest != Dest::Body && outer.dest != Dest::Discard)
            return;
        if (outer.chr.hidden)
            return;
        Picture picture =
            makePicture(reading->kind, std::move(reading->data),
                        PictureGeometry{reading->width, reading->height, reading->goalWidth,
                                        reading->goalHeight, reading->scaleX, reading->scaleY});
        const auto index = static_cast<int32_t>(resources_.pictures.size());
        resources_.pictures.push_back(std::move(picture));
        Paragraph& p = target();
        p.spans.push_back(Span{p.text.size(), outer.chr, index});
        p.text.append(QChar::ObjectReplacementCharacter);
    }

    // --- lists ---

    void levelUnit(bool unicode, char32_t value) {
        if (level_ && level_->written.size() < 64 && (unicode || value != ';'))
            level_->written.emplace_back(unicode, value);
    }

    // The label's bytes are in the level's own font (a bullet in Symbol), set anywhere in the
    // \listlevel group, so they are decoded when it closes.
    void endLevel(const GroupState& closing) {
        if (!level_)
            return;
        ListLevel& level = *level_;
        level_ = nullptr;
        const int32_t codePage = codePageOf(closing.chr.font);
        // The first byte of a label is its length, as Word writes it.
        const size_t first = !level.written.empty() && !level.written.front().first ? 1 : 0;
        for (size_t i = first; i < level.written.size(); ++i) {
            const auto [unicode, value] = level.written[i];
            if (unicode) {
                char32_t code = value > 0x10FFFF ? 0xFFFD : value;
                code = symbolFontCharacter(code, codePage);
                level.label += QString::fromUcs4(&code, 1);
            } else if (value < static_cast<char32_t>(kListLevels)) {
                level.label += QChar(static_cast<char16_t>(value));
            } else {
                const char byte = static_cast<char>(value);
                decoder_.decode(std::string_view(&byte, 1), codePage, level.label);
            }
        }
        level.written = {};
    }

    // Counts the paragraph in its list. One that carries no \listtext of its own gets the label
    // the list's definition makes, as word processors show it.
    void numberParagraph(Paragraph& p, const ParaProps& props, const CharProps& chr) {
        const bool written = listTextSeen_;
        listTextSeen_ = false;
        if (props.list <= 0)
            return;
        QString label = lists_.next(props.list, props.listLevel);
        if (written || label.isEmpty())
            return;
        // Nine levels of long numbers could make a label far longer than the "\par" it stands
        // for; no real label comes near this.
        constexpr qsizetype kMaxLabel = 32;
        label.truncate(kMaxLabel);
        label += u'\t';
        p.text.prepend(label);
        for (Span& span : p.spans)
            span.start += label.size();
        p.spans.insert(p.spans.begin(), Span{0, p.spans.empty() ? chr : p.spans.front().props, -1});
    }

    // --- fields and footnotes ---

    void fieldResult() {
        GroupState& s = state();
        if (s.field < 0)
            return;
        Field& field = fields_[static_cast<size_t>(s.field)];
        const QString instruction = std::move(field.instruction);
        field.instruction = QString();
        const QString href = hyperlinkTarget(instruction);
        if (href.isEmpty())
            return;
        resources_.links.push_back(href);
        s.chr.link = static_cast<int32_t>(resources_.links.size()) - 1;
    }

    void footnoteMark() {
        GroupState& s = state();
        if (s.dest != Dest::Body)
            return;
        if (!s.footnote)
            ++footnotes_;
        const QString mark = QString::number(std::max(footnotes_, 1));
        appendText(mark);
    }

    void endFootnote() {
        if (!note_.empty())
            notes_.push_back(note_);
        note_.clear();
    }

    // --- paragraphs and tables ---

    static int tableDepth(const ParaProps& p) {
        if (!p.inTable && p.nesting == 0)
            return 0;
        return std::clamp(p.nesting, 1, kMaxTableDepth);
    }

    void endParagraph() {
        GroupState& s = state();
        if (s.footnote) {
            note_.props = s.para;
            numberParagraph(note_, s.para, s.chr);
            notes_.push_back(note_);
            note_.clear();
            return;
        }
        paragraph_.props = s.para;
        numberParagraph(paragraph_, s.para, s.chr);
        if (paragraph_.spans.empty())
            paragraph_.spans.push_back(Span{0, s.chr, -1}); // an empty line keeps its height
        const int depth = tableDepth(s.para);
        if (depth == 0) {
            tables_.flush();
            builder_.paragraph(paragraph_);
            paragraph_.clear();
        } else {
            tables_.addParagraph(depth, std::exchange(paragraph_, Paragraph{}));
        }
    }

    void pageBreak() {
        if (state().footnote)
            return;
        if (!paragraph_.empty())
            endParagraph();
        tables_.flush();
        builder_.pageBreak();
    }

    void endCell(int depth) {
        GroupState& s = state();
        if (s.footnote) {
            endParagraph();
            return;
        }
        paragraph_.props = s.para;
        numberParagraph(paragraph_, s.para, s.chr);
        tables_.endCell(depth, std::exchange(paragraph_, Paragraph{}));
    }

    void endRow(int depth) {
        if (state().footnote) {
            endParagraph();
            return;
        }
        paragraph_.props = state().para;
        tables_.endRow(depth, std::exchange(paragraph_, Paragraph{}));
    }

    RowDef& rowDef() { return tables_.rowDef(rowDepth_); }

    void beginRowDef() {
        const GroupState& s = state();
        rowDepth_ = s.nestTableProps ? std::clamp(s.para.nesting, 2, kMaxTableDepth) : 1;
        rowDef() = RowDef{};
        cellDef_ = CellDef{};
        border_ = nullptr;
    }

    void endCellDef(int32_t right) {
        RowDef& row = rowDef();
        cellDef_.right = right;
        if (static_cast<int>(row.cells.size()) < kMaxColumns)
            row.cells.push_back(cellDef_);
        else
            row.cells.back().right = right;
        cellDef_ = CellDef{};
        border_ = nullptr;
    }

    void setBorderStyle(uint8_t style) {
        if (!border_)
            return;
        border_->style = style;
        if (border_->width == 0)
            border_->width = 10;
    }

    void finish() {
        finished_ = true;
        flushText();
        // Text after the last paragraph mark is shown, as word processors do.
        if (!paragraph_.empty())
            endParagraph();
        tables_.flush();
        if (!note_.empty())
            endFootnote();
        if (!notes_.empty())
            builder_.footnotes(notes_);
        builder_.end();
    }

    Builder& builder_;
    Resources resources_;
    TextDecoder decoder_;
    std::vector<GroupState> stack_;
    int overflow_ = 0;
    bool finished_ = false;
    char32_t highSurrogate_ = 0; // the first half of a \uN pair, until the second comes
    std::string pending_;        // text bytes not yet decoded, all in the current state's code page

    int32_t ansiCodePage_ = 1252;
    int32_t defaultFont_ = 0;
    std::unordered_map<int32_t, int32_t> fontIndex_;
    bool fontOpen_ = false;
    int32_t fontNumber_ = 0;
    int32_t fontCodePage_ = 0;
    std::string fontName_; // the name's bytes not yet decoded
    QString fontFamily_;
    QColor colour_{0, 0, 0};
    bool colourSeen_ = false;

    std::vector<StyleDef> styles_;
    std::unordered_map<int32_t, int32_t> styleIndex_;
    int32_t currentStyle_ = -1;
    int replayDepth_ = 0;

    std::vector<Field> fields_;
    int footnotes_ = 0;
    Paragraph note_;
    std::vector<Paragraph> notes_;

    std::unique_ptr<PictureReading> picture_;

    Paragraph paragraph_;
    TableAssembler tables_{builder_};
    int rowDepth_ = 1; // the nesting level whose row \trowd is defining
    CellDef cellDef_;
    Border* border_ = nullptr;
    TabKind tabKind_ = TabKind::Left; // for the next \tx

    ListNumbering lists_;
    ListLevel* level_ = nullptr; // the \listlevel being read
    bool overrideOpen_ = false;
    int32_t overrideList_ = 0;
    bool listTextSeen_ = false; // the paragraph being read has its own \listtext
};

} // namespace

struct SlicedReader::State {
    State(QByteArrayView bytes, Builder& builder)
        : reader(builder),
          tokenizer(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())), reader) {}

    Reader reader;
    detail::Tokenizer<Reader> tokenizer;
    bool done = false;
    bool paused = false;
};

SlicedReader::SlicedReader(QByteArrayView bytes, Builder& builder)
    : state_(std::make_unique<State>(bytes, builder)) {
    state_->reader.start();
}

SlicedReader::~SlicedReader() = default;

bool SlicedReader::readTo(qsizetype offset) {
    if (state_->done)
        return true;
    if (state_->paused) {
        state_->paused = false;
        state_->reader.resume();
    }
    if (state_->tokenizer.runTo(static_cast<size_t>(std::max<qsizetype>(offset, 0)))) {
        state_->done = true;
        state_->reader.end();
    }
    return state_->done;
}

void SlicedReader::pause() {
    if (state_->done || state_->paused)
        return;
    state_->paused = true;
    state_->reader.pause();
}

void read(QByteArrayView bytes, Builder& builder) {
    SlicedReader reader(bytes, builder);
    reader.readTo(bytes.size());
}

} // namespace karnowex::rtf
