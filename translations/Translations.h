#pragma once

class QLocale;
class QTranslator;

namespace karnowex::translations {

// Gives the program's own words (the find bar, printing, the controls' names for a screen
// reader) in the first language of `locale`'s UI languages that the program has a catalogue
// for, and returns the translator (the application's). Null when it has none for them: the
// words stay English. The captions and messages of the menus, the toolbar, the About box and
// the error boxes are in no catalogue and never change.
QTranslator* installProgramTranslations(const QLocale& locale);

} // namespace karnowex::translations
