// Writes large Reaper projects for the benchmarks of project reading.
//
//   bench_make_project KIND MEGABYTES FILE [crlf]
//
// KIND realistic: tracks with FX chains (VST, VST3, VSTi with channel tags,
//                 JS, AU and CLAP lines), long base64 state chunks, MIDI
//                 items and envelopes, as Reaper writes them.
//      colons:    `<VST "` and then only colons, no closing quote.
//      quote-free: many `<VST "` starts whose descriptions run on over
//                 colons and parentheses without ever closing.
//      spaces:    descriptions with long white-space runs before a '('
//                 whose group never completes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Small deterministic generator (xorshift64*), so every run writes the same file.
class Random {
public:
    // The three shift steps can be undone, so a state that is not zero never becomes zero, where
    // it would stay for good. The multiplication changes only the returned value, not the state.
    std::uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // n must not be zero.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    // There is no way to pass a seed: each new Random starts the same sequence again.
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Collects output in memory and writes it in blocks of about 1 MiB. It does not own the file and
// has no destructor that writes the rest, so the caller must call flush before closing the file.
class Writer {
public:
    Writer(std::FILE* file, bool crlf) : file_(file), crlf_(crlf) {}
    // Each indent level is two spaces, so indent 3 puts six before the text. The line end is
    // chosen here and nowhere else.
    void line(std::string_view text, int indent)
    {
        buffer_.append(static_cast<std::size_t>(indent) * 2, ' ');
        buffer_ += text;
        buffer_ += crlf_ ? "\r\n" : "\n";
        if (buffer_.size() >= (1U << 20)) {
            flush();
        }
    }
    // Adds the text as it is, so the crlf option has no effect on anything written this way.
    void raw(std::string_view text)
    {
        buffer_ += text;
        if (buffer_.size() >= (1U << 20)) {
            flush();
        }
    }
    void flush()
    {
        written_ += buffer_.size();
        // A short write ends the program, because a truncated project would make the benchmarks
        // measure the wrong input. An empty buffer passes, as zero bytes asked for are zero bytes
        // written.
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            std::perror("write");
            std::exit(1);
        }
        buffer_.clear();
    }
    // Includes what is still in the buffer, so loops that compare it with a target do not depend
    // on when a flush happens.
    [[nodiscard]] std::size_t size() const { return written_ + buffer_.size(); }

private:
    std::FILE* file_;
    bool crlf_;
    std::string buffer_;
    std::size_t written_ = 0;
};

// The file column is copied into the line unchanged, so any quotes it needs are part of the table.
// The names cover channel tags, several groups in parentheses, a comma inside a vendor and letters
// outside ASCII. Rows can be added freely, as the picker takes the table's size.
constexpr const char* plugins[][3] = {
    // kind, name (vendor), file
    {"VST", "ReaEQ (Cockos)", "reaeq.dll"},
    {"VST", "ReaComp (Cockos)", "reacomp.dll"},
    {"VST", "ReaVerbate (Cockos)", "reaverbate.dll"},
    {"VST", "ReaDelay (Cockos)", "readelay.dll"},
    {"VST3", "Pro-Q 3 (FabFilter)", "\"FabFilter Pro-Q 3.vst3\""},
    {"VST3", "Pro-C 2 (FabFilter)", "\"FabFilter Pro-C 2.vst3\""},
    {"VST3", "Pro-L 2 (FabFilter)", "\"FabFilter Pro-L 2.vst3\""},
    {"VST3", "Valhalla VintageVerb (Valhalla DSP, LLC)", "ValhallaVintageVerb.vst3"},
    {"VST3", "SPAN (Voxengo)", "SPAN.vst3"},
    {"VST", "TDR Nova (Tokyo Dawn Labs)", "TDR Nova.dll"},
    {"VST", "OTT (Xfer Records)", "OTT_x64.dll"},
    {"VSTi", "Serum (Xfer Records) (2->6ch)", "Serum_x64.dll"},
    {"VSTi", "Kontakt 7 (Native Instruments) (64 out)", "\"Kontakt 7.dll\""},
    {"VSTi", "ReaSynth (Cockos)", "reasynth.dll"},
    {"VST3i", "Vital (Vital Audio)", "Vital.vst3"},
    {"VST3i", "Diva (u-he) (2 out)", "Diva.vst3"},
    {"VST", "Tide EQ 3 (Northfield Audio)", "TideEQ3.dll"},
    {"VST", "Ozone 11 Equalizer (iZotope)", "\"iZotope Ozone 11 Equalizer.dll\""},
    {"VST3", "Decapitator (Soundtoys)", "Decapitator.vst3"},
    {"VST", "Éclat Chorus (Société Sonore)", "eclat.dll"},
};

constexpr char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The dashes come before digits 8, 12, 16 and 20, which gives groups of 8, 4, 4, 4 and 12 digits;
// with the braces the text has 38 characters.
std::string guid(Random& random)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text = "{";
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            text += '-';
        }
        text += hex[random.below(16)];
    }
    return text + "}";
}

// Writes 4 to 63 lines of random base64 text. All but the last have 128 characters.
void state_chunk(Writer& out, Random& random, int indent)
{
    const std::size_t lines = 4 + random.below(60);
    std::string line;
    for (std::size_t i = 0; i < lines; ++i) {
        line.clear();
        // The last line has 4 to 120 characters, always a multiple of four, so the chunk keeps a
        // valid base64 length.
        const std::size_t length = i + 1 == lines ? 4 * (1 + random.below(30)) : 128;
        for (std::size_t c = 0; c < length; ++c) {
            line += base64[random.below(64)];
        }
        // Padding may stand only at the very end, so it replaces the last character of the last
        // line and leaves the length alone.
        if (i + 1 == lines) {
            line.replace(line.size() - 1, 1, "=");
        }
        out.line(line, indent);
    }
}

// Writes one to six effects. Each branch opens a block with "<" and leaves it open; the shared ">"
// after the branches closes it, so a new branch must do the same.
void fx_chain(Writer& out, Random& random)
{
    out.line("<FXCHAIN", 2);
    out.line("WNDRECT 24 52 655 408", 3);
    out.line("SHOW 0", 3);
    out.line("LASTSEL 0", 3);
    out.line("DOCKED 0", 3);
    const std::size_t count = 1 + random.below(6);
    for (std::size_t i = 0; i < count; ++i) {
        out.line("BYPASS 0 0 0", 3);
        // Values 0, 1 and 2 give one JS, AU or CLAP block each, and the other seven of ten give a
        // line from the plug-in table.
        const std::size_t other = random.below(10);
        if (other == 0) {
            out.line("<JS utility/volume \"\"", 3);
            out.line("0 0 - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -", 4);
        } else if (other == 1) {
            out.line(
                "<AU \"AU: AUBandpass (Apple)\" \"Apple: AUBandpass\" \"\" 1635083896<6175667862617064> \"\"",
                3);
            state_chunk(out, random, 4);
        } else if (other == 2) {
            out.line("<CLAP \"CLAP: Surge XT (Surge Synth Team)\" org.surge-synth-team.surge-xt \"\"", 3);
            out.line("CFG 4 760 320 \"\"", 4);
            state_chunk(out, random, 4);
        } else {
            const auto& plugin = plugins[random.below(std::size(plugins))];
            const std::string_view kind = plugin[0];
            // The prefix also matches VST3i. The tag is "<VST" for every format, so the format
            // shows only in the quoted description and in the brackets around the id: braces for
            // VST3, angle brackets for the rest.
            const bool vst3 = kind.starts_with("VST3");
            std::string line = std::string("<VST \"") + plugin[0] + ": " + plugin[1] + "\" " + plugin[2] +
                               " 0 \"\" " + std::to_string(random.next() % 2000000000U);
            line += vst3 ? "{5653545046513370726F2D7120330000}" : "<56535472656571726561657100000000>";
            line += " \"\"";
            out.line(line, 3);
            state_chunk(out, random, 4);
        }
        out.line(">", 3);
        out.line("FLOATPOS 0 0 0 0", 3);
        out.line("FXID " + guid(random), 3);
        out.line("WAK 0 0", 3);
    }
    out.line(">", 2);
}

void midi_item(Writer& out, Random& random)
{
    out.line("<ITEM", 2);
    out.line("POSITION " + std::to_string(random.below(600)), 3);
    out.line("LENGTH 8", 3);
    out.line("IGUID " + guid(random), 3);
    out.line("NAME \"MIDI item\"", 3);
    out.line("<SOURCE MIDI", 3);
    out.line("HASDATA 1 960 QN", 4);
    static constexpr char hex[] = "0123456789abcdef";
    // Between 50 and 449 events, with note-on (90) and note-off (80) lines taking turns.
    const std::size_t events = 50 + random.below(400);
    for (std::size_t i = 0; i < events; ++i) {
        const std::size_t note = 36 + random.below(48);
        std::string event = "E " + std::to_string(random.below(960)) + (i % 2 == 0 ? " 90 " : " 80 ");
        // The note, 36 to 83, is written as two hex digits: 60 gives 60 >> 4 = 3 and 60 & 15 = 12,
        // so "3c". Both digits are always needed, as the smallest note is 24 in hex.
        event += hex[note >> 4];
        event += hex[note & 15];
        event += i % 2 == 0 ? " 60" : " 00";
        out.line(event, 4);
    }
    out.line("GUID " + guid(random), 4);
    out.line(">", 3);
    out.line(">", 2);
}

void envelope(Writer& out, Random& random)
{
    out.line("<VOLENV2", 2);
    out.line("EGUARD 0", 3);
    out.line("ACT 1 -1", 3);
    const std::size_t points = 20 + random.below(200);
    for (std::size_t i = 0; i < points; ++i) {
        // The index is the whole part of the position and the draw its decimals, so positions
        // always rise: point 5 with draw 250 is at 5.250, before any point that starts with 6. The
        // value is 0.5 or 1.5.
        out.line("PT " + std::to_string(i) + "." + std::to_string(random.below(1000)) + " " +
                     std::to_string(random.below(2)) + ".5 0",
                 3);
    }
    out.line(">", 2);
}

void realistic(Writer& out, std::size_t target)
{
    Random random;
    out.line("<REAPER_PROJECT 0.1 \"7.0/linux-x86_64\" 1700000000", 0);
    out.line("RIPPLE 0", 1);
    out.line("TEMPO 120 4 4", 1);
    // The size is checked only between tracks, so every block gets closed and the file ends
    // somewhat above the target. A target of 0 gives a project without tracks.
    for (int track = 1; out.size() < target; ++track) {
        out.line("<TRACK " + guid(random), 1);
        out.line("NAME \"Track " + std::to_string(track) + "\"", 2);
        out.line("PEAKCOL 16576", 2);
        out.line("VOLPAN 1 0 -1 -1 1", 2);
        out.line("NCHAN 2", 2);
        fx_chain(out, random);
        // The draw is made once, at the start of the loop, and gives no, one or two items.
        for (std::size_t i = random.below(3); i > 0; --i) {
            midi_item(out, random);
        }
        envelope(out, random);
        out.line(">", 1);
    }
    out.line(">", 0);
}

// Writes whole units until the target is reached, so it overshoots by less than one unit before
// the tail. The unit must not be empty, or the loop would never end.
void repeated(Writer& out, std::size_t target, std::string_view head, std::string_view unit,
              std::string_view tail)
{
    out.raw(head);
    while (out.size() < target) {
        out.raw(unit);
    }
    out.raw(tail);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s realistic|colons|quote-free|spaces MEGABYTES FILE [crlf]\n", argv[0]);
        return 2;
    }
    const std::string_view kind = argv[1];
    // The shift turns megabytes into bytes: 64 becomes 67,108,864.
    const std::size_t target = std::strtoull(argv[2], nullptr, 10) << 20;
    const bool crlf = argc > 4 && std::string_view(argv[4]) == "crlf";
    // Binary mode keeps the C library from changing the line ends that Writer has chosen.
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    Writer out(file, crlf);
    if (kind == "realistic") {
        realistic(out, target);
    } else if (kind == "colons") {
        // The file is one single line. For 1 MB the 6-byte head and 256 units make 1,048,582
        // bytes.
        repeated(out, target, "<VST \"", std::string(4096, ':'), "");
    } else if (kind == "quote-free") {
        // Each line has 212 bytes and 40 opening parentheses, none of them closed. The next quote
        // comes only in the start of the following line.
        std::string unit = "<VST \"VST: ";
        for (int i = 0; i < 40; ++i) {
            unit += "a:(b:";
        }
        repeated(out, target, "", unit + "\n", "");
    } else if (kind == "spaces") {
        // A search that scans the rest of the run again from each of the 10,000 spaces needs about
        // 50 million steps for one line, so quadratic time shows clearly.
        const std::string unit = "<VST \"VST: Name" + std::string(10000, ' ') + "(Vendor) x\"\n";
        repeated(out, target, "", unit, "");
    } else {
        std::fprintf(stderr, "unknown kind %s\n", argv[1]);
        return 2;
    }
    // Must come before fclose, or the last part of the buffer would be missing from the file.
    out.flush();
    // The C library may hold back data until the close, so a full disk can show up only here.
    if (std::fclose(file) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
