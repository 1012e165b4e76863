#include "about/TAboutBox.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        button_ = new QPushButton(QStringLiteral("Tree"), &main_);
        main_.setCentralWidget(button_);
        main_.resize(400, 300);
        main_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
        QObject::connect(button_, &QPushButton::clicked, [this] { ++mainClicks_; });
        box_ = new TAboutBox(&main_);
    }

    // Opens the box modally and runs `whileOpen` from inside its event loop. Should the box
    // not close by then, it is closed after five seconds so that a fault cannot hang the run.
    void openWhile(const std::function<void()>& whileOpen) {
        QTimer::singleShot(0, box_, [this, whileOpen] {
            EXPECT_TRUE(box_->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), box_);
            whileOpen();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, box_, [this] { box_->done(0); });
        guard.start(5000);
        box_->showModal();
        EXPECT_TRUE(guard.isActive()) << "the box did not close";
    }

    // A click on the main window as the window system delivers it, so modality applies.
    void clickMainWindow() {
        QTest::mouseClick(main_.windowHandle(), Qt::LeftButton, {},
                          button_->mapTo(&main_, button_->rect().center()));
    }

    QLabel* label(const char* name) const { return box_->findChild<QLabel*>(name); }
    QStringList texts() const {
        QStringList all;
        for (const QLabel* l : box_->findChildren<QLabel*>())
            all << l->objectName() + QLatin1Char('=') + l->text();
        return all;
    }
    QPushButton* okButton() const { return box_->findChild<QPushButton*>("OKButton"); }

    QMainWindow main_;
    QPushButton* button_ = nullptr;
    TAboutBox* box_ = nullptr; // owned by main_, as the application's box is by its window
    int mainClicks_ = 0;
};

TEST_F(AboutBox, CreatedHiddenWithItsLayout) {
    EXPECT_FALSE(box_->isVisible());
    EXPECT_EQ(box_->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box_->size(), QSize(298, 213));
    EXPECT_EQ(box_->minimumSize(), box_->maximumSize());
    EXPECT_FALSE(box_->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(box_->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(label("Label1")->text(), QStringLiteral("Karnowex ")); // the trailing space stays
    EXPECT_EQ(label("Label2")->text(), QStringLiteral("1.0"));
    EXPECT_EQ(label("ProgramIcon")->geometry(), QRect(8, 8, 65, 57));
    EXPECT_TRUE(label("ProgramIcon")->hasScaledContents());
    EXPECT_FALSE(label("ProgramIcon")->pixmap().isNull()); // the JPEG logo
    EXPECT_EQ(okButton()->geometry(), QRect(111, 180, 75, 25));
    EXPECT_TRUE(okButton()->isDefault());
}

TEST_F(AboutBox, ReopensAsTheSameBoxWhereItWasLeft) {
    QPoint firstPlace;
    QStringList firstTexts;
    openWhile([&] {
        firstTexts = texts();
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Centred as the box itself knew its size before it was first shown, without the frame.
        const QSize frame = box_->frameGeometry().size() - box_->size();
        EXPECT_LE((box_->frameGeometry().center() - screenCentre).manhattanLength(),
                  frame.width() + frame.height());
        firstPlace = box_->pos();
        box_->move(firstPlace + QPoint(37, -21)); // the user drags it away
        QTest::mouseClick(okButton(), Qt::LeftButton);
    });
    EXPECT_FALSE(box_->isVisible());
    EXPECT_EQ(box_->result(), QDialog::Accepted);

    openWhile([&] {
        EXPECT_EQ(box_->pos(), firstPlace + QPoint(37, -21));
        EXPECT_EQ(texts(), firstTexts);
        box_->accept();
    });
    EXPECT_EQ(firstTexts.size(), 10); // the logo and nine labels
}

TEST_F(AboutBox, EscDoesNothingWhileEnterSpaceAndCloseDo) {
    struct Case {
        const char* name;
        std::function<void(TAboutBox*)> act;
    };
    const Case closers[] = {
        {"Enter on a label",
         [](TAboutBox* b) { QTest::keyClick(b->findChild<QLabel*>("Label3"), Qt::Key_Return); }},
        {"keypad Enter",
         [](TAboutBox* b) { QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"Space on the button",
         [](TAboutBox* b) {
             QTest::keyClick(b->findChild<QPushButton*>("OKButton"), Qt::Key_Space);
         }},
        {"title bar or Alt+F4", [](TAboutBox* b) { b->close(); }},
    };
    for (const Case& c : closers) {
        SCOPED_TRACE(c.name);
        bool stayedOpen = false;
        openWhile([&] {
            QTest::keyClick(okButton(), Qt::Key_Escape);
            QTest::keyClick(box_, Qt::Key_Escape);
            stayedOpen = box_->isVisible();
            c.act(box_);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_FALSE(box_->isVisible());
    }
}

TEST_F(AboutBox, MainWindowTakesNoInputWhileOpen) {
    openWhile([&] {
        clickMainWindow();
        EXPECT_EQ(mainClicks_, 0);
        box_->accept();
    });
    clickMainWindow();
    EXPECT_EQ(mainClicks_, 1);
}

TEST_F(AboutBox, EveryCaptionEndsBeforeItsValue) {
    // Each caption's ink, row by row, from the box as it is drawn: it must end at least two
    // pixels before its value begins (the value's column is where the layout puts it), and the
    // value must show. A caption cut off by its own width counts as running into the value.
    const struct {
        const char* caption;
        const char* value;
    } rows[] = {{"ProductName", "Label1"}, {"Version", "Label2"},
                {"Copyright", "Label3"},   {"Comments", "Label4"}};
    const QImage image = box_->grab().toImage();
    const QColor face = box_->palette().color(QPalette::Window);
    const auto inked = [&](int x, int y) {
        return std::abs(qGray(image.pixel(x, y)) - qGray(face.rgb())) > 60;
    };
    const auto lastInk = [&](const QRect& area) {
        int last = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (inked(x, y))
                    last = std::max(last, x);
        return last;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caption);
        const QLabel* caption = label(row.caption);
        const QLabel* value = label(row.value);
        const QRect captionArea(caption->mapTo(box_, QPoint()), caption->size());
        const QRect valueArea(value->mapTo(box_, QPoint()), value->size());
        EXPECT_EQ(captionArea.top(), valueArea.top()); // one row
        EXPECT_LE(QFontMetrics(caption->font()).horizontalAdvance(caption->text()),
                  std::min(caption->width(), valueArea.left() - captionArea.left() - 2))
            << caption->font().family().toStdString() << " is too wide for the layout";
        const QRect gap(captionArea.left(), captionArea.top(),
                        valueArea.left() - captionArea.left(), captionArea.height());
        const int end = lastInk(gap);
        EXPECT_GT(end, captionArea.left()) << "the caption shows";
        EXPECT_LE(end, std::min(valueArea.left() - 3, captionArea.right() - 1))
            << "the caption runs into its value or is cut off";
        EXPECT_GT(lastInk(valueArea), valueArea.left()) << "the value shows";
    }
}

} // namespace
