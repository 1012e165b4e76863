#include "app/Application.h"

#include "app/AccessibleNames.h"
#include "app/ErrorBox.h"
#include "platform/Exception.h"
#include "resources/pictures/Pictures.h"
#include "translations/Translations.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace karnowex::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(QIcon(resources::programIcon()));
    // The id of the desktop entry that is installed with the program: docks match the running
    // window to its launcher and icon through it.
    setDesktopFileName(QStringLiteral("ru.karnowex.Karnowex"));
    // The program's own words and Qt's in the same language: the system's where there is a
    // catalogue for it, English otherwise.
    installQtTranslations(QLocale::system());
    translations::installProgramTranslations(QLocale::system());
    showSeparatorsAsSeparators();
}

QTranslator* Application::installQtTranslations(const QLocale& locale) {
    // Qt's own texts (the viewer's menu, the standard buttons); the program's captions and
    // messages are nobody's to translate, and no catalogue holds them.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

void Application::bringForward(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

QString Application::title() {
    const QString path = applicationFilePath();
    return titleFromFileName(QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void Application::showCurrentException() noexcept {
    try {
        throw;
    } catch (const platform::Exception& failure) {
        showErrorBox(failure.what());
    } catch (...) {
        showErrorBox(platform::Exception(std::string()).what());
    }
}

QString titleFromFileName(QStringView fileName) {
    const qsizetype stop = fileName.indexOf(QLatin1Char('.'));
    const QStringView name = stop < 0 ? fileName : fileName.first(stop);
    if (name.isEmpty())
        return {};
    return name.first(1).toString() + name.mid(1).toString().toLower();
}

} // namespace karnowex::app
