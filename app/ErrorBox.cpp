#include "app/ErrorBox.h"

#include "app/Application.h"

#include <QApplication>
#include <QMessageBox>

namespace karnowex::app {

QString withFullStop(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, Application::title(),
                    withFullStop(QString::fromStdString(message)), QMessageBox::Ok,
                    QApplication::activeWindow());
    // Messages are the program's own plain text; a "<" in a path must not turn into markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace karnowex::app
