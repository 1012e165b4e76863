#pragma once

#include <QByteArray>
#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;

namespace karnowex::rtf {
class SlicedLoad;
}

namespace karnowex::print {

// One print of a chapter or of a selection: the document built apart from the one shown, laid
// out for the printer's page, and painted page by page with the chapter's caption at the top
// and the page's number at the bottom. Every stage goes on a slice at a time (step), so a
// chapter of several hundred pages can be printed from the event loop with the window
// answering, and stopped between two slices.
class PrintJob {
public:
    // The chapter itself, read again from its RTF (shared, not copied) as the viewer reads it,
    // in `font` where the chapter names none.
    static std::unique_ptr<PrintJob> chapter(QByteArray rtf, const QFont& font, QString caption);
    // A document already built, such as a selection's copy.
    static std::unique_ptr<PrintJob> document(std::unique_ptr<QTextDocument> document,
                                              QString caption);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    enum class Stage { Building, LayingOut, Ready, Painting, Done, Failed, Cancelled };
    Stage stage() const { return stage_; }

    // Lays the document out for `printer`'s page (giving a page without margins some first).
    // step() then builds and lays out, and stops at Ready.
    void layOutFor(QPrinter& printer);
    // The same, and step() goes on to paint the pages that `printer` asks for onto it, from
    // the first again when it painted before.
    void printTo(QPrinter& printer);

    // Goes on for about `nanoseconds`, at least one piece of work. True once there is nothing
    // left to do for now: printed, failed or cancelled, or Ready when there is nothing to
    // paint onto.
    bool step(qint64 nanoseconds);
    // Does at once everything that is left (the print preview paints in one go).
    void finish();
    // Stops; what is printed so far is thrown away, so a file is not left half written.
    void cancel();

    // How far it has got, from 0 to 1.
    double progress() const;
    int pageCount() const;
    int pagesPainted() const { return painted_; }
    QTextDocument& document() const { return *document_; }

private:
    PrintJob(std::unique_ptr<QTextDocument> document, QString caption);
    bool buildSome(qint64 until);
    bool layOutSome(qint64 until);
    bool paintSome(qint64 until);
    void paintPage(int index);

    std::unique_ptr<QTextDocument> document_;
    std::unique_ptr<rtf::SlicedLoad> loading_;
    qsizetype bytes_ = 0; // of the chapter's RTF
    QString caption_;
    Stage stage_ = Stage::Building;
    QPrinter* printer_ = nullptr; // painted onto, once set
    qsizetype read_ = 0;          // bytes asked of the loading so far
    std::unique_ptr<QPainter> painter_;
    double scale_ = 1; // printer pixels per document pixel
    QRectF body_;      // where a page's text goes, in printer pixels
    QRectF header_;    // the caption's band above it
    QRectF footer_;    // the page number's band below it
    QFont bandFont_;
    int laidOutTo_ = 0;                // characters laid out for the page so far
    int firstPage_ = 0, lastPage_ = 0; // 0-based, inclusive
    int next_ = 0;                     // the next page to paint
    int painted_ = 0;
};

} // namespace karnowex::print
