#include "rtf/Fields.h"

namespace karnowex::rtf {

QString hyperlinkTarget(const QString& instruction) {
    QString rest = instruction.trimmed();
    if (!rest.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    rest = rest.mid(9);
    QString url, anchor;
    bool nextIsAnchor = false;
    qsizetype i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i].isSpace())
            ++i;
        if (i >= rest.size())
            break;
        QString token;
        if (rest[i] == u'"') {
            const qsizetype close = rest.indexOf(u'"', i + 1);
            const qsizetype stop = close < 0 ? rest.size() : close;
            token = rest.mid(i + 1, stop - i - 1);
            i = stop + 1;
        } else {
            const qsizetype start = i;
            while (i < rest.size() && !rest[i].isSpace())
                ++i;
            token = rest.mid(start, i - start);
            if (token.startsWith(u'\\')) {
                nextIsAnchor = token == QLatin1String("\\l");
                continue;
            }
        }
        if (nextIsAnchor)
            anchor = token;
        else if (url.isEmpty())
            url = token;
        nextIsAnchor = false;
    }
    if (!anchor.isEmpty())
        return url + u'#' + anchor;
    return url.isEmpty() ? QStringLiteral("#") : url;
}

} // namespace karnowex::rtf
