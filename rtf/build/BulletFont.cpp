#include "rtf/build/BulletFont.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <mutex>

namespace karnowex::rtf {

QString bulletFontFamily() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
        const int id = QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(detail::kBulletFont), detail::kBulletFontSize));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.front();
    });
    return family;
}

} // namespace karnowex::rtf
