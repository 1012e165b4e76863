#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <vector>

// What one message box showed.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

class QWidget;

// Runs `action`, answers every message box it shows as a user would (OK, or closing it) and
// returns what they showed, in order.
std::vector<ShownBox> boxesShownBy(const std::function<void()>& action);

// Runs `action` and returns the first modal window it showed (closed again at once), or null.
QWidget* modalShownBy(const std::function<void()>& action);
