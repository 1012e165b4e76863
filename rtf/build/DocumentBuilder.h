#pragma once

#include "rtf/Builder.h"
#include "rtf/Model.h"
#include "rtf/build/DrawnText.h"
#include "rtf/build/HeightBudget.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTableCellFormat>
#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class QTextDocument;
class QTextTable;
namespace karnowex::rtf {

struct Placement;

// Builds what the viewer shows into a QTextDocument, appending at its end. Pictures are handed
// to the document as their undecoded bytes with their shown size set, so layout never decodes
// them and painting decodes each once, on first sight.
struct CharPropsHash {
    size_t operator()(const CharProps& props) const noexcept;
};

// A paragraph's block format is its properties and the margins its neighbours give it.
struct BlockKey {
    ParaProps props;
    int32_t top = 0, bottom = 0; // twips
    bool breakBefore = false;

    bool operator==(const BlockKey&) const = default;
};

struct BlockKeyHash {
    size_t operator()(const BlockKey& key) const noexcept;
};

// What a cell's format is made of, resolved from its own definition and its row's.
struct CellLook {
    std::array<double, 4> padding{}; // pixels, in Padding::Side order
    Border top, left, bottom, right;
    int32_t background = 0, foreground = 0, shading = 0;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;

    bool operator==(const CellLook&) const = default;
};

struct CellLookHash {
    size_t operator()(const CellLook& look) const noexcept;
};

class DocumentBuilder final : public Builder {
public:
    explicit DocumentBuilder(QTextDocument& document);
    ~DocumentBuilder() override;

    void begin(const Resources& resources) override;
    void paragraph(const Paragraph& paragraph) override;
    void table(const Table& table) override;
    void pageBreak() override;
    void footnotes(const std::vector<Paragraph>& notes) override;
    void follow(const ParaProps& previous) override;
    void end() override;
    void pause() override;
    void resume() override;

    // A long table is built as consecutive tables of at most this many rows, sharing their
    // column widths and with no gap between them: each piece is laid out on its own, so the
    // first screen of a long table does not wait for the whole table.
    static constexpr int kRowsPerPiece = 20;

    // Qt lays out a paragraph in time that grows with the square of its formatting runs, and of
    // its length when nothing in it may break a line. Paragraphs beyond these limits (hostile
    // ones: real paragraphs stay far below) go on in a further block of the same format.
    static constexpr int kMaxBlockRuns = 500;
    static constexpr qsizetype kMaxBlockCharacters = 20'000;

    // Qt lays a table's cells out twice for every layout of the table (once to measure, once
    // at their widths), and twice more when something in them is wider than its column; a
    // nested table is laid out whole each time, so what sits n tables deep costs up to 4^n
    // times what it would cost outside. What nesting adds is kept within this many units (a
    // character is one, a paragraph or a cell kCellUnits), plus a quarter of the units laid out
    // outside nested tables, so that laying out any document costs a bounded multiple of its
    // size. A nested table that would go past it is shown as its cells' paragraphs, one after
    // another, inside the cell around it: all of its text stays.
    static constexpr qint64 kNestingBudget = 4'000'000;
    static constexpr qint64 kCellUnits = 256;

private:
    // One run of blocks: the body, the notes, or one cell.
    struct Flow {
        bool fresh = true; // the cursor's block is empty and has not been used yet
        // The paragraph just before, for the space between the two; none after a table.
        bool previous = false;
        int32_t style = 0;
        int32_t spaceAfter = 0; // twips
        bool contextual = false;
        QTextTable* table = nullptr; // the table the cursor's block follows, if it follows one
    };

    QTextCharFormat charFormat(const CharProps& props);
    QTextBlockFormat blockFormat(const ParaProps& props) const;
    QTextBlockFormat cachedBlockFormat(const ParaProps& props, int32_t top, int32_t bottom,
                                       bool breakBefore);

    void insertParagraph(QTextCursor& cursor, Flow& flow, const Paragraph& paragraph,
                         bool cellStart = false);
    static std::vector<qsizetype> blockCuts(const Paragraph& paragraph);
    // Qt gives an empty block right after a table no height: the table's bottom margin takes
    // the empty paragraph's line instead.
    void keepEmptyLineAfter(QTextTable& table, const Paragraph& paragraph);
    // The blocks of a placed cell and of the cells merged into it, one after another, into one
    // cell of the document. `depth` counts the tables around the cursor; `room` is the width in
    // pixels that a table there may take, 0 when the viewer's width decides.
    void insertCell(QTextCursor& cursor, const Placement& placement, int depth, double room);
    void insertTable(QTextCursor& cursor, Flow& flow, const Table& table, int depth = 0,
                     double room = 0);
    void insertFlattened(QTextCursor& cursor, Flow& flow, const Table& table, bool cellStart);
    // The paragraph just inserted in a cell whose text is turned (DrawnText.h).
    void turnParagraph(QTextCursor& cursor, const CellDef& def);
    // The outline of a small text box's text in its line (Resources::boxes).
    TextOutline boxOutline(int32_t box) const;
    void insertBoxed(const Paragraph& paragraph);
    void insertFloating(const Paragraph& picture); // a picture alone, floating (Floating.h)
    // `width` is the width inside the cell's padding.
    void fillRowHeight(CellLook& look, const Placement& placement, double width);
    QTextTableCellFormat cellFormat(const CellLook& look);
    // A cell with more text than this is taller than a row height would make it.
    static constexpr qsizetype kMaxMeasuredCell = 400;
    QTextImageFormat imageFormat(int picture);
    void insertRule();

    QTextDocument& document_;
    QTextCursor cursor_;
    Flow flow_;
    // The box that bordered paragraphs go into, while they come one after another.
    struct Box {
        ParaProps props;
        QTextCursor cursor;
        Flow flow;
        int32_t left = 0; // twips from the paragraphs' left edge to the box's
    };
    std::optional<Box> box_;
    bool editing_ = false; // the cursor's edit block is open
    const Resources* resources_ = nullptr;
    std::unordered_map<CharProps, QTextCharFormat, CharPropsHash> formats_;
    std::unordered_map<BlockKey, QTextBlockFormat, BlockKeyHash> blockFormats_;
    std::unordered_map<CellLook, QTextTableCellFormat, CellLookHash> cellFormats_;
    std::vector<bool> registered_;               // pictures already handed to the document
    std::set<std::pair<int, int>> placeholders_; // sizes of the frames already made
    bool breakBefore_ = false;                   // the next block starts a new page when printed
    bool rightTabsRegistered_ = false;           // the document draws right tabs (RightTabs.h)
    qint64 nestingSpent_ = 0;                    // of the nesting budget
    qint64 plainUnits_ = 0;                      // units laid out outside nested tables
    int floats_ = 0;                             // pictures floating beside the text so far
    HeightBudget height_;                        // what pictures and spaces add to the height
    // The width in pixels that the columns of the table being built have at least: more than
    // their own when their text would be too tall (HeightBudget::tableText).
    double leastColumn_ = 0;
    static constexpr double kWidestLeastColumn = 2'048;
    int cells_ = 0;          // cells around the paragraph being built
    int32_t defaultTab_ = 0; // twips between default tab stops, as the document was last told
};

} // namespace karnowex::rtf
