// The set-up that every fuzz target drawing text or pictures shares: fonts and images need a GUI
// application, and the offscreen platform needs no display.
#include <QGuiApplication>

// Fontconfig keeps its font cache until the process ends, which LeakSanitizer reports as leaks
// of the first input that needed a font.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Never destroyed: destroyed among the exit handlers, after Qt's thread storage, it would
    // crash removing the reader's bullet font.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}
