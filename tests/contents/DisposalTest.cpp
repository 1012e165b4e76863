#include "contents/Disposal.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace karnowex::contents {
namespace {

// A document given away is freed on another thread; once the event loop has quit, and before
// the application is torn down, every one of them is freed, and later ones are freed at once.
TEST(Disposal, EndsWhenTheEventLoopQuits) {
    std::atomic<bool> freed = false;
    std::atomic<bool> elsewhere = false;
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(QString(100'000, u'x'));
    QObject::connect(document.get(), &QObject::destroyed, [&] {
        elsewhere = QThread::currentThread() != QCoreApplication::instance()->thread();
        freed = true;
    });
    disposeInBackground(std::move(document));
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(freed);
    EXPECT_TRUE(elsewhere);

    bool late = false;
    auto after = std::make_unique<QTextDocument>();
    QObject::connect(after.get(), &QObject::destroyed, [&] { late = true; });
    disposeInBackground(std::move(after));
    EXPECT_TRUE(late);
}

} // namespace
} // namespace karnowex::contents
