#include "print/PrintJob.h"
#include "print/SelectionDocument.h"
#include "rtf/Loader.h"
#include "rtf/pictures/PictureDocument.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <gtest/gtest.h>

using karnowex::print::PrintJob;
using karnowex::print::SelectionDocument;

namespace {

// A red square as the RTF of a PNG picture, 48 x 48 pixels.
QByteArray pictureRtf() {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw48\\pich48\\picwgoal720\\pichgoal720 " + png.toHex() + "}";
}

// A chapter of `paragraphs` numbered paragraphs between the words "Alphastart" and
// "Omegafinis", with a table and a picture after the first paragraph.
QByteArray chapterRtf(int paragraphs) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
                     "Alphastart \\'cd\\'e0\\'f7\\'e0\\'eb\\'ee.\\par ";
    rtf += "\\trowd\\cellx2000\\cellx4000 Cellone\\cell Celltwo\\cell\\row\\pard ";
    rtf += pictureRtf() + "\\par ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "Paragraph " + QByteArray::number(i) +
               " of the rules, long enough to take a line or two of a printed page as a "
               "chapter's paragraphs do.\\par ";
    rtf += "\\'ca\\'ee\\'ed\\'e5\\'f6 Omegafinis\\par }";
    return rtf;
}

struct Pdf {
    QString path;
    QByteArray bytes;
};

// Prints `job` to a PDF file in `dir`, all at once.
Pdf printToPdf(PrintJob& job, const QTemporaryDir& dir) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    job.printTo(printer);
    job.finish();
    QFile file(printer.outputFileName());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return {printer.outputFileName(), file.readAll()};
}

// Qt writes each page as an object of its own, "/Type /Page", beside the one "/Type /Pages".
int pdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// What a Poppler tool says of the file; empty where Poppler is not installed (under Wine).
QString poppler(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60'000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int imageCount(const QString& pdf) {
    const QStringList lines = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return std::max(0, static_cast<int>(lines.size()) - 2); // two lines of headings
}

bool havePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

} // namespace

TEST(PrintJob, ChapterPrintsWholeToPdfWithItsPictureCaptionAndPageNumbers) {
    QTemporaryDir dir;
    auto job = PrintJob::chapter(chapterRtf(400), QFont(QStringLiteral("DejaVu Sans"), 10),
                                 QString::fromUtf8("Учётная политика"));
    const Pdf pdf = printToPdf(*job, dir);
    ASSERT_EQ(job->stage(), PrintJob::Stage::Done);
    // 400 paragraphs of two lines are some 800 lines: more than a few pages, fewer than 100.
    const int pages = job->pageCount();
    EXPECT_GT(pages, 5);
    EXPECT_LT(pages, 100);
    EXPECT_EQ(pdfPageCount(pdf.bytes), pages);
    EXPECT_EQ(job->pagesPainted(), pages);
    if (!havePoppler())
        GTEST_SKIP() << "no pdftotext to read the text back";
    const QString text = poppler(QStringLiteral("pdftotext"), {pdf.path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Alphastart")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Начало")));
    EXPECT_TRUE(text.contains(QStringLiteral("Celltwo")));
    EXPECT_TRUE(text.contains(QStringLiteral("Omegafinis")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Конец")));
    // Every page carries the caption (whose two words pdftotext may part), and its number of
    // the whole.
    EXPECT_EQ(text.count(QString::fromUtf8("политика")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("1 / %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("%1 / %1").arg(pages)));
    EXPECT_EQ(imageCount(pdf.path), 1);
}

TEST(PrintJob, SelectionPrintsOnlyWhatIsSelectedWithTheShownDocumentsPictures) {
    karnowex::rtf::PictureDocument shown;
    ASSERT_TRUE(karnowex::rtf::load(chapterRtf(40), shown));
    QTextCursor selection(&shown);
    const QString plain = shown.toPlainText();
    selection.setPosition(plain.indexOf(QStringLiteral("Cellone")));
    selection.setPosition(plain.indexOf(QStringLiteral("Paragraph 3 ")), QTextCursor::KeepAnchor);
    QTemporaryDir dir;
    auto job = PrintJob::document(SelectionDocument::copy(selection), QStringLiteral("Caption"));
    const Pdf pdf = printToPdf(*job, dir);
    ASSERT_EQ(job->stage(), PrintJob::Stage::Done);
    EXPECT_EQ(job->pageCount(), 1);
    EXPECT_EQ(pdfPageCount(pdf.bytes), 1);
    if (!havePoppler())
        GTEST_SKIP() << "no pdftotext to read the text back";
    const QString text = poppler(QStringLiteral("pdftotext"), {pdf.path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Paragraph 2 ")));
    EXPECT_FALSE(text.contains(QStringLiteral("Alphastart")));
    EXPECT_FALSE(text.contains(QStringLiteral("Paragraph 3 ")));
    EXPECT_EQ(imageCount(pdf.path), 1);
}

TEST(PrintJob, CancelStopsALongPrintAndLeavesNoFile) {
    QTemporaryDir dir;
    auto job = PrintJob::chapter(chapterRtf(20'000), QFont(QStringLiteral("DejaVu Sans"), 10),
                                 QStringLiteral("Long"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("long.pdf")));
    job->printTo(printer);
    // A slice at a time, as the event loop runs it, until the first pages are out.
    while (job->pagesPainted() == 0)
        ASSERT_FALSE(job->step(1'000'000)) << "finished in one go";
    job->cancel();
    EXPECT_EQ(job->stage(), PrintJob::Stage::Cancelled);
    EXPECT_LT(job->pagesPainted(), job->pageCount());
    EXPECT_TRUE(job->step(1'000'000));
    EXPECT_EQ(job->stage(), PrintJob::Stage::Cancelled);
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));
}

TEST(PrintJob, EveryKeptHostileInputPrintsToTheEnd) {
    // The inputs that once crashed or hung the reader or Qt's layout, laid out for pages now.
    const QString root = QStringLiteral(KARNOWEX_SOURCE_DIR);
    int printed = 0;
    for (const QString& folder : {root + "/fuzz/corpus", root + "/tests/data/rtf/crashers"}) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QTemporaryDir dir;
            auto job = PrintJob::chapter(file.readAll(), QFont(), QStringLiteral("Hostile"));
            if (job->stage() == PrintJob::Stage::Failed)
                continue; // read neither as RTF nor as text
            printToPdf(*job, dir);
            EXPECT_EQ(job->stage(), PrintJob::Stage::Done) << file.fileName().toStdString();
            EXPECT_GE(job->pagesPainted(), 1) << file.fileName().toStdString();
            ++printed;
        }
    }
    EXPECT_GT(printed, 10);
}
