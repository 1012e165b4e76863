#include "contents/Disposal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextDocument>
#include <QThread>

namespace karnowex::contents {

namespace {

// One thread for the whole run, ended with the application: the documents still waiting are
// freed as it finishes.
class DisposalThread : public QThread {
public:
    explicit DisposalThread(QObject* parent) : QThread(parent) { start(QThread::LowestPriority); }
    ~DisposalThread() override {
        quit();
        wait();
    }
};

QThread* disposalThread() {
    static QPointer<QThread> thread;
    if (!thread)
        thread = new DisposalThread(QCoreApplication::instance());
    return thread;
}

} // namespace

void disposeInBackground(std::unique_ptr<QTextDocument> document) {
    if (!document)
        return;
    if (!QCoreApplication::instance())
        return; // nothing runs any more; freed here
    // A QObject is freed by the thread it belongs to: it moves there and is deleted from that
    // thread's event loop.
    QTextDocument* doc = document.release();
    doc->moveToThread(disposalThread());
    doc->deleteLater();
}

} // namespace karnowex::contents
