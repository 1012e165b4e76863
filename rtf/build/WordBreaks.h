#pragma once

#include <QString>
#include <QStringView>

class QTextCursor;
class QTextCharFormat;

namespace karnowex::rtf {

// Inserts a paragraph's text with a place to break a line at least every kMaxUnbroken
// characters. Qt breaks a word too long for its line by looking ahead to the word's end again
// for every line it breaks out of it, so a word of n letters in a narrow cell costs n * n; past
// this length a zero-width space gives it a place to break, as word processors break a word
// longer than a line anywhere. Real words, and the underscores of a form's blanks, stay whole.
//
// It also counts the word before the cursor: Qt makes every line it breaks out of the word
// before a picture (and the spaces after that word) as tall as the picture.
class WordBreaks {
public:
    static constexpr qsizetype kMaxUnbroken = 128;
    static constexpr QChar kBreak = QChar(0x200B);

    void insert(QTextCursor& cursor, QStringView text, const QTextCharFormat& format);
    // After an inline object (a picture, a right tab) a line may break.
    void object();

    // How many lines an object inserted here may make as tall as itself: its own, or those Qt
    // breaks out of the word before it and a few around them.
    qsizetype linesBeside() const {
        return word_ + spaces_ == 0 ? 1 : kLinesAround + word_ + spaces_;
    }

private:
    static constexpr qsizetype kLinesAround = 4;

    // Whether `text`, after what came before it, has no word longer than kMaxUnbroken.
    bool noWordTooLong(QStringView text) const;
    // Counts the word and the spaces that `text` ends with, as if it had been read letter by
    // letter.
    void countLastWord(QStringView text);

    qsizetype word_ = 0;   // letters since the last place to break
    qsizetype spaces_ = 0; // spaces after them
};

} // namespace karnowex::rtf
