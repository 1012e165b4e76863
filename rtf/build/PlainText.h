#pragma once

#include "rtf/Builder.h"

#include <QByteArrayView>
#include <QString>

namespace karnowex::rtf {

// Collects the text the viewer would show, one line per paragraph and per table cell paragraph,
// like QTextDocument::toPlainText() of the built document but without building one.
class PlainTextBuilder final : public Builder {
public:
    void begin(const Resources& resources) override;
    void paragraph(const Paragraph& paragraph) override;
    void table(const Table& table) override;
    void pageBreak() override;
    void footnotes(const std::vector<Paragraph>& notes) override;
    void end() override;

    const QString& text() const { return text_; }

private:
    void line(const QString& text);

    QString text_;
    bool first_ = true;
};

// The plain text of an RTF stream, read by the viewer's own reader.
QString toPlainText(QByteArrayView rtf);

} // namespace karnowex::rtf
