#pragma once

#include <QDialog>
#include <QPoint>
#include <memory>
#include <optional>

namespace Ui {
class TAboutBox;
}

// The About box: the product's name, its version and its publisher. One instance lives from
// start-up to the end of the run and every opening shows it again.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // Shows the box over the application's windows, which take no input until it has closed.
    void showModal();

private slots:
    void OKButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Ui::TAboutBox> ui_;
    // Where the box was when it last closed; it reopens there, moved by the user or not.
    std::optional<QPoint> lastPosition_;
};
