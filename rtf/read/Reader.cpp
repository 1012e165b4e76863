#include "rtf/read/Reader.h"

#include "rtf/Builder.h"
#include "rtf/Model.h"
#include "rtf/pictures/Pictures.h"
#include "rtf/pictures/ShapeDrawing.h"
#include "rtf/read/CodePages.h"
#include "rtf/read/ControlWords.h"
#include "rtf/read/FieldReader.h"
#include "rtf/read/FontTableReader.h"
#include "rtf/read/FootnoteReader.h"
#include "rtf/read/InlineBoxes.h"
#include "rtf/read/ListTableReader.h"
#include "rtf/read/PictureReader.h"
#include "rtf/read/ReaderState.h"
#include "rtf/read/ShapeReader.h"
#include "rtf/read/StyleSheetReader.h"
#include "rtf/read/TableAssembler.h"
#include "rtf/read/Tokenizer.h"

#include <algorithm>
#include <string>
#include <utility>

// The reader's core: the tokenizer's listener, the stack of group states, character and
// paragraph properties, paragraphs and tables. Each destination (font and colour tables, style
// sheet, lists, pictures, fields, shapes, footnotes) has a reader of its own that the core calls.

namespace karnowex::rtf {

namespace {

enum class ParaBorder : uint8_t { None, Top, Left, Bottom, Right, Box };

// \trpaddf* and \clpadf* say which unit their side's padding is in; 3 is twips.
constexpr int32_t kPaddingTwips = 3;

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
        s.boxText = false;
        if (s.dest == Dest::StyleSheet) {
            s.dest = Dest::StyleEntry;
            styles_.beginEntry();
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
        lists_.endGroup(closing, outer);
        if (closing.field >= 0 && closing.field != outer.field)
            endField(closing);
        if (closing.boxText)
            endBoxText();
        if (closing.shape >= 0 && closing.shape != outer.shape) [[unlikely]]
            endShape(closing, outer);
        if (closing.footnote && !outer.footnote) {
            footnotes_.endNote();
            if (cutSearch_) [[unlikely]]
                noteEnds();
        }
        if (cutSearch_ && stack_.size() == 2) [[unlikely]]
            considerCut();
    }

    // Inlined into the tokenizer's loop, as it is called for every control word.
    [[gnu::always_inline]] Flow controlWord(std::string_view name, bool hasParameter,
                                            int32_t parameter) {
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
        if (s.dest == Dest::StyleEntry && styles_.record(*word, value))
            return Flow::Continue;
        if (ShapeReader::handles(word->word)) [[unlikely]]
            return shapeWord(word->word, value, s);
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
            fonts_.text(bytes);
            break;
        case Dest::ColourTable:
            colours_.text(bytes);
            break;
        case Dest::LevelText:
            lists_.levelBytes(bytes);
            break;
        case Dest::Picture:
            pictures_.hex(bytes);
            break;
        case Dest::FieldInst:
            fields_.instructionBytes(s, bytes);
            break;
        case Dest::Panose:
            fonts_.panose(bytes);
            break;
        case Dest::Property:
            shapes_.propertyText(bytes);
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
            lists_.levelBytes(bytes);
        } else if (s.dest == Dest::FontTable) {
            fonts_.hexBytes(bytes);
        } else if (s.dest == Dest::FieldInst) {
            fields_.instructionBytes(s, bytes);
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
        if (stack_.back().dest == Dest::Picture)
            pictures_.binary(bytes);
    }

private:
    GroupState& state() { return stack_.back(); }
    Paragraph& target() { return state().footnote ? footnotes_.paragraph() : paragraph_; }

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
            lists_.levelCharacter(code);
        } else if (s.dest == Dest::FontTable) {
            fonts_.character(code);
        } else if (s.dest == Dest::FieldInst) {
            fields_.instructionCharacter(s, code);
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
            if (last.picture < 0 && last.box < 0 && last.props == props)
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
        if (cutSearch_ && cutSearch_->headerRead && changesHeader(word.word)) [[unlikely]]
            cutSearch_->spoilt = true;
        GroupState& s = state();
        CharProps& c = s.chr;
        ParaProps& p = s.para;
        const bool on = value != 0;
        switch (word.word) {
        // Destinations and the document's tables, each read by its own reader.
        case Word::Fonttbl:
        case Word::Fcharset:
        case Word::Cpg:
        case Word::Ansicpg:
        case Word::Mac:
        case Word::Pc:
        case Word::Pca:
        case Word::Deff:
        case Word::Froman:
        case Word::Fswiss:
        case Word::Fmodern:
        case Word::Fscript:
        case Word::Fdecor:
        case Word::Ftech:
        case Word::Panose:
            fonts_.apply(word.word, value, s);
            break;
        case Word::Colortbl:
        case Word::Red:
        case Word::Green:
        case Word::Blue:
            colours_.apply(word.word, value, s);
            break;
        case Word::Stylesheet:
            s.dest = Dest::StyleSheet;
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
        case Word::Listtext:
        case Word::Pntext:
        case Word::Listtable:
        case Word::Listoverridetable:
        case Word::List:
        case Word::Listlevel:
        case Word::Leveltext:
        case Word::Listid:
        case Word::Listoverride:
        case Word::Levelnfc:
        case Word::Levelnfcn:
        case Word::Levelstartat:
        case Word::Lfolevel:
        case Word::Ls:
            lists_.apply(word.word, value, s);
            break;
        case Word::Ilvl:
            p.listLevel = std::clamp(value, 0, kListLevels - 1);
            break;
        case Word::Pict:
        case Word::Pngblip:
        case Word::Jpegblip:
        case Word::Emfblip:
        case Word::Wmetafile:
        case Word::Pmmetafile:
        case Word::Macpict:
        case Word::Wbitmap:
        case Word::Dibitmap:
        case Word::Picw:
        case Word::Pich:
        case Word::Picwgoal:
        case Word::Pichgoal:
        case Word::Picscalex:
        case Word::Picscaley:
            pictures_.apply(word.word, value, s);
            break;
        case Word::Field:
        case Word::Fldinst:
        case Word::Fldrslt:
            fields_.apply(word.word, s, position());
            break;
        case Word::Footnote: {
            const bool outermost = !s.footnote;
            footnotes_.begin(s);
            if (cutSearch_ && outermost) [[unlikely]]
                noteBegins();
            break;
        }
        case Word::Chftn:
            if (s.dest == Dest::Body && !c.hidden) {
                const QString mark = footnotes_.mark(s);
                // The reference and the note's number name each other, for the viewer to link.
                CharProps props = c;
                props.footnote = s.footnote ? -footnotes_.count() : footnotes_.count();
                Paragraph& target = this->target();
                openSpan(target, props);
                target.text.append(mark);
            }
            break;
        case Word::Chpgn:
            // The page the text falls on, as far as the document's own page breaks tell.
            if (s.dest == Dest::Body && !c.hidden)
                appendText(QString::number(pages_ + 1));
            break;
        case Word::Upr:
            s.uprParent = s.dest;
            s.dest = Dest::Upr;
            break;
        case Word::Ud:
            s.dest = s.uprParent;
            break;
        case Word::Nesttableprops:
            s.nestTableProps = true;
            break;
        // Characters.
        case Word::Plain: {
            // A hyperlink's result stays a link however its text is formatted.
            const int32_t link = c.link;
            c = CharProps{};
            c.font = fonts_.defaultFont();
            c.link = link;
            s.codePage = fonts_.codePageOf(c.font);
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
        // An equation shows as its text: runs, limits and bodies, each script raised or lowered
        // as the formula sets it, a fraction's parts beside a slash; what each part's
        // properties say is not shown, save an n-ary operator's character.
        case Word::Msub:
        case Word::Mlim:
            c.vertical = -1;
            break;
        case Word::Msup:
        case Word::Mdeg:
            c.vertical = 1;
            break;
        case Word::Mden:
            appendChar(u'/');
            break;
        case Word::Mrad:
            appendChar(u'\u221A');
            break;
        case Word::Mnary: { // an integral unless its \mchr names another operator
            const qsizetype before = target().text.size();
            appendChar(u'\u222B');
            if (target().text.size() > before)
                naryDefault_ = {paragraphsEnded_, target().text.size()};
            break;
        }
        case Word::Mnarypr:
            if (s.dest == Dest::Body)
                s.dest = Dest::Discard;
            break;
        case Word::Mchr:
            if (s.dest == Dest::Discard)
                s.dest = Dest::Body;
            if (std::exchange(naryDefault_, {}) == position() && position().length > 0)
                target().text.chop(1);
            break;
        case Word::Up:
            c.raise = static_cast<int16_t>(std::clamp(value, 0, 3276));
            break;
        case Word::Dn:
            c.raise = static_cast<int16_t>(-std::clamp(value, 0, 3276));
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
                fonts_.apply(word.word, value, s);
            } else {
                c.font = fonts_.fontIndex(value);
                s.codePage = fonts_.codePageOf(c.font);
            }
            break;
        case Word::Fs:
            if (value > 0)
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
        case Word::Pard:
            p = ParaProps{};
            paraBorder_ = ParaBorder::None;
            break;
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
        case Word::Absw:
            p.frameWidth = std::clamp(value, 0, kMaxShapeSide);
            break;
        case Word::Posx:
            p.frameLeft = std::clamp(value, 0, kMaxShapeSide);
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
        case Word::Contextualspace:
            p.contextualSpace = true;
            break;
        case Word::Sbauto:
            p.spaceBeforeAuto = on;
            break;
        case Word::Saauto:
            p.spaceAfterAuto = on;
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
        case Word::Deftab:
            if (value > 0)
                resources_.defaultTab = value;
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
        case Word::Tldot:
            tabLeader_ = TabLeader::Dots;
            break;
        case Word::Tlmdot:
            tabLeader_ = TabLeader::MiddleDots;
            break;
        case Word::Tlhyph:
            tabLeader_ = TabLeader::Hyphens;
            break;
        case Word::Tlul:
            tabLeader_ = TabLeader::Underline;
            break;
        case Word::Tlth:
            tabLeader_ = TabLeader::Thick;
            break;
        case Word::Tleq:
            tabLeader_ = TabLeader::Equals;
            break;
        case Word::Tx:
            if (p.tabCount < kMaxTabStops) {
                p.tabKinds[p.tabCount] = tabKind_;
                p.tabLeaders[p.tabCount] = tabLeader_;
                p.tabs[p.tabCount++] = value;
            }
            tabKind_ = TabKind::Left;
            tabLeader_ = TabLeader::None;
            break;
        case Word::Tb:
            // A bar tab draws a line down the paragraph; the text's tabs pass it by.
            tabKind_ = TabKind::Left;
            tabLeader_ = TabLeader::None;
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
        // Tables.
        case Word::Trowd:
            beginRowDef();
            break;
        case Word::Trgaph:
            rowDef().gap = value;
            break;
        case Word::Trrh:
            rowDef().height = value;
            break;
        case Word::Trpaddl:
        case Word::Trpaddt:
        case Word::Trpaddr:
        case Word::Trpaddb:
            rowDef().padding.twips[paddingSide(word.word)] = value;
            break;
        case Word::Trpaddfl:
        case Word::Trpaddft:
        case Word::Trpaddfr:
        case Word::Trpaddfb:
            rowDef().padding.set[paddingSide(word.word)] = value == kPaddingTwips;
            break;
        case Word::Clpadl:
        case Word::Clpadt:
        case Word::Clpadr:
        case Word::Clpadb:
            cellDef_.padding.twips[paddingSide(word.word)] = value;
            break;
        case Word::Clpadfl:
        case Word::Clpadft:
        case Word::Clpadfr:
        case Word::Clpadfb:
            cellDef_.padding.set[paddingSide(word.word)] = value == kPaddingTwips;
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
        case Word::Cltxlrtb:
        case Word::Cltxbtlr:
        case Word::Cltxtbrl:
            cellDef_.textFlow = word.word == Word::Cltxbtlr   ? TextFlow::Upwards
                                : word.word == Word::Cltxtbrl ? TextFlow::Downwards
                                                              : TextFlow::Across;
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
            beginParagraphBorder(ParaBorder::Top);
            break;
        case Word::Brdrl:
            beginParagraphBorder(ParaBorder::Left);
            break;
        case Word::Brdrb:
            beginParagraphBorder(ParaBorder::Bottom);
            break;
        case Word::Brdrr:
            beginParagraphBorder(ParaBorder::Right);
            break;
        case Word::Box:
            beginParagraphBorder(ParaBorder::Box);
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
            editBorders([](Border& b) { b = Border{}; });
            break;
        case Word::Brdrw:
            editBorders([&](Border& b) { b.width = std::clamp(value, 0, 300); });
            break;
        case Word::Brdrcf:
            editBorders([&](Border& b) { b.colour = value; });
            break;
        default:
            if (word.kind == WordKind::Character)
                appendChar(static_cast<char16_t>(word.defaultParameter));
            break;
        }
    }

    // --- styles ---

    void applyStyle(int32_t number) {
        if (replayDepth_ > 0)
            return;
        const StyleDef* chain[StyleSheetReader::kMaxChain];
        const int n = styles_.chain(number, chain);
        ++replayDepth_;
        for (int i = 0; i < n; ++i)
            for (const auto& [word, value] : chain[i]->words)
                apply(*word, value);
        --replayDepth_;
    }

    // --- destinations ending ---

    void endDestination(const GroupState& closing, const GroupState& outer) {
        switch (closing.dest) {
        case Dest::FontTable:
            fonts_.endFont();
            if (outer.dest != Dest::FontTable) {
                // The default font is known only now; the body starts in it.
                for (GroupState& s : stack_) {
                    s.chr.font = fonts_.defaultFont();
                    s.codePage = fonts_.codePageOf(s.chr.font);
                }
            }
            break;
        case Dest::ColourTable:
            colours_.end();
            break;
        case Dest::StyleEntry:
            styles_.endEntry();
            break;
        case Dest::Picture: {
            const size_t pictures = resources_.pictures.size();
            Paragraph& p = target();
            pictures_.end(outer, resources_, p, shapes_.size(outer.shape));
            if (resources_.pictures.size() > pictures && outer.shape >= 0) {
                if (!shapes_.pictureShown(outer.shape, resources_)) {
                    resources_.pictures.pop_back();
                    p.spans.pop_back();
                    p.text.chop(1);
                } else {
                    p.spans.back().floating = shapes_.floating(outer.shape);
                }
            }
            break;
        }
        case Dest::Property:
            shapes_.endProperty(closing.shape);
            break;
        default:
            break;
        }
    }

    // --- fields, shapes and text boxes ---

    // A drawing shape is drawn as a picture of its own where it is anchored.
    [[gnu::noinline]] void endShape(const GroupState& closing, const GroupState& outer) {
        const std::optional<DrawnShape> drawn = shapes_.end(closing.shape);
        if (!drawn || (outer.dest != Dest::Body && outer.dest != Dest::Discard) || outer.chr.hidden)
            return;
        const auto [width, height] = drawnSize(*drawn);
        PictureGeometry geometry;
        geometry.goalWidth = width;
        geometry.goalHeight = height;
        const auto index = static_cast<int32_t>(resources_.pictures.size());
        resources_.pictures.push_back(
            makePicture(Picture::Kind::Emf, drawingMetafile(*drawn), geometry));
        Paragraph& p = target();
        p.spans.push_back(Span{p.text.size(), outer.chr, index, shapes_.floating(closing.shape)});
        p.text.append(QChar::ObjectReplacementCharacter);
    }

    // Kept out of controlWord, which the tokenizer's loop inlines.
    [[gnu::noinline]] Flow shapeWord(Word word, int32_t value, GroupState& s) {
        const bool box = s.boxText;
        if (!shapes_.apply(word, value, s, resources_, target()))
            return Flow::SkipGroup;
        if (s.boxText && !box)
            beginBoxText();
        return Flow::Continue;
    }

    TextPosition position() { return TextPosition{paragraphsEnded_, target().text.size()}; }

    void endField(const GroupState& closing) {
        FieldReader::Standin standin;
        if (!fields_.end(closing, position(), target(), standin))
            return;
        const GroupState& s = state();
        if (s.dest != Dest::Body || s.chr.hidden)
            return;
        CharProps props = s.chr;
        if (standin.font >= 0)
            props.font = standin.font;
        if (standin.halfPoints > 0)
            props.halfPoints = std::clamp(standin.halfPoints, 2, 3276);
        Paragraph& p = target();
        openSpan(p, props);
        p.text.append(standin.text);
    }

    // A text box's paragraphs are shown before the paragraph it is anchored in, which goes on
    // after the box as if the box were not there; in a table cell they stay in the cell.
    void beginBoxText() {
        Border outline;
        if (const auto line = shapes_.outline(state().shape)) {
            outline.width = line->width;
            outline.colour = colourIndex(line->colour);
            outline.style = 1;
        }
        const auto size = shapes_.size(state().shape);
        boxes_.push_back(Box{std::exchange(target(), Paragraph{}), tableDepth(state().para),
                             lists_.listTextSeen(), outline, size ? size->first : 0});
        lists_.setListTextSeen(false);
    }

    // A colour the document gives by its value, as an index into its colour table.
    int32_t colourIndex(uint32_t colourRef) {
        const QColor colour(colourRef & 0xFF, colourRef >> 8 & 0xFF, colourRef >> 16 & 0xFF);
        if (colour == Qt::black)
            return 0; // "automatic"
        auto& colours = resources_.colours;
        const auto at = std::find(colours.begin(), colours.end(), colour);
        if (at != colours.end())
            return static_cast<int32_t>(at - colours.begin());
        if (colours.empty())
            colours.emplace_back(); // index 0 stays "automatic"
        colours.push_back(colour);
        return static_cast<int32_t>(colours.size()) - 1;
    }

    // A text box's own paragraphs are shown in its shape's outline, unless they have borders
    // of their own.
    void outlineBoxParagraph(Paragraph& p, int depth) const {
        if (boxes_.empty() || boxes_.back().outline.width <= 0 ||
            depth != boxes_.back().anchorDepth)
            return;
        ParaProps& props = p.props;
        if (props.borderTop.width || props.borderLeft.width || props.borderBottom.width ||
            props.borderRight.width)
            return;
        props.borderTop = props.borderLeft = props.borderBottom = props.borderRight =
            boxes_.back().outline;
        props.frameWidth = boxes_.back().width;
        props.frameLeft = 0;
    }

    void endBoxText() {
        if (boxes_.empty())
            return;
        // The box's last paragraph has no mark of its own to be hidden.
        if (!target().empty())
            endParagraph(false);
        target() = std::move(boxes_.back().anchor);
        lists_.setListTextSeen(boxes_.back().listText);
        boxes_.pop_back();
    }

    // --- paragraphs and tables ---

    static int tableDepth(const ParaProps& p) {
        if (!p.inTable && p.nesting == 0)
            return 0;
        return std::clamp(p.nesting, 1, kMaxTableDepth);
    }

    // Counts a run of empty paragraphs; true for one past kMaxEmptyParagraphs, which is dropped.
    bool dropEmpty(const Paragraph& p) {
        if (!p.empty()) {
            emptyRun_ = 0;
            return false;
        }
        return ++emptyRun_ > kMaxEmptyParagraphs;
    }

    // `mark`: a paragraph mark ends it, rather than a page break or the document's end.
    void endParagraph(bool mark = true) {
        GroupState& s = state();
        // A hidden paragraph mark joins the paragraph to the next one, as Word shows it; a
        // paragraph hidden whole takes no line at all.
        if (mark && s.chr.hidden) {
            Paragraph& p = target();
            if (p.empty()) {
                p.clear();
                lists_.skipParagraph();
            }
            return;
        }
        ++paragraphsEnded_;
        if (s.footnote) {
            Paragraph& note = footnotes_.paragraph();
            lists_.numberParagraph(note, s.para, s.chr);
            if (dropEmpty(note))
                note.clear();
            else
                footnotes_.endParagraph(s.para);
            return;
        }
        paragraph_.props = s.para;
        lists_.numberParagraph(paragraph_, s.para, s.chr);
        if (dropEmpty(paragraph_)) {
            paragraph_.clear();
            return;
        }
        if (!boxes_.empty() && tableDepth(s.para) <= boxes_.back().anchorDepth &&
            joinInline(boxes_.back().anchor, paragraph_, boxes_.back().outline,
                       boxes_.back().width, shapes_.floating(s.shape), resources_)) {
            paragraph_.clear();
            return;
        }
        if (paragraph_.spans.empty())
            paragraph_.spans.push_back(Span{0, s.chr, -1}); // an empty line keeps its height
        int depth = tableDepth(s.para);
        if (!boxes_.empty())
            depth = std::max(depth, boxes_.back().anchorDepth);
        outlineBoxParagraph(paragraph_, depth);
        if (depth == 0) {
            tables_.flush();
            builder_.paragraph(paragraph_);
            if (mark && cutSearch_) [[unlikely]] {
                // Word writes most paragraph marks inside the group of the paragraph's last
                // characters: the place to cut is where that group closes.
                cutSearch_->afterParagraph = true;
                cutSearch_->previous = paragraph_.props;
                cutSearch_->handedAtParagraph = *cutSearch_->handed;
            }
            paragraph_.clear();
            if (mark && cutSearch_ && stack_.size() == 2) [[unlikely]]
                considerCut();
        } else {
            tables_.addParagraph(depth, std::exchange(paragraph_, Paragraph{}));
        }
    }

    void pageBreak() {
        if (state().footnote)
            return;
        if (!paragraph_.empty())
            endParagraph(false);
        tables_.flush();
        emptyRun_ = 0;
        builder_.pageBreak();
        ++pages_;
    }

    void endCell(int depth) {
        GroupState& s = state();
        if (s.footnote) {
            endParagraph(false);
            return;
        }
        paragraph_.props = s.para;
        lists_.numberParagraph(paragraph_, s.para, s.chr);
        ++paragraphsEnded_;
        emptyRun_ = 0;
        tables_.endCell(depth, std::exchange(paragraph_, Paragraph{}));
    }

    void endRow(int depth) {
        if (state().footnote) {
            endParagraph(false);
            return;
        }
        paragraph_.props = state().para;
        ++paragraphsEnded_;
        tables_.endRow(depth, std::exchange(paragraph_, Paragraph{}));
    }

    RowDef& rowDef() { return tables_.rowDef(rowDepth_); }

    void beginRowDef() {
        const GroupState& s = state();
        rowDepth_ = s.nestTableProps ? std::clamp(s.para.nesting, 2, kMaxTableDepth) : 1;
        rowDef() = RowDef{};
        cellDef_ = CellDef{};
        border_ = nullptr;
        paraBorder_ = ParaBorder::None;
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
        paraBorder_ = ParaBorder::None;
    }

    void setBorderStyle(uint8_t style) {
        editBorders([&](Border& b) {
            b.style = style;
            if (b.width == 0)
                b.width = 10;
        });
    }

    // The border words after \brdrt ... \box describe the current paragraph's borders; the
    // paragraph's state lives on the group stack, so it is found again for each word.
    void beginParagraphBorder(ParaBorder side) {
        border_ = nullptr;
        paraBorder_ = side;
        if (side == ParaBorder::Box) {
            ParaProps& p = state().para;
            p.borderTop = p.borderLeft = p.borderBottom = p.borderRight = Border{};
        }
    }

    template <typename Edit> void editBorders(Edit edit) {
        if (border_) {
            edit(*border_);
            return;
        }
        ParaProps& p = state().para;
        switch (paraBorder_) {
        case ParaBorder::None:
            break;
        case ParaBorder::Top:
            edit(p.borderTop);
            break;
        case ParaBorder::Left:
            edit(p.borderLeft);
            break;
        case ParaBorder::Bottom:
            edit(p.borderBottom);
            break;
        case ParaBorder::Right:
            edit(p.borderRight);
            break;
        case ParaBorder::Box:
            edit(p.borderTop);
            edit(p.borderLeft);
            edit(p.borderBottom);
            edit(p.borderRight);
            break;
        }
    }

    // Word writes \clpadl for the top and \clpadt for the left padding of a cell (and their
    // units likewise), the other way round from \trpadd*.
    static Padding::Side paddingSide(Word word) {
        switch (word) {
        case Word::Trpaddl:
        case Word::Trpaddfl:
        case Word::Clpadt:
        case Word::Clpadft:
            return Padding::Left;
        case Word::Trpaddt:
        case Word::Trpaddft:
        case Word::Clpadl:
        case Word::Clpadfl:
            return Padding::Top;
        case Word::Trpaddr:
        case Word::Trpaddfr:
        case Word::Clpadr:
        case Word::Clpadfr:
            return Padding::Right;
        default:
            return Padding::Bottom;
        }
    }

    // --- cutting into segments ---

public:
    struct CutSearch {
        const detail::Tokenizer<Reader>* tokenizer = nullptr;
        Cuts* cuts = nullptr;
        qsizetype spacing = 0;
        qint64 letters = 0;
        bool headerRead = false; // the first place to cut has been passed
        bool spoilt = false;     // a header table came again after it
        const size_t* handed = nullptr; // what the builder has been given so far
        size_t handedAtCut = 0;
        SegmentShape* tally = nullptr; // of the segment since the last cut
        size_t mostPoints = 0;
        bool stopped = false;   // at the place after the last point wanted
        bool notesApart = true; // every note so far can be read apart
        // The body paragraph handed on last, until the group its mark is in closes.
        bool afterParagraph = false;
        ParaProps previous;
        size_t handedAtParagraph = 0;
    };
    void searchCuts(CutSearch* search) { cutSearch_ = search; }

    // The state at a place considerCut accepted, for a reading that begins there.
    std::shared_ptr<const ResumeState> resumeState(const ParaProps& previous) const;
    // Puts the reader where `state` was taken; the header must have been read.
    void resumeFrom(const ResumeState& state);

private:
    // The document's own tables and the words that apply to all of it: a segment takes them
    // from the header, so a chapter that has them again later is not cut.
    static bool changesHeader(Word word) {
        switch (word) {
        case Word::Fonttbl:
        case Word::Colortbl:
        case Word::Stylesheet:
        case Word::Listtable:
        case Word::Listoverridetable:
        case Word::Ansicpg:
        case Word::Mac:
        case Word::Pc:
        case Word::Pca:
        case Word::Deff:
        case Word::Deftab:
            return true;
        default:
            return false;
        }
    }

    static bool bordered(const ParaProps& p) {
        return p.borderTop != Border{} || p.borderLeft != Border{} ||
               p.borderBottom != Border{} || p.borderRight != Border{};
    }

    // Just after a body paragraph's mark: is this a place where a reading may begin afresh?
    // Nothing may be open but the document's group, and the paragraph before may share nothing
    // with the next one but its space after (a bordered box or contextual spacing reach across).
    void considerCut() {
        CutSearch& search = *cutSearch_;
        if (!std::exchange(search.afterParagraph, false))
            return;
        const GroupState& s = state();
        if (stack_.size() != 2 || overflow_ > 0 || replayDepth_ > 0 || s.dest != Dest::Body ||
            s.footnote || s.field >= 0 || s.shape >= 0 || s.boxText || s.ignorable ||
            !boxes_.empty() || !paragraph_.empty() || !pending_.empty() ||
            highSurrogate_ != 0 || border_ != nullptr || !tables_.idle() ||
            *search.handed != search.handedAtParagraph)
            return;
        const ParaProps& previous = search.previous;
        if (bordered(previous) || previous.contextualSpace)
            return;
        const auto offset = static_cast<qsizetype>(search.tokenizer->offset());
        if (!search.headerRead) {
            search.headerRead = true;
            search.cuts->headerEnd = offset;
            return;
        }
        const qsizetype last =
            search.cuts->points.empty() ? 0 : search.cuts->points.back().offset;
        if (offset - last < search.spacing && search.tally->characters < search.letters)
            return;
        if (search.cuts->points.size() >= search.mostPoints) {
            search.stopped = true;
            return;
        }
        search.cuts->points.push_back(CutPoint{offset, resumeState(previous)});
        search.cuts->shapes.push_back(std::exchange(*search.tally, SegmentShape{}));
        builder_.cut();
        search.handedAtCut = *search.handed;
    }

    // A note begins after the header: where it can be read apart from the rest, its place and
    // the state there are kept. Anything open around it that the state does not hold (a field,
    // a shape, a text box) means the notes are read whole.
    void noteBegins() {
        CutSearch& search = *cutSearch_;
        if (!search.headerRead || !search.notesApart)
            return;
        const GroupState& s = state();
        if (stack_.size() <= 2 || overflow_ > 0 || replayDepth_ > 0 || s.dest != Dest::Body ||
            s.field >= 0 || s.shape >= 0 || s.boxText || !boxes_.empty() || highSurrogate_ != 0 ||
            border_ != nullptr) {
            search.notesApart = false;
            return;
        }
        const auto offset = static_cast<qsizetype>(search.tokenizer->offset());
        search.cuts->noteRanges.push_back(NoteRange{offset, -1, resumeState(ParaProps{})});
    }

    void noteEnds() {
        CutSearch& search = *cutSearch_;
        auto& notes = search.cuts->noteRanges;
        if (search.notesApart && !notes.empty() && notes.back().end < 0)
            notes.back().end = static_cast<qsizetype>(search.tokenizer->offset());
    }

    void finish() {
        finished_ = true;
        flushText();
        // A stream cut short inside a text box still shows the paragraph the box was in.
        while (!boxes_.empty())
            endBoxText();
        // Text after the last paragraph mark is shown, as word processors do.
        if (!paragraph_.empty())
            endParagraph(false);
        tables_.flush();
        footnotes_.finish(builder_);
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

    FontTableReader fonts_{resources_, decoder_};
    ColourTableReader colours_{resources_};
    StyleSheetReader styles_;
    int replayDepth_ = 0;
    ListTableReader lists_{decoder_, fonts_};
    PictureReader pictures_;
    FieldReader fields_{resources_, decoder_, fonts_};
    ShapeReader shapes_;
    FootnoteReader footnotes_;

    struct Box {
        Paragraph anchor; // the paragraph the box is anchored in, as far as it had been read
        int anchorDepth = 0;
        bool listText = false; // the anchor had its own \listtext
        Border outline;        // the shape's line, drawn round the box's paragraphs
        int32_t width = 0;     // the shape's, twips
    };
    std::vector<Box> boxes_; // the text boxes being read, innermost last
    uint64_t paragraphsEnded_ = 0;
    TextPosition naryDefault_; // just after the integral an n-ary operator begins with
    int pages_ = 0; // page breaks so far

    Paragraph paragraph_;
    int emptyRun_ = 0; // empty paragraphs just before this one
    TableAssembler tables_{builder_};
    int rowDepth_ = 1; // the nesting level whose row \trowd is defining
    CellDef cellDef_;
    Border* border_ = nullptr;                 // of a cell or row, for the \brdr* words that follow
    ParaBorder paraBorder_ = ParaBorder::None; // else the paragraph's side they describe
    TabKind tabKind_ = TabKind::Left;          // for the next \tx
    TabLeader tabLeader_ = TabLeader::None;
    CutSearch* cutSearch_ = nullptr;
};

} // namespace

struct ResumeState {
    std::vector<GroupState> stack;
    std::vector<int8_t> unicodeSkips;
    // The list counters in one vector, each list's \ls, its number of levels and their counts:
    // a chapter with a hundred lists is taken at every note, and a map of vectors would cost an
    // allocation per list each time.
    std::vector<int32_t> counters;
    bool listTextSeen = false;
    int notesReferred = 0;
    uint64_t paragraphsEnded = 0;
    int pages = 0;
    int emptyRun = 0;
    std::vector<RowDef> rowDefs;
    int rowDepth = 1;
    CellDef cellDef;
    int paraBorder = 0;
    TabKind tabKind = TabKind::Left;
    TabLeader tabLeader = TabLeader::None;
    ParaProps previous; // the paragraph before the cut
};

namespace {

std::shared_ptr<const ResumeState> Reader::resumeState(const ParaProps& previous) const {
    auto state = std::make_shared<ResumeState>();
    state->stack = stack_;
    state->unicodeSkips = cutSearch_->tokenizer->unicodeSkips();
    for (const auto& [ls, levels] : lists_.numbering().counters()) {
        state->counters.push_back(ls);
        state->counters.push_back(static_cast<int32_t>(levels.size()));
        state->counters.insert(state->counters.end(), levels.begin(), levels.end());
    }
    state->listTextSeen = lists_.listTextSeen();
    state->notesReferred = footnotes_.referred();
    state->paragraphsEnded = paragraphsEnded_;
    state->pages = pages_;
    state->emptyRun = emptyRun_;
    state->rowDefs = tables_.rowDefs();
    state->rowDepth = rowDepth_;
    state->cellDef = cellDef_;
    state->paraBorder = static_cast<int>(paraBorder_);
    state->tabKind = tabKind_;
    state->tabLeader = tabLeader_;
    state->previous = previous;
    return state;
}

void Reader::resumeFrom(const ResumeState& state) {
    stack_ = state.stack;
    overflow_ = 0;
    highSurrogate_ = 0;
    pending_.clear();
    paragraph_.clear();
    boxes_.clear();
    tables_.flush();
    ListNumbering::Counters counters;
    const std::vector<int32_t>& flat = state.counters;
    for (size_t i = 0; i + 1 < flat.size();) {
        const int32_t ls = flat[i];
        const auto n = static_cast<size_t>(flat[i + 1]);
        i += 2;
        counters[ls].assign(flat.begin() + static_cast<long>(i),
                            flat.begin() + static_cast<long>(i + n));
        i += n;
    }
    lists_.numbering().setCounters(std::move(counters));
    lists_.setListTextSeen(state.listTextSeen);
    footnotes_.setReferred(state.notesReferred);
    paragraphsEnded_ = state.paragraphsEnded;
    pages_ = state.pages;
    emptyRun_ = state.emptyRun;
    tables_.setRowDefs(state.rowDefs);
    rowDepth_ = state.rowDepth;
    cellDef_ = state.cellDef;
    border_ = nullptr;
    paraBorder_ = static_cast<ParaBorder>(state.paraBorder);
    tabKind_ = state.tabKind;
    tabLeader_ = state.tabLeader;
}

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

namespace {

std::string_view chars(QByteArrayView bytes) {
    return std::string_view(bytes.data(), static_cast<size_t>(bytes.size()));
}

// What a reading of part of a chapter hands on: everything, the body only, or the notes only.
// The document's tables are always taken, since the builder reads them as it goes.
class Gate final : public Builder {
public:
    enum class Pass : uint8_t { Nothing, Body, Notes, All };

    explicit Gate(Builder& inner) : inner_(inner) {}
    Pass pass = Pass::Nothing;
    bool notesSeen = false;
    size_t handed = 0; // paragraphs, tables and page breaks of the body

    void begin(const Resources& resources) override { inner_.begin(resources); }
    void paragraph(const Paragraph& paragraph) override {
        ++handed;
        if (pass == Pass::Body || pass == Pass::All)
            inner_.paragraph(paragraph);
    }
    void table(const Table& table) override {
        ++handed;
        if (pass == Pass::Body || pass == Pass::All)
            inner_.table(table);
    }
    void pageBreak() override {
        ++handed;
        if (pass == Pass::Body || pass == Pass::All)
            inner_.pageBreak();
    }
    void footnotes(const std::vector<Paragraph>& notes) override {
        notesSeen = true;
        if (pass == Pass::Notes || pass == Pass::All)
            inner_.footnotes(notes);
    }
    void end() override { inner_.end(); }
    void cut() override { inner_.cut(); }
    void pause() override { inner_.pause(); }
    void resume() override { inner_.resume(); }

private:
    Builder& inner_;
};

// Counts what the segments hold, notes where their anchors are, and hands everything on to a
// builder alongside, if any.
class Tally final : public Builder {
public:
    Tally(Builder* alongside, const Cuts& cuts) : alongside_(alongside), cuts_(cuts) {}
    SegmentShape segment; // since the last cut
    SegmentShape notes;
    // The first segment of each anchor's name; kNotes for the notes.
    QHash<QString, int> anchors;
    static constexpr int kNotes = -1;

    void begin(const Resources& resources) override {
        resources_ = &resources;
        if (alongside_)
            alongside_->begin(resources);
    }
    void paragraph(const Paragraph& paragraph) override {
        count(paragraph, segment, bodySegment());
        segment.characters += paragraph.text.size();
        if (alongside_)
            alongside_->paragraph(paragraph);
    }
    void table(const Table& table) override {
        count(table, segment);
        if (alongside_)
            alongside_->table(table);
    }
    void pageBreak() override {
        ++segment.paragraphs;
        if (alongside_)
            alongside_->pageBreak();
    }
    void footnotes(const std::vector<Paragraph>& all) override {
        for (const Paragraph& note : all) {
            count(note, notes, kNotes);
            notes.characters += note.text.size();
        }
        if (alongside_)
            alongside_->footnotes(all);
    }
    void end() override {
        if (alongside_)
            alongside_->end();
    }
    void cut() override {
        if (alongside_)
            alongside_->cut();
    }

private:
    int bodySegment() const { return static_cast<int>(cuts_.points.size()); }

    // Its pictures' heights, and the anchors of its footnote marks in segment `at`.
    void count(const Paragraph& p, SegmentShape& shape, int at) {
        ++shape.paragraphs;
        for (const Span& span : p.spans) {
            if (span.picture >= 0 &&
                static_cast<size_t>(span.picture) < resources_->pictures.size())
                shape.pictures += resources_->pictures[static_cast<size_t>(span.picture)].height;
            if (span.props.footnote != 0) [[unlikely]]
                anchor(span.props.footnote, at);
        }
    }

    void anchor(int32_t note, int at) {
        const QString name = note > 0 ? footnoteReferenceName(note) : footnoteName(-note);
        if (!anchors.contains(name))
            anchors.insert(name, at);
    }

    void count(const Table& table, SegmentShape& shape) {
        shape.rows += static_cast<qint64>(table.rows.size());
        for (const Row& row : table.rows)
            for (const Cell& cell : row.cells)
                for (const Block& block : cell.blocks) {
                    if (block.table)
                        count(*block.table, shape);
                    else {
                        count(block.paragraph, shape, bodySegment());
                        --shape.paragraphs;
                        ++shape.cellParagraphs;
                        shape.cellCharacters += block.paragraph.text.size();
                    }
                }
    }

    Builder* alongside_;
    const Cuts& cuts_;
    const Resources* resources_ = nullptr;
};

} // namespace

SegmentShape& SegmentShape::operator+=(const SegmentShape& other) {
    characters += other.characters;
    cellCharacters += other.cellCharacters;
    cellParagraphs += other.cellParagraphs;
    paragraphs += other.paragraphs;
    rows += other.rows;
    pictures += other.pictures;
    return *this;
}

Cuts findCuts(QByteArrayView bytes, qsizetype spacing, qint64 letters, Builder* alongside,
              size_t mostPoints) {
    Cuts cuts;
    Tally tally(alongside, cuts);
    Gate gate(tally);
    gate.pass = Gate::Pass::All;
    Reader reader(gate);
    detail::Tokenizer<Reader> tokenizer(chars(bytes), reader);
    Reader::CutSearch search;
    search.tokenizer = &tokenizer;
    search.cuts = &cuts;
    search.spacing = std::max<qsizetype>(spacing, 1);
    search.letters = std::max<qint64>(letters, 1);
    search.mostPoints = mostPoints;
    search.handed = &gate.handed;
    search.tally = &tally.segment;
    reader.searchCuts(&search);
    reader.start();
    // In slices, so that a pass that has found what it was asked for stops soon after.
    constexpr size_t kSlice = 64 * 1024;
    for (size_t to = kSlice; !tokenizer.runTo(to); to += kSlice) {
        if (search.stopped)
            break;
    }
    if (search.stopped) {
        cuts.complete = false;
        cuts.noteRanges.clear();
        for (auto it = tally.anchors.cbegin(); it != tally.anchors.cend(); ++it)
            if (it.value() != Tally::kNotes && static_cast<size_t>(it.value()) < cuts.points.size())
                cuts.anchors.insert(it.key(), it.value());
        return cuts;
    }
    reader.end();
    cuts.shapes.push_back(tally.segment);
    // A last segment with nothing in it would show as an empty line.
    if (!cuts.points.empty() && gate.handed == search.handedAtCut) {
        cuts.points.pop_back();
        cuts.shapes.pop_back();
    }
    if (search.spoilt) {
        cuts.points.clear();
        SegmentShape all;
        for (const SegmentShape& shape : cuts.shapes)
            all += shape;
        cuts.shapes = {all};
    }
    cuts.notes = gate.notesSeen;
    if (cuts.notes)
        cuts.shapes.push_back(tally.notes);
    // A note whose group was never closed, or a header table again after the first cut, and
    // the notes are read whole.
    cuts.notesApart = cuts.notes && search.notesApart && !search.spoilt &&
                      std::all_of(cuts.noteRanges.begin(), cuts.noteRanges.end(),
                                  [](const NoteRange& note) { return note.end >= 0; });
    if (!cuts.notesApart)
        cuts.noteRanges.clear();
    const int lastBody = static_cast<int>(cuts.points.size());
    for (auto it = tally.anchors.cbegin(); it != tally.anchors.cend(); ++it)
        cuts.anchors.insert(it.key(), it.value() == Tally::kNotes ? lastBody + 1
                                                                  : std::min(it.value(), lastBody));
    return cuts;
}

namespace {

// The notes that begin before `before`, each read alone from the state where it begins, into
// the notes the reader will hand on at its end.
void readNotesApart(QByteArrayView bytes, const Cuts& cuts, qsizetype before, Reader& reader) {
    for (const NoteRange& note : cuts.noteRanges) {
        if (note.start >= before)
            break;
        reader.resumeFrom(*note.state);
        // Over the rest of the stream, so that the tokenizer stops at the note's end without
        // closing the groups around it.
        detail::Tokenizer<Reader> tokenizer(chars(bytes.sliced(note.start)), reader);
        tokenizer.setUnicodeSkips(note.state->unicodeSkips);
        tokenizer.runTo(static_cast<size_t>(note.end - note.start));
    }
}

// The reader's tokenizer stops at every cut inside the range, for the builder to be told.
void runThroughCuts(detail::Tokenizer<Reader>& tokenizer, const Cuts& cuts, size_t first,
                    size_t last, qsizetype base, Builder& builder) {
    for (size_t i = first; i < last && i < cuts.points.size(); ++i) {
        tokenizer.runTo(static_cast<size_t>(cuts.points[i].offset - base));
        builder.cut();
    }
    tokenizer.run();
}

} // namespace

void readSegments(QByteArrayView bytes, const Cuts& cuts, size_t first, size_t last,
                  Builder& builder) {
    const size_t body = cuts.segments();
    const size_t notes = cuts.notes ? body : std::numeric_limits<size_t>::max();
    if (body == 0) {
        // A pass stopped before its first point knows no segment.
        const Resources none;
        builder.begin(none);
        builder.end();
        return;
    }
    last = std::min(last, cuts.notes ? notes : body - 1);
    first = std::min(first, last);
    Gate gate(builder);
    Reader reader(gate);
    reader.start();
    if (last == notes && !(cuts.notesApart && first > 0)) {
        // The notes are the whole reading's: every note of the chapter, numbered through it.
        // The bytes before the range are read building nothing, so the range goes on from the
        // reader's own state at its first cut.
        detail::Tokenizer<Reader> tokenizer(chars(bytes), reader);
        if (first > 0 && first < body) {
            tokenizer.runTo(static_cast<size_t>(cuts.points[first - 1].offset));
            builder.follow(cuts.points[first - 1].state->previous);
        }
        gate.pass = first == notes ? Gate::Pass::Notes : Gate::Pass::All;
        if (first < body)
            runThroughCuts(tokenizer, cuts, first, body, 0, builder);
        else
            tokenizer.run();
        reader.end();
        return;
    }
    const bool withNotes = last == notes;
    const qsizetype from = first == 0 || first >= body ? 0 : cuts.points[first - 1].offset;
    const qsizetype to = last < cuts.points.size() ? cuts.points[last].offset : bytes.size();
    if (first > 0) {
        // The header gives the fonts, colours, styles and lists; what it builds is dropped,
        // and the state at the cut replaces whatever the first paragraph left. The notes of the
        // header's paragraph come with it.
        gate.pass = withNotes ? Gate::Pass::Notes : Gate::Pass::Nothing;
        detail::Tokenizer<Reader> header(chars(bytes), reader);
        header.runTo(static_cast<size_t>(cuts.headerEnd));
        if (withNotes)
            readNotesApart(bytes, cuts, first == notes ? bytes.size() : from, reader);
        if (first == notes) {
            reader.end();
            return;
        }
        const ResumeState& state = *cuts.points[first - 1].state;
        reader.resumeFrom(state);
        builder.follow(state.previous);
    }
    gate.pass = withNotes ? Gate::Pass::All : Gate::Pass::Body;
    detail::Tokenizer<Reader> range(chars(bytes.sliced(from, to - from)), reader);
    if (first > 0)
        range.setUnicodeSkips(cuts.points[first - 1].state->unicodeSkips);
    // At the range's end the tokenizer closes the document's group, which ends the reading as
    // the stream's end would.
    runThroughCuts(range, cuts, first, last, from, builder);
    reader.end();
}

void readSegment(QByteArrayView bytes, const Cuts& cuts, size_t index, Builder& builder) {
    index = std::min(index, cuts.segments() - 1);
    readSegments(bytes, cuts, index, index, builder);
}

void readNotes(QByteArrayView bytes, Builder& builder) {
    Gate gate(builder);
    gate.pass = Gate::Pass::Notes;
    read(bytes, gate);
}

void read(QByteArrayView bytes, Builder& builder) {
    SlicedReader reader(bytes, builder);
    reader.readTo(bytes.size());
}

} // namespace karnowex::rtf
