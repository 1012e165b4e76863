#pragma once

// What the reader's core and its destination handlers share: where a group's text goes, and the
// state each group copies from its parent on '{' and drops on '}'.

#include "rtf/Model.h"
#include "rtf/read/CodePages.h"

#include <cstdint>

namespace karnowex::rtf {

// Where the text of a group goes.
enum class Dest : uint8_t {
    Body,        // the document's text (or a footnote's, or a field's result)
    Discard,     // read for its control words only: a shape's instructions, \upr's ANSI copy
    FontTable,   // \fonttbl, and each font inside it
    ColourTable, // \colortbl
    StyleSheet,  // \stylesheet
    StyleEntry,  // one style in it
    Picture,     // \pict: hex or \bin data
    FieldInst,   // \fldinst: the field's instruction
    Upr,         // \upr: only its \ud copy is read
    Lists,       // \listtable and \listoverridetable: numbering without \listtext
    LevelText,   // \leveltext: a list level's label, with its number placeholders
    Panose,      // \panose: a font's classification, as hex digits
    Property,    // \sn \sv: a shape property's name or value
};

// The per-group state, copied on '{' and restored on '}'. Fields are grouped by what resets them.
struct GroupState {
    CharProps chr;               // \plain
    ParaProps para;              // \pard
    Dest dest = Dest::Body;      // the destination word that opened this group or an outer one
    Dest uprParent = Dest::Body; // for \ud inside \upr
    int32_t codePage = 1252;     // \f (the font's charset), else \ansicpg
    int32_t field = -1;          // the innermost \field, an index into FieldReader's fields
    bool footnote = false;       // \footnote: text goes to the notes
    bool ignorable = false;      // \*: the next word must be a known destination, or the group goes
    bool nestTableProps = false; // \*\nesttableprops: \trowd defines a nested row
    bool listLevel = false;      // \listlevel: the group defines one level of a list
    bool listOverride = false;   // \listoverride
    bool lfoLevel = false;       // \lfolevel: the group overrides one level of a list
    int32_t shape = -1;          // the innermost \shp, \shpgrp or \do, an index into ShapeReader's
    bool boxText = false;        // \shptxt \dptxbxtext: a text box's paragraphs, shown on their own
};

// Word writes the characters of symbol fonts as U+F0xx: the font's own byte codes.
inline char32_t symbolFontCharacter(char32_t code, int32_t codePage) {
    if ((codePage != kSymbolCodePage && codePage != kWingdingsCodePage) || code < 0xF020 ||
        code > 0xF0FF)
        return code;
    return (*singleByteTable(codePage))[code - 0xF000];
}

} // namespace karnowex::rtf
