#pragma once

#include <QString>
#include <string>
#include <vector>

namespace karnowex::testing {

// The whole content of a file, or an empty string when it cannot be read.
std::string fileBytes(const std::string& path);

// The chapter file the build embedded, "DOC_<n>.rtf" in its book folder.
std::string chapterPath(int n);

// The captions of TreeView1's 31 entries in the main window's layout, in depth-first order.
std::vector<QString> treeCaptions();

// The chapter shown by an entry of the contents tree, 0 for a section heading.
int chapterOfEntry(int index);

// The caption of the entry that shows chapter n.
QString captionOfChapter(int n);

} // namespace karnowex::testing
