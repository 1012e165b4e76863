#include "contents/Disposal.h"

#include "rtf/pictures/PictureDocument.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>

namespace karnowex::contents {

namespace {

// One thread for the whole run, used from the GUI thread only. It must be ended while the GUI
// is still whole: a document being freed there frees its fonts, and ~QGuiApplication tears the
// font engines down before the application object's children are deleted. So it ends when the
// event loop quits, or failing that when the GUI application starts to go (its destructor runs
// the post routines first); the documents still waiting are freed as it finishes.
QThread* thread = nullptr;
bool ended = false;

void endDisposal() {
    ended = true;
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
}

QThread* disposalThread() {
    if (!thread) {
        thread = new QThread;
        thread->start(QThread::LowestPriority);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         QCoreApplication::instance(), &endDisposal);
        qAddPostRoutine(&endDisposal);
    }
    return thread;
}

} // namespace

void disposeInBackground(std::unique_ptr<QTextDocument> document) {
    if (!document)
        return;
    if (!QCoreApplication::instance() || ended)
        return; // nothing runs in the background any more; freed here
    // A QObject is freed by the thread it belongs to: it moves there and is deleted from that
    // thread's event loop.
    if (auto* pictures = qobject_cast<rtf::PictureDocument*>(document.get()))
        pictures->dropPixmaps(); // the GUI thread's to free
    QTextDocument* doc = document.release();
    doc->moveToThread(disposalThread());
    doc->deleteLater();
}

} // namespace karnowex::contents
