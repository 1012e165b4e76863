#include "export/NoApplicationBox.h"

#include "platform/Environment.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

namespace karnowex::send {

void showNoApplicationMessage(const platform::OpenFailure& failure) {
    const QString text =
        failure.reason == platform::OpenFailure::Reason::NoSuchFile
            ? QCoreApplication::translate(
                  "NoApplicationBox",
                  "This file could not be opened because it does not exist:\n%1")
            : QCoreApplication::translate("NoApplicationBox",
                                          "No application is set up to open \".rtf\" files, so "
                                          "this file could not be opened:\n%1");
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Karnowex"),
                                text.arg(QString::fromStdString(failure.path)), QMessageBox::Ok);
    // Not modal and not waited for: the report arrives late, from the event loop, and must not
    // hold up whatever the user is doing by then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A file name is shown as it stands: a "<" in it must not turn into markup.
    box->setTextFormat(Qt::PlainText);
    box->setModal(false);
    box->show();
}

} // namespace karnowex::send
