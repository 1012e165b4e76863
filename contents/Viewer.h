#pragma once

#include <QTextEdit>
#include <memory>

class QTextDocument;

namespace karnowex::contents {

// RichEdit1, the read-only pane that shows one chapter at a time. It owns the document it
// shows; a document it lets go of is freed away from the UI thread (see Disposal.h).
class Viewer : public QTextEdit {
    Q_OBJECT

public:
    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // An empty document set up as this viewer shows text, for a loader to fill.
    std::unique_ptr<QTextDocument> newDocument() const;

    // Shows `document` in place of everything shown before.
    void showDocument(std::unique_ptr<QTextDocument> document);

    // Shows nothing.
    void clearDocument();

private:
    void updateScrollBarEnabled();
};

} // namespace karnowex::contents
