#pragma once

#include "project/fx_reference.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The plug-in instances of an Ableton Live set (.als): gzip-compressed XML,
// or the same XML uncompressed; Live 8 to 12 (the root element's
// MinorVersion "8.x" to "12.x"; other versions are refused as unknown).
//
// Each PluginDesc element (the plug-in of a PluginDevice or AuPluginDevice,
// at any depth: in racks, their chains, return and master tracks) gives one
// reference, in document order, from the element inside it:
//   VstPluginInfo   VST2: name = PlugName, file = Path (Live 11 and later)
//                   or FileName (earlier), unique_id = UniqueId; a shell
//                   client's (IsShellClient) ID is also its shell_id;
//   Vst3PluginInfo  VST3: name = Name, vst3_guid = the four signed 32-bit
//                   Uid Fields; the Uid the device's saved preset repeats is
//                   read only when the device has none (one instance, one
//                   reference);
//   AuPluginInfo    Audio Unit: name = Name, vendor = Manufacturer, file =
//                   "Manufacturer: Name", au_codes = ComponentType,
//                   ComponentSubType, ComponentManufacturer.
// Live's own devices and Max for Live devices are not plug-ins and give
// nothing. Decompression stops at decompressed_size_limit, nesting at
// xml_depth_limit.
#ifdef __cpp_lib_expected
std::expected<std::vector<FxReference>, std::string> read_ableton_set_references(std::string_view file_bytes);
#endif

// The same, as the fuzz target calls it (daw/reader_result.hpp).
std::string read_ableton_set(std::string_view file_bytes, std::vector<FxReference>& references);

} // namespace vireloup
