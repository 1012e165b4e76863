#include "about/TAboutBox.h"

#include "ui_TAboutBox.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {

// The box is laid out in pixels for MS Sans Serif at 11 pixels (8 points on the screens it was
// made for), so its captions end a few pixels before their values. Where that face is missing,
// the face nearest to it in widths stands in, at the same pixel size on a screen of any density:
// the first of these the system has, nearest first. Liberation Sans and Arimo are made to Arial's
// widths, which are close to MS Sans Serif's; the system's own choice for an unknown name (DejaVu
// Sans on most Linux desktops) is a tenth wider, and the captions would run into their values.
QFont dialogFont(QFont font) {
    font.setPixelSize(11);
    static const char* const faces[] = {
        "MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Arimo",
        "Nimbus Sans",   "Nimbus Sans L",        "Helvetica", "FreeSans", "Tahoma",
    };
    for (const char* face : faces) {
        QFont candidate = font;
        candidate.setFamily(QString::fromLatin1(face));
        // What the system really gives for the name: an alias or a substitute is no match.
        if (QFontInfo(candidate).family().compare(QLatin1String(face), Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return font;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TAboutBox>()) {
    ui_->setupUi(this);
    setFont(dialogFont(font()));
    // The version the program is built as, one number for the box and every package.
    ui_->Label2->setText(QStringLiteral(KARNOWEX_VERSION));
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showModal() {
    if (lastPosition_) {
        move(*lastPosition_);
    } else {
        QRect frame = frameGeometry();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    exec();
}

void TAboutBox::OKButtonClick() {
    accept();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // The box has no cancel button, so Esc closes nothing; the title bar and Alt+F4 still do.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::hideEvent(QHideEvent* event) {
    lastPosition_ = pos();
    QDialog::hideEvent(event);
}
