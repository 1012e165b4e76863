#pragma once

#include <vector>

namespace karnowex::rtf {

struct ParaProps;
struct Paragraph;
struct Resources;
struct Table;

// What the reader drives: the document as it is read, in order. Called per paragraph and per
// table, never per character.
class Builder {
public:
    virtual ~Builder() = default;

    // Called once before anything else; the resources fill as the document is read, and an item
    // is there before anything that refers to it.
    virtual void begin(const Resources& resources) = 0;
    virtual void paragraph(const Paragraph& paragraph) = 0;
    // A top-level table, with everything nested in it, once its last row is read.
    virtual void table(const Table& table) = 0;
    // \page: the chapter goes on after a visible separation.
    virtual void pageBreak() = 0;
    // The footnotes' text, each starting with its mark, after the document's own text.
    virtual void footnotes(const std::vector<Paragraph>& notes) = 0;
    // Called at most once, right after begin(): the body goes on after a paragraph of these
    // properties that was built elsewhere (the segment before), which gives the space above the
    // first paragraph here.
    virtual void follow(const ParaProps& previous) { (void)previous; }
    // The reading that cuts a chapter, or one of several segments, has passed a cut: what was
    // given before it belongs to the segments before, what comes next to the next one.
    virtual void cut() {}
    virtual void end() = 0;
    // A sliced reading stops for now (what has been built so far is to be shown as it is), and
    // goes on again.
    virtual void pause() {}
    virtual void resume() {}
};

} // namespace karnowex::rtf
