// GoogleTest entry for tests that need widgets: one QApplication for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <QDir>
#include <QFont>
#include <QFontDatabase>

// Qt's offscreen platform on Windows has no fonts of its own, and would measure every character
// as a box. The tests load the faces that a Linux desktop gives them, from the folders that
// KARNOWEX_TEST_FONTS lists (scripts/test-windows sets it), and map the families that windows
// ask for to them as that desktop does.
static void loadTestFonts() {
    const QStringList folders =
        qEnvironmentVariable("KARNOWEX_TEST_FONTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        for (const QFileInfo& file :
             QDir(folder).entryInfoList({QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(file.absoluteFilePath());
    }
    const struct {
        const char* family;
        const char* face;
    } substitutes[] = {
        {"Sans Serif", "DejaVu Sans"},    {"MS Sans Serif", "DejaVu Sans"},
        {"MS Shell Dlg 2", "DejaVu Sans"}, {"Helvetica", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},        {"Segoe UI", "DejaVu Sans"},
        {"Serif", "DejaVu Serif"},        {"Monospace", "DejaVu Sans Mono"},
        {"Arial", "Liberation Sans"},     {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto& s : substitutes)
        QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.face));
}
#endif

int main(int argc, char** argv) {
    // CTest lists the test cases by running this program without the tests' environment, and
    // a machine without a display would stop it there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef _WIN32
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        loadTestFonts();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
