#include "app/TForm1.h"

#include "ui_TForm1.h"

#include "about/TAboutBox.h"
#include "app/Application.h"
#include "app/Placement.h"
#include "app/ToolBarLook.h"
#include "app/TreeLook.h"
#include "contents/DocumentStore.h"
#include "contents/Navigation.h"
#include "contents/Selection.h"
#include "contents/WorkingFile.h"
#include "export/SendToWord.h"
#include "find/FindInBook.h"
#include "platform/Files.h"
#include "platform/Opener.h"

#include <QScreen>
#include <QTabBar>
#include <QWindow>

using karnowex::app::Application;
namespace contents = karnowex::contents;
namespace platform = karnowex::platform;

TForm1::TForm1(const platform::Environment& env, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()), env_(env) {
    ui_->setupUi(this);
    storedSize_ = size();

    karnowex::app::applyTreeLook(*ui_->TreeView1);
    for (QAction* separator : {ui_->ToolButton4, ui_->ToolButton6})
        separator->setSeparator(true);
    karnowex::app::applyToolBarLook(*ui_->ToolBar1);

    // The contents panel starts at its stored width every time and keeps it as the window
    // grows; its right edge can be dragged for the run. Nothing of it is stored.
    ui_->Splitter1->setStretchFactor(0, 0);
    ui_->Splitter1->setStretchFactor(1, 1);
    ui_->Splitter1->setSizes({ui_->Panel1->minimumWidth(), width()});
    // The page's tab has no caption and leads nowhere: Tab goes from the tree to the viewer
    // and back.
    ui_->PageControl1->setFocusPolicy(Qt::NoFocus);
    ui_->PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);

    // The stored size is the outer one, frame included; see fitIntoFrame(). A screen too small
    // for it (or magnified too much) gets a window that fills its free area instead.
    const QRect outer = placement();
    resize(outer.size());
    move(outer.topLeft());

    platform::deleteFile(env_, contents::workingFile);
    platform::createDirectory(env_, contents::workingFolder);
    contents::ClearViewer(*ui_->RichEdit1);

    find_ = std::make_unique<karnowex::find::FindInBook>(*this, env_, *ui_->TreeView1,
                                                         *ui_->RichEdit1, *ui_->tabSheetLayout);
    navigation_ = std::make_unique<contents::Navigation>(*ui_->TreeView1, *ui_->RichEdit1);
    navigation_->bindInput(*this);
    connect(ui_->RichEdit1, &contents::Viewer::addressClicked, this, [this](const QString& url) {
        platform::openAddress(env_, url, reinterpret_cast<void*>(winId()));
    });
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
    const QRect outer = placement();
    resize(outer.size().shrunkBy(frame));
    move(outer.topLeft());
}

QRect TForm1::placement() const {
    const QScreen* at = screen();
    return karnowex::app::placeOnScreen(at->virtualGeometry(), at->availableVirtualGeometry(),
                                        storedSize_);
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
