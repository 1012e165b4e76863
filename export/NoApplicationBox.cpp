#include "export/NoApplicationBox.h"

#include <QMessageBox>
#include <QString>

namespace karnowex::send {

void showNoApplicationMessage(const std::string& path) {
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Karnowex"),
        QStringLiteral("No application is set up to open \".rtf\" files, so this file "
                       "could not be opened:\n%1")
            .arg(QString::fromStdString(path)),
        QMessageBox::Ok);
    // Not modal and not waited for: the report arrives late, from the event loop, and must not
    // hold up whatever the user is doing by then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace karnowex::send
