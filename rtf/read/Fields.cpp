#include "rtf/read/Fields.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace karnowex::rtf {

namespace {

struct Token {
    QString text;
    bool quoted = false;
};

// The words of a field instruction: runs of non-spaces and "quoted strings" (a quote left open
// runs to the end).
std::vector<Token> tokens(const QString& instruction) {
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = instruction.size();
    while (i < n) {
        while (i < n && instruction[i].isSpace())
            ++i;
        if (i >= n)
            break;
        if (instruction[i] == u'"') {
            const qsizetype close = instruction.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? n : close;
            out.push_back({instruction.mid(i + 1, stop - i - 1), true});
            i = stop + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !instruction[i].isSpace())
                ++i;
            out.push_back({instruction.mid(start, i - start), false});
        }
    }
    return out;
}

bool isKeyword(const std::vector<Token>& words, QLatin1String keyword) {
    return !words.empty() && !words[0].quoted &&
           words[0].text.compare(keyword, Qt::CaseInsensitive) == 0;
}

bool isSwitch(const Token& token) {
    return !token.quoted && token.text.startsWith(u'\\');
}

// Reads an EQ formula. Each function (\f, \r, \b ...) takes options and then its arguments in
// parentheses, separated by commas or semicolons; the arguments are formulas in turn.
class Equation {
public:
    explicit Equation(QStringView text) : s_(text) {}

    QString text() { return sequence(false); }

private:
    // Functions nested deeper than this are read as their text: no formula needs it, and it
    // bounds the recursion a hostile instruction can ask for.
    static constexpr int kMaxDepth = 32;

    bool atEnd() const { return i_ >= s_.size(); }
    QChar peek() const { return s_[i_]; }

    // Text up to the end, or, inside a function's arguments, up to the next separator or ')'.
    QString sequence(bool inArguments) {
        QString out;
        while (!atEnd()) {
            const QChar c = peek();
            if (inArguments && (c == u',' || c == u';' || c == u')'))
                break;
            ++i_;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (atEnd())
                break;
            if (!peek().isLetter()) {
                out += s_[i_++]; // \, \( \) \\ stand for themselves
                continue;
            }
            const QString name = word();
            if (isFunction(name) && depth_ < kMaxDepth)
                out += function(name);
        }
        return out;
    }

    // A switch's letters, lower-cased, and the number written after them (\up8, \co3, and
    // Word's own \up 3).
    QString word() {
        QString name;
        while (!atEnd() && peek().isLetter())
            name += s_[i_++].toLower();
        qsizetype at = i_;
        while (at < s_.size() && s_[at].isSpace())
            ++at;
        if (at < s_.size() && s_[at].isDigit()) {
            i_ = at;
            while (!atEnd() && peek().isDigit())
                ++i_;
        }
        return name;
    }

    static bool isFunction(const QString& name) {
        static const QStringList kFunctions = {
            QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("f"),
            QStringLiteral("i"), QStringLiteral("l"), QStringLiteral("o"), QStringLiteral("r"),
            QStringLiteral("s"), QStringLiteral("x")};
        return kFunctions.contains(name);
    }

    // The character after \lc, \rc or \bc, which may itself be escaped (\lc\{).
    QChar bracket() {
        if (!atEnd() && peek() == u'\\')
            ++i_;
        return atEnd() ? QChar() : s_[i_++];
    }

    static QChar closing(QChar open) {
        switch (open.unicode()) {
        case u'(':
            return u')';
        case u'[':
            return u']';
        case u'{':
            return u'}';
        case u'<':
            return u'>';
        default:
            return open;
        }
    }

    QString function(const QString& name) {
        QChar left = u'(', right = u')';
        QChar sign = u'\u222B'; // ∫
        for (;;) {
            while (!atEnd() && peek().isSpace())
                ++i_;
            if (atEnd() || peek() != u'\\' || i_ + 1 >= s_.size() || !s_[i_ + 1].isLetter())
                break;
            ++i_;
            const QString option = word();
            if (option == QLatin1String("lc")) {
                left = bracket();
            } else if (option == QLatin1String("rc")) {
                right = bracket();
            } else if (option == QLatin1String("bc")) {
                left = bracket();
                right = closing(left);
            } else if (option == QLatin1String("su")) {
                sign = u'\u2211'; // ∑
            } else if (option == QLatin1String("pr")) {
                sign = u'\u220F'; // Π
            }
        }
        if (atEnd() || peek() != u'(')
            return {};
        ++i_;
        ++depth_;
        QStringList args;
        for (;;) {
            args += sequence(true);
            if (atEnd())
                break;
            const QChar c = s_[i_++];
            if (c == u')')
                break;
        }
        --depth_;
        const auto arg = [&](qsizetype k) { return k < args.size() ? args[k] : QString(); };
        switch (name[0].unicode()) {
        case u'f':
            return args.size() >= 2 ? arg(0) + u'/' + arg(1) : args.join(QString());
        case u'r':
            return args.size() >= 2 ? arg(0) + u'\u221A' + arg(1) : u'\u221A' + arg(0);
        case u'b': {
            QString out;
            if (!left.isNull())
                out += left;
            out += args.join(u',');
            if (!right.isNull())
                out += right;
            return out;
        }
        case u'i': {
            QString out(sign);
            if (!arg(0).isEmpty() || !arg(1).isEmpty())
                out += u'(' + arg(0) + u'\u2026' + arg(1) + u')';
            return out + arg(2);
        }
        case u'l':
            return args.join(u',');
        case u'a':
            return args.join(u' ');
        default:
            return args.join(QString());
        }
    }

    QStringView s_;
    qsizetype i_ = 0;
    int depth_ = 0;
};

} // namespace

QString hyperlinkTarget(const QString& instruction) {
    const std::vector<Token> words = tokens(instruction);
    if (!isKeyword(words, QLatin1String("HYPERLINK")))
        return {};
    QString url, anchor;
    bool nextIsAnchor = false;
    for (size_t k = 1; k < words.size(); ++k) {
        const Token& token = words[k];
        if (isSwitch(token)) {
            nextIsAnchor = token.text == QLatin1String("\\l");
            continue;
        }
        if (nextIsAnchor)
            anchor = token.text;
        else if (url.isEmpty())
            url = token.text;
        nextIsAnchor = false;
    }
    if (!anchor.isEmpty())
        return url + u'#' + anchor;
    return url.isEmpty() ? QStringLiteral("#") : url;
}

std::optional<SymbolField> symbolField(const QString& instruction) {
    const std::vector<Token> words = tokens(instruction);
    if (!isKeyword(words, QLatin1String("SYMBOL")) || words.size() < 2 || words[1].quoted)
        return std::nullopt;
    SymbolField field;
    const QString& number = words[1].text;
    bool ok = false;
    const qulonglong code = number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                ? number.mid(2).toULongLong(&ok, 16)
                                : number.toULongLong(&ok, 10);
    if (!ok || code > 0x10FFFF)
        return std::nullopt;
    field.code = static_cast<uint32_t>(code);
    for (size_t k = 2; k < words.size(); ++k) {
        if (!isSwitch(words[k]))
            continue;
        const QString name = words[k].text.mid(1).toLower();
        const bool hasValue = k + 1 < words.size() && !isSwitch(words[k + 1]);
        if (name == QLatin1String("f") && hasValue) {
            field.font = words[++k].text.trimmed();
        } else if (name == QLatin1String("s") && hasValue) {
            field.points = std::clamp(words[++k].text.toInt(), 0, 1638);
        } else if (name == QLatin1String("u")) {
            field.encoding = SymbolField::Encoding::Unicode;
        } else if (name == QLatin1String("j")) {
            field.encoding = SymbolField::Encoding::ShiftJis;
        } else if (name == QLatin1String("a")) {
            field.encoding = SymbolField::Encoding::Byte;
        }
    }
    return field;
}

QString equationText(const QString& instruction) {
    const QString text = instruction.trimmed();
    if (!text.startsWith(QLatin1String("EQ"), Qt::CaseInsensitive) ||
        (text.size() > 2 && !text[2].isSpace() && text[2] != u'\\'))
        return {};
    return Equation(QStringView(text).mid(2)).text().trimmed();
}

} // namespace karnowex::rtf
