// The screen the window tests run on. Qt's offscreen platform has one screen of 800 x 800 of
// its own, which cannot hold the main window: it would shrink to fit, as on any small screen.
// Before the test program makes its QApplication, the platform is given the screen named by
// KARNOWEX_TEST_SCREEN ("width,height,scale factor") instead, magnified as QT_SCALE_FACTOR
// magnifies a desktop.
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string configFile;

void removeConfig() {
    std::remove(configFile.c_str());
}

const bool screenConfigured = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return false;
    const QList<QByteArray> screen = QByteArray(KARNOWEX_TEST_SCREEN).split(',');
    // Relative to the working folder: a drive's colon would end the platform's option.
    configFile = "screen-" + std::to_string(QCoreApplication::applicationPid()) + ".json";
    std::ofstream(configFile) << R"({"screens": [{"name": "Test", "x": 0, "y": 0, "width": )"
                              << screen[0].toStdString() << R"(, "height": )"
                              << screen[1].toStdString() << R"(, "logicalDpi": 96})"
                              << "]}\n";
    if (screen[2] != "1")
        qputenv("QT_SCALE_FACTOR", screen[2]);
    std::atexit(removeConfig);
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + configFile.c_str());
    return true;
}();

} // namespace
