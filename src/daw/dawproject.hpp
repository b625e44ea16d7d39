#pragma once

#include "project/fx_reference.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The plug-in instances of a DAWproject file (.dawproject): a ZIP archive
// whose project.xml has the root <Project version="1.x">. The pre-1.0 draft
// (project.json, no project.xml) and other major versions are refused.
//
// Each Vst2Plugin, Vst3Plugin, ClapPlugin and AuPlugin element, at any depth
// (track and channel devices, device chains inside devices), gives one
// reference in document order: name = deviceName, vendor = deviceVendor,
// and by its deviceID
//   Vst2Plugin  unique_id (a decimal ID, or its four-character code);
//   Vst3Plugin  vst3_guid (32 hex digits, with or without a GUID's dashes);
//   ClapPlugin  clap_id;
//   AuPlugin    au_codes when deviceID holds the three codes (four
//               characters or decimal each, separated by ':', ',' or
//               blanks); file = "Vendor: Name".
// BuiltinDevice and the typed built-in devices (Equalizer, Compressor...)
// are the DAW's own and give nothing; a deviceID of another form leaves the
// ID absent, the name kept.
#ifdef __cpp_lib_expected
std::expected<std::vector<FxReference>, std::string> read_dawproject_references(std::string_view file_bytes);
#endif

// The same, as the fuzz target calls it (daw/reader_result.hpp).
std::string read_dawproject(std::string_view file_bytes, std::vector<FxReference>& references);

} // namespace vireloup
