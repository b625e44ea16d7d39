#pragma once

#include "project/fx_reference.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The plug-in instances of a Studio One song (.song): a ZIP archive of XML
// files, whose device files (Devices/*.xml: audiomixer.xml holds the
// inserts, audiosynthfolder.xml the instruments) are read in directory
// order, together at most decompressed_size_limit bytes. Their XML uses the
// prefix "x:" without declaring it and element names holding "::"; it is
// read as written, the prefix taken as part of the name.
//
// Each element with a child <UID x:id="deviceClassID" uid="{GUID}"/> is one
// device slot and gives one reference; its class information (the child
// ghostData's <Attributes x:id="classInfo" classID name subCategory>) says
// what it is, by the subCategory's first part:
//   "(Native)"    Studio One's own device: nothing;
//   "VST3"        VST3: vst3_guid = the class ID, name;
//   "VST2"        VST2: name, and unique_id when the class ID is the
//                 "VST" + four-character ID form;
//   "AudioUnit"   Audio Unit: name;
//   anything else, or no class information: standard Unstated, with the
//                 class ID as vst3_guid and the name of deviceData.
// Song/song.xml repeats some class information and is not read.
#ifdef __cpp_lib_expected
std::expected<std::vector<FxReference>, std::string>
read_studio_one_song_references(std::string_view file_bytes);
#endif

// The same, as the fuzz target calls it (daw/reader_result.hpp).
std::string read_studio_one_song(std::string_view file_bytes, std::vector<FxReference>& references);

} // namespace vireloup
