// The windows on a 1920 x 1080 screen at scale 2: 960 x 540 to lay windows out in, less than
// the main window's stored height.
#include "about/TAboutBox.h"
#include "app/TForm1.h"

#include "Modals.h"
#include "platform/Environment.h"

#include "tests/support/TestFiles.h"
#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace karnowex;

TEST(AtScale2, TheWindowAndTheAboutBoxAreInsideTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 960, 540));
    const std::filesystem::path root = karnowex::test::freshTestFolder("scale");
    platform::Environment env;
    env.driveRoot = root;
    {
        TForm1 form(env);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_TRUE(screen.contains(form.frameGeometry())) << form.frameGeometry().height();
        EXPECT_EQ(form.frameGeometry().size(), QSize(959, 540)); // as wide as stored
        EXPECT_EQ(form.findChild<QFrame*>("Panel1")->width(), 225);

        auto* about = new TAboutBox(&form);
        form.setAboutBox(about);
        EXPECT_EQ(modalShownBy([&] { form.findChild<QAction*>("About1")->trigger(); }), about);
        EXPECT_TRUE(screen.contains(about->frameGeometry()));
    }
    std::filesystem::remove_all(root);
}
