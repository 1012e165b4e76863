#pragma once

#include <string>

namespace karnowex::send {

// Tells the user that the file could not be opened because no application is set up for
// ".rtf" files, as a desktop's shell does. It returns at once and leaves the box open: it is
// called from the event loop, at any moment after the send that failed.
void showNoApplicationMessage(const std::string& path);

} // namespace karnowex::send
