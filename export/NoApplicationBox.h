#pragma once

namespace karnowex::platform {
struct OpenFailure;
}

namespace karnowex::send {

// Tells the user that the file could not be opened, as a desktop's shell does: no application
// is set up for ".rtf" files, or the file is not there. It returns at once and leaves the box open:
// it is called from the event loop, at any moment after the send that failed.
void showNoApplicationMessage(const platform::OpenFailure& failure);

} // namespace karnowex::send
