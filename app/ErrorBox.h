#pragma once

#include <string>

class QString;

namespace karnowex::app {

// The message as the error box shows it: a full stop is added when its last character sorts
// after "." (so not after "!", ",", ")", "-" or a space), and an empty message stays empty.
QString withFullStop(const QString& message);

// The standard error box: titled with the application's title, the UTF-8 message with the full
// stop rule, a stop icon and a single OK button. Returns when the user has closed it.
void showErrorBox(const std::string& message);

} // namespace karnowex::app
