#pragma once

namespace vireloup::cli {

// Flushes standard output and tells whether everything written to it arrived.
// When not (a full disk, /dev/full), says so on standard error, with the
// system's description when errno holds one: clear errno before writing.
bool finish_standard_output();

} // namespace vireloup::cli
