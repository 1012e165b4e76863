#pragma once

#include <QString>

// The program's pictures, compiled into the executable under ":/pictures".
namespace karnowex::resources {

// Picture `index` of ImageList1 (8 pictures, 16 x 16): 0 a page of text, 1 the page with a blue
// dot, 2 an open folder, 3 a closed folder, 4 a blue round question mark, 5 a folder with a
// magnifier, 6 a floppy disk, 7 a word-processor "W".
QString imageList1(int index);

// Picture `index` of ImageList2 (7 pictures, 32 x 32): 0 a floppy disk, 1 a folder with a
// magnifier, 2 a blue round question mark, 3 and 4 a word-processor "W", 5 a blue round
// question mark, 6 a magnifier.
QString imageList2(int index);

// The publisher's logo that serves as the program icon; ":/pictures/logo.jpg" is the same logo
// as the About box shows it.
QString programIcon();

} // namespace karnowex::resources
