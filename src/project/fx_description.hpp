#pragma once

#include <optional>
#include <string_view>

namespace vireloup {

// The parts of an FX description as a user reads them. Each view points into
// the description; a part is absent when the description does not show it.
struct FxDescriptionParts {
    std::optional<std::string_view> label;
    std::optional<std::string_view> name;
    std::optional<std::string_view> vendor;
    std::optional<std::string_view> channels;
};

// Splits a description such as "VST3i: Pianoteq 8 (Modartt) (1->5ch)":
//
// 1. The label is the text before the first colon, when that text is not
//    empty and holds no white space: "VST3i". Without a label the whole
//    description is read as the rest.
// 2. The rest ("Pianoteq 8 (Modartt) (1->5ch)"), without its outer white
//    space, loses parenthesised groups from its end, each group up to its
//    matching '(' (nesting counted), as long as something is left before it:
//    - a channel tag goes to `channels` (the last one, if there are
//      several): counts with a unit ("8ch", "32 out", "2 in 4 out",
//      "1->5ch"; a bare number is no tag), or "mono", "stereo", "m", "s"
//      and their "->" joins ("m->s": Audio Units write "(s)" and "(m->s)");
//    - an architecture tag (x86, x64, x86_64, x86-64, amd64, arm64,
//      arm64ec, aarch64, 32-bit, 64-bit; case ignored) is dropped;
//    - the first other group is the vendor; a second one ends the walk and
//      stays in the name.
//    "VSTi: Cthulhu (x86_64) (Xfer Records)" -> Cthulhu, Xfer Records.
//    "VSTi: Kontakt 4 (x86) (Native Instruments GmbH) (8 out)" -> Kontakt 4,
//    Native Instruments GmbH, 8 out.
//    "AU: H-Reverb (m->s) (Waves)" -> H-Reverb, Waves, m->s (a channel tag
//    before the vendor).
//    "VST: Spat Revolution - Send (Flux:: - IRCAM) (64ch)" -> Spat
//    Revolution - Send, Flux:: - IRCAM, 64ch (only the first colon counts).
//    "VST: Foo (beta) (Vendor)" -> Foo (beta), Vendor.
// 3. With `vendor_before_colon` (Audio Units) and no vendor in parentheses,
//    a name "Vendor: Name" (a colon followed by white space) is split there:
//    "AU: Apple: AUGraphicEQ" -> Apple, AUGraphicEQ. Elsewhere a colon stays
//    in the name: "DX: Sonitus:fx Multiband" -> Sonitus:fx Multiband.
// 4. What is left, without its outer white space, is the name; inner white
//    space stays ("A  B"). A description that is only a group keeps it as
//    its name: "VST: (Vendor)" -> name "(Vendor)".
//
// Time linear in the length of the description.
FxDescriptionParts split_fx_description(std::string_view description, bool vendor_before_colon);

} // namespace vireloup
