#pragma once

#include <string>

namespace vireloup {

// Turns raw file bytes into project text in place: ill-formed UTF-8 dropped,
// CR LF and lone CR turned into LF. Only ever shrinks the buffer.
void clean_project_text(std::string& bytes);

} // namespace vireloup
