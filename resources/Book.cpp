#include "resources/Book.h"

namespace karnowex::resources {

// Placeholder until the book is embedded.
platform::ResourceTable book() { return {}; }

} // namespace karnowex::resources
