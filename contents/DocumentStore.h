#pragma once

#include <string_view>

namespace karnowex::platform {
struct Environment;
}

namespace karnowex::contents {

class Viewer;

// Writes the embedded document `documentName` ("DOC_6") to the working file, replacing what it
// held. Raises "Resource %s not found", "Cannot create file %s" or "Stream write error"; after
// a failed write no part of the document is left in the working file.
void ExtractDocument(const platform::Environment& env, std::string_view documentName);

// Replaces the viewer's whole content with the working file read as RTF (or as plain text when
// it is no RTF). Raises "Cannot open file %s" or "Failed to Load Stream"; the viewer then keeps
// what it showed.
void LoadWorkingFile(const platform::Environment& env, Viewer& viewer);

// Empties the viewer. The working file is left as it is.
void ClearViewer(Viewer& viewer);

} // namespace karnowex::contents
