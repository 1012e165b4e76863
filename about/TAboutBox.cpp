#include "about/TAboutBox.h"

#include "ui_TAboutBox.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {

// The box is laid out in pixels for MS Sans Serif 8 pt. Where that font is missing, one of about
// the same widths stands in for it, so that "Comments" still ends before the column at 64; the
// wider fonts a system picks by itself would cut it off.
void substituteMsSansSerif() {
    [[maybe_unused]] static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                    QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                                    QStringLiteral("Helvetica")});
        return true;
    }();
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::TAboutBox>()) {
    substituteMsSansSerif();
    ui_->setupUi(this);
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
