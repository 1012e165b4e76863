/*
 * Builds a book of 28 RTF chapters in memory and hands it out as one shared instance. The
 * constructor picks each chapter's body, rtf() wraps it into a complete ASCII document, and a last
 * pass lists the results as resource entries made from spans over the chapter strings.
 */
#include "FixtureBook.h"

#include <QString>
#include <map>

namespace karnowex::find::test {

namespace {

// RTF with every non-ASCII character as a \u escape, from readable UTF-8.
std::string rtf(const char* body) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n";
    for (const QChar c : QString::fromUtf8(body)) {
        if (c.unicode() < 0x80)
            out += static_cast<char>(c.unicode());
        else
            out += "\\u" + std::to_string(static_cast<short>(c.unicode())) + "?";
    }
    return out + "}";
}

} // namespace

FixtureBook::FixtureBook() {
    const std::map<int, const char*> special{
        {1, R"(ПРИКАЗ об утверждении\par Ёлка и елка\par бух\-галтер\par)"},
        {2, R"(Рабочий план\par\trowd\cellx2000\cellx4000\pard\intbl Счет 90\cell Продажи\cell\row)"
            R"(\pard После таблицы\par)"},
        {3, R"(Резерв{\super\chftn}{\footnote\pard{\super\chftn} Сноска о резерве.}\par)"},
        {4, R"(Формула (a+b)*[c] и .*\{\}\\|^$?+\par)"},
        {5, R"(Сальдо счета\line 62 на\tab конец\par 100\~000 руб.\par)"},
        {21, R"(Стандарт один\par и ещё стандарт\par)"},
        {28, R"(Новый стандарт\par и конец длинной главы\par)"},
        {22, R"(Пояснения к стандарту\par)"},
    };
    // Long enough to be built past its first screen from the event loop.
    std::string longChapter;
    for (int i = 0; i < 3000; ++i)
        longChapter += "Абзац " + std::to_string(i) + R"( длинной главы\par)";
    // Shares "и конец длинной главы" with chapter 28, and puts it at the very end of the long
    // text.
    longChapter += R"(Последний абзац, где и конец длинной главы\par)";
    for (int n = 1; n <= 28; ++n) {
        if (n == 20) {
            names[n - 1] = "DOC_20";
            chapters[n - 1] = rtf(longChapter.c_str());
            continue;
        }
        names[n - 1] = "DOC_" + std::to_string(n);
        const auto it = special.find(n);
        chapters[n - 1] = it != special.end()
                              ? rtf(it->second)
                              : rtf(("Глава " + std::to_string(n) + R"(\par)").c_str());
    }
    // Has to come after the chapters are filled: assigning to a string can leave an earlier span
    // over it dangling.
    for (int n = 0; n < 28; ++n)
        table.push_back(
            {names[n], "FILE", std::as_bytes(std::span(chapters[n].data(), chapters[n].size()))});
}

const FixtureBook& fixtureBook() {
    static const FixtureBook book;
    return book;
}

} // namespace karnowex::find::test
