#pragma once

#include "platform/Environment.h"

namespace karnowex::resources {

// The executable's embedded resources: the 28 chapters "DOC_1" ... "DOC_28" of type "FILE".
platform::ResourceTable book();

} // namespace karnowex::resources
