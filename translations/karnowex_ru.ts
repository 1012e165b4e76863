<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AccessibleNames</name>
    <message>
        <source>Chapter</source>
        <translation>Глава</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Содержание</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Панель инструментов</translation>
    </message>
</context>
<context>
    <name>NoApplicationBox</name>
    <message>
        <source>This file could not be opened because it does not exist:
%1</source>
        <translation>Не удалось открыть файл: его нет.
%1</translation>
    </message>
    <message>
        <source>No application is set up to open &quot;.rtf&quot; files, so this file could not be opened:
%1</source>
        <translation>Не удалось открыть файл: нет программы, открывающей файлы «.rtf».
%1</translation>
    </message>
</context>
<context>
    <name>karnowex::contents::Viewer</name>
    <message>
        <source>Copy link address</source>
        <translation>Копировать адрес ссылки</translation>
    </message>
</context>
<context>
    <name>karnowex::find::FindBar</name>
    <message>
        <source>more than %1</source>
        <translation>более %1</translation>
    </message>
    <message>
        <source>Chapters with matches</source>
        <translation>Главы с совпадениями</translation>
    </message>
    <message>
        <source>Chapters with matches (Down)</source>
        <translation>Главы с совпадениями (стрелка вниз)</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>Предыдущее совпадение</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter, Shift+F3)</source>
        <translation>Предыдущее совпадение (Shift+Enter, Shift+F3)</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>Следующее совпадение</translation>
    </message>
    <message>
        <source>Next match (Enter, F3)</source>
        <translation>Следующее совпадение (Enter, F3)</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>С учётом регистра</translation>
    </message>
    <message>
        <source>Match case (Alt+C)</source>
        <translation>С учётом регистра (Alt+C)</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Слово целиком</translation>
    </message>
    <message>
        <source>Whole words (Alt+W)</source>
        <translation>Слово целиком (Alt+W)</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Закрыть панель поиска</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Закрыть (Esc)</translation>
    </message>
    <message>
        <source>Find in the book</source>
        <translation>Найти в книге</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>%1 of %2 in this chapter</source>
        <translation>%1 из %2 в этой главе</translation>
    </message>
    <message numerus="yes">
        <source>%1 in %Ln chapters</source>
        <translation>
            <numerusform>%1 в %Ln главе</numerusform>
            <numerusform>%1 в %Ln главах</numerusform>
            <numerusform>%1 в %Ln главах</numerusform>
        </translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Не найдено</translation>
    </message>
    <message>
        <source>%1 in this chapter</source>
        <translation>%1 в этой главе</translation>
    </message>
    <message>
        <source>None in this chapter</source>
        <translation>В этой главе нет</translation>
    </message>
    <message>
        <source>%1 in 1 chapter</source>
        <translation>%1 в 1 главе</translation>
    </message>
    <message>
        <source>searching…</source>
        <translation>идёт поиск…</translation>
    </message>
    <message>
        <source>%1, searching…</source>
        <translation>%1, идёт поиск…</translation>
    </message>
    <message>
        <source>from the start of the book</source>
        <translation>с начала книги</translation>
    </message>
    <message>
        <source>from the end of the book</source>
        <translation>с конца книги</translation>
    </message>
    <message>
        <source>en_US</source>
        <comment>the locale that writes the status&apos;s numbers</comment>
        <translation>ru_RU</translation>
    </message>
    <message>
        <source>Clear the field</source>
        <translation>Очистить поле</translation>
    </message>
</context>
<context>
    <name>karnowex::find::MatchList</name>
    <message>
        <source>Chapters with matches</source>
        <translation>Главы с совпадениями</translation>
    </message>
    <message>
        <source>No chapter has a match</source>
        <translation>Совпадений нет ни в одной главе</translation>
    </message>
    <message>
        <source>en_US</source>
        <comment>the locale that writes the counts</comment>
        <translation>ru_RU</translation>
    </message>
</context>
<context>
    <name>karnowex::print::Printing</name>
    <message>
        <source>Print…</source>
        <translation>Печать…</translation>
    </message>
    <message>
        <source>Print preview</source>
        <translation>Предварительный просмотр</translation>
    </message>
    <message>
        <source>Printing…</source>
        <translation>Печать…</translation>
    </message>
    <message>
        <source>Preparing the pages…</source>
        <translation>Подготовка страниц…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>The pages could not be printed.</source>
        <translation>Не удалось напечатать страницы.</translation>
    </message>
</context>
</TS>
