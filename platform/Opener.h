#pragma once

#include <string_view>

class QString;

namespace karnowex::platform {

struct Environment;

// Opens a file with the application associated with its type, as a desktop's shell does, and
// returns at once. On Windows the shell does it (no verb, SW_RESTORE) and reports its own
// failures; env.opener and env.onOpenFailed are not used there. On POSIX systems env.opener is
// started with the path as one argument of its own (no shell is involved, so no character of
// the name can change the command), detached, and not waited for; if it cannot be started or
// reports that nothing could open the file, env.onOpenFailed is told later, from the event
// loop. Nothing is reported to the caller.
// `owner` is the window the shell's own messages belong to (a native window handle, or null).
void openWithAssociatedApplication(const Environment& env, std::string_view windowsPath,
                                   void* owner = nullptr);

// Whether openAddress opens `address`: a web page (http, https) or a mail address (mailto).
// Files, scripts (javascript:) and every other scheme are not opened.
bool isOpenableAddress(const QString& address);

// Opens a web or mail address with the desktop's browser or mail program, as a link in a page
// does, and returns at once; any other address is left alone. It goes as one argument of its
// own to env.opener on POSIX systems (no shell) and to the shell's wide function on Windows.
// Nothing is reported: a browser that cannot be started says nothing here.
void openAddress(const Environment& env, const QString& address, void* owner = nullptr);

} // namespace karnowex::platform
