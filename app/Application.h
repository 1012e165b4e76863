#pragma once

#include <QApplication>
#include <QString>
#include <QStringView>

class QLocale;
class QWidget;
class QTranslator;

namespace karnowex::app {

// The application object: the program's title and icon, and the one place where a failure of
// any handler is caught and shown.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // The executable's file name up to its first full stop, every character after the first in
    // lower case: "Karnowex" for "Karnowex" and for "KARNOWEX.EXE".
    static QString title();

    // Gives Qt's own texts (the viewer's context menu, the standard buttons) in the language of
    // `locale`, from Qt's translations where they are installed, and returns the translator
    // (the application's; deleting it takes the texts back). Null where there are none for the
    // locale, and they stay in English. Start-up does this for the system's locale.
    static QTranslator* installQtTranslations(const QLocale& locale);

    // Shows `window` in front of the others with the focus, restored if it was minimised (and
    // maximised again if it was before): what a second start of the program asks for.
    static void bringForward(QWidget& window);

    // Runs `body`; an exception that escapes it is shown in the standard error box and the
    // program goes on, with its state as `body` left it. Every slot runs its work through here,
    // so no exception ever unwinds through Qt's own code.
    template <typename Body> static void guard(Body&& body) noexcept {
        try {
            body();
        } catch (...) {
            showCurrentException();
        }
    }

private:
    // Shows the exception being handled: a platform exception with its message, anything else
    // as one with an empty message.
    static void showCurrentException() noexcept;
};

// The title made from an executable's file name (see Application::title).
QString titleFromFileName(QStringView fileName);

} // namespace karnowex::app
