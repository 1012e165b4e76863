#include "app/TForm1.h"

#include "ui_TForm1.h"

#include "about/TAboutBox.h"
#include "app/Application.h"
#include "app/Placement.h"
#include "app/ToolBarLook.h"
#include "app/TreeLook.h"
#include "contents/DocumentStore.h"
#include "contents/Selection.h"
#include "contents/WorkingFile.h"
#include "export/SendToWord.h"
#include "find/FindInBook.h"
#include "platform/Files.h"

#include <QScreen>
#include <QWindow>

using karnowex::app::Application;
namespace contents = karnowex::contents;
namespace platform = karnowex::platform;

TForm1::TForm1(const platform::Environment& env, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()), env_(env) {
    ui_->setupUi(this);

    karnowex::app::applyTreeLook(*ui_->TreeView1);
    for (QAction* separator : {ui_->ToolButton4, ui_->ToolButton6})
        separator->setSeparator(true);
    karnowex::app::applyToolBarLook(*ui_->ToolBar1);

    // The stored size is the outer one, frame included; see fitIntoFrame().
    outerSize_ = size();
    move(karnowex::app::desktopCentre(screen()->virtualGeometry(), outerSize_));

    platform::deleteFile(env_, contents::workingFile);
    platform::createDirectory(env_, contents::workingFolder);
    contents::ClearViewer(*ui_->RichEdit1);

    find_ = std::make_unique<karnowex::find::FindInBook>(*this, env_, *ui_->TreeView1,
                                                         *ui_->RichEdit1, *ui_->tabSheetLayout);
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    fitIntoFrame();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    fitIntoFrame();
}

void TForm1::fitIntoFrame() {
    if (fitted_ || !windowHandle())
        return;
    // The frame is known once the window manager has put one around the window, which on X11
    // is only after the window has been shown; until then there is nothing to fit.
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    fitted_ = true;
    resize(outerSize_.shrunkBy(frame));
    move(karnowex::app::desktopCentre(screen()->virtualGeometry(), outerSize_));
}

void TForm1::setAboutBox(TAboutBox* aboutBox) {
    AboutBox = aboutBox;
}

void TForm1::TreeView1Change() {
    Application::guard(
        [this] { contents::showSelectedEntry(env_, *ui_->TreeView1, *ui_->RichEdit1); });
}

void TForm1::Find1Click() {
    Application::guard([this] {
        platform::deleteFile(env_, contents::workingFile);
        close();
    });
}

void TForm1::SendtoWord1Click() {
    sendToWord();
}

void TForm1::ToolButton5Click() {
    sendToWord();
}

void TForm1::About1Click() {
    showAbout();
}

void TForm1::ToolButton7Click() {
    showAbout();
}

void TForm1::sendToWord() {
    Application::guard([this] {
        karnowex::send::sendSelectedEntry(env_, *ui_->TreeView1, reinterpret_cast<void*>(winId()));
    });
}

void TForm1::showAbout() {
    Application::guard([this] {
        if (AboutBox)
            AboutBox->showModal();
    });
}
