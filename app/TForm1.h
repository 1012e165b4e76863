#pragma once

#include <QMainWindow>
#include <memory>

class TAboutBox;

namespace Ui {
class TForm1;
}

namespace karnowex::platform {
struct Environment;
}
namespace karnowex::find {
class FindInBook;
}
namespace karnowex::contents {
class Navigation;
}

// The main window: the contents tree on the left, the chapter on the right, the menu bar and
// the toolbar. Its components and the binding of their events to the handlers below come from
// TForm1.ui; the handlers run their work through the application object's guard.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Building the window removes the working file of an earlier run, makes the working folder
    // and empties the viewer. `env` must outlive the window.
    explicit TForm1(const karnowex::platform::Environment& env, QWidget* parent = nullptr);
    ~TForm1() override;

    // The About box that "About" and its toolbar button show; the application object makes it.
    void setAboutBox(TAboutBox* aboutBox);

private slots:
    void TreeView1Change();
    void Find1Click();
    void SendtoWord1Click();
    void ToolButton5Click();
    void About1Click();
    void ToolButton7Click();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Makes the window's outer size, frame included, the stored one, and centres it again.
    void fitIntoFrame();
    // Where the window goes, frame included, on the screen it is on.
    QRect placement() const;
    void sendToWord();
    void showAbout();

    std::unique_ptr<Ui::TForm1> ui_;
    const karnowex::platform::Environment& env_;
    TAboutBox* AboutBox = nullptr;
    // Ctrl+F, its bar under the viewer, and the viewer's zoom; nothing of it shows at start.
    std::unique_ptr<karnowex::find::FindInBook> find_;
    // Back and Forward through the places read: Alt+Left, Alt+Right and the mouse's buttons.
    std::unique_ptr<karnowex::contents::Navigation> navigation_;
    QSize storedSize_; // outer, as the layout gives it
    bool fitted_ = false;
};
