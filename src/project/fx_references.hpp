#pragma once

#include "project/fx_reference.hpp"

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace vireloup {

// clang-format off
// Every FX instance of a project, track template (.RTrackTemplate) or FX
// chain (.RfxChain) in already cleaned text, in text order. They share one
// syntax: an instance is a block whose opening line is, after blanks (spaces
// and tabs; a byte-order mark before the first line), '<' and one of the tags
// VST (VST2 and VST3 alike), CLAP, AU, LV2, DX, JS or VIDEO_EFFECT, then
// white space or the end of the line. Other blocks (FXCHAIN, CONTAINER,
// JS_SER, JS_PINMAP...) are structure, and tags are compared exactly.
//
// The rest of the opening line is cut into tokens as Reaper writes them: a
// token that starts with '"', '\'' or '`' runs to the next same character
// (quotes removed; an unclosed one runs to the end of the line), any other
// runs to the next blank. An empty token counts as absent. Per tag, with
// real lines:
//
//   <VST "VST3: Pro-Q 3 (FabFilter)" "FabFilter Pro-Q 3.vst3" 0 "" 756089518{72C4DB717A4D459AB97E51745D84B39D} ""
//   <VST "VST: ReaComp (Cockos)" reacomp.dll 0 "" 1919247213<56535472636D7072656163636F6D7000> ""
//     description = token 1; file = token 2 as written; a file ending in
//     '<' and digits is a shell's sub-plug-in ("WaveShell-VST 9.6_x64.dll<1280655952"):
//     the digits are shell_id; file_name is the file without that suffix,
//     after its last '/' or '\'. Token 5 is the ID: unique_id the part
//     before '<' or '{', vst2_id the hex inside <...>, vst3_guid the hex
//     inside {...} (a missing closing bracket ends at the token's end).
//   <AU "AU: FF Simplon (FabFilter)" "FabFilter: FF Simplon" "" 1635085670 1179871597 1180787270
//     file and file_name = token 2 (the Audio Unit's "Vendor: Name");
//     au_codes = tokens 4 to 6, those present, joined by one space.
//   <CLAP "CLAP: Surge XT Effects (Surge Synth Team)" org.surge-synth-team.surge-xt-fx ""
//     clap_id = token 2.
//   <LV2 "LV2: Convergence (Cut Through Recordings)" https://www.cutthroughrecordings.com/product/Convergence63747263#stereo ""
//     lv2_uri = token 2.
//   <DX "DX: PSP EasyVerb"
//     file = token 2 when there is one, file_name its last component.
//   <JS "Saike Tools/SatanVerb/SatanVerb.jsfx" ""
//     js_path = token 1 (also the description; no label, name or vendor).
//   <VIDEO_EFFECT "Video processor" ""
//     description = token 1.
// label, name, vendor and channels come from the description of every tag
// but JS as split_fx_description (fx_description.hpp) reads it, the
// "Vendor: Name" form for AU only.
//
// bypassed and offline are the first and second value of the BYPASS line
// that precedes the instance in its chain ("BYPASS 1 0 0"), non-zero meaning
// true; a line that opens or closes a block in between, or no BYPASS line at
// all, leaves both false.
//
// `line` counts lines of the text from 1. Time linear in the length of the
// text, whatever it holds.
// clang-format on
std::vector<FxReference> find_fx_references(std::string_view text);

// The same records, each handed to `visit` as soon as it is read, none kept:
// for a reader that only passes them on. The record is the same object from
// one call to the next (its strings keep their room); `visit` may move from it.
void for_each_fx_reference(std::string_view text, const std::function<void(FxReference&)>& visit);

// The same for text read piece by piece (read_project_pieces): `take` hands
// each record of `text` to `visit` and returns how much of the text is done
// with (whole lines); the rest is to be given again, followed by the text
// after it. All of it is done with when `at_end` (no text follows).
class FxReferencePieces {
public:
    explicit FxReferencePieces(std::function<void(FxReference&)> visit) : visit_(std::move(visit)) {}
    std::size_t take(std::string_view text, bool at_end);

private:
    std::function<void(FxReference&)> visit_;
    FxReference reference_;
    std::size_t line_ = 1; // of the text's start
    bool first_piece_ = true;
    bool carried_bypassed_ = false; // the BYPASS line above the text's start, as read
    bool carried_offline_ = false;
};

} // namespace vireloup
