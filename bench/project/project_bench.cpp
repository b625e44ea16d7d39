// In-memory throughput of the stages of project reading, without the file
// system: decoding (clean_project_text), matching (find_plugin_names) and
// reading FX instances (find_fx_references), the last two also on the
// pathological shapes that a backtracking search takes quadratic time on.

#include "project/extract_plugins.hpp"
#include "project/fx_references.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// Builds seven texts of at least 32 MiB each while the program starts, then times three library
// calls on them. Since the texts are constants set up before the first benchmark runs, making them
// costs start-up time and memory but is not in the measured times. Each benchmark function gets
// its text by reference through BENCHMARK_CAPTURE and reports bytes per second, so shapes of
// slightly different size can be compared.
constexpr std::size_t text_size = std::size_t{32} << 20;

// Repeats a block of one plug-in line, 40 lines of 128 base64 characters and a closing line. Only
// whole blocks are added, so the text ends a little above text_size.
std::string state_lines(std::string_view line_end)
{
    std::string text;
    std::uint64_t state = 88172645463325252ULL;
    static constexpr char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    while (text.size() < text_size) {
        text += "      <VST \"VST3: Pro-Q 3 (FabFilter)\" \"FabFilter Pro-Q 3.vst3\" 0 \"\" 1234{00} \"\"";
        text += line_end;
        for (int line = 0; line < 40; ++line) {
            text += "        ";
            for (int c = 0; c < 128; ++c) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                text += base64[state % 64];
            }
            text += line_end;
        }
        text += "      >";
        text += line_end;
    }
    return text;
}

// The unit must not be empty, or the loop would not end.
std::string repeated(std::string_view head, std::string_view unit)
{
    std::string text(head);
    while (text.size() < text_size) {
        text += unit;
    }
    return text;
}

void clean(benchmark::State& state, const std::string& input)
{
    std::string buffer;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts from a fresh copy of the raw input, made while the clock is stopped so
        // that copying 32 MiB is not counted.
        buffer = input;
        state.ResumeTiming();
        vireloup::clean_project_text(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void match(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        // Marks the result as used, so the compiler cannot drop the call.
        benchmark::DoNotOptimize(vireloup::find_plugin_names(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void references(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(vireloup::find_fx_references(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const std::string lf = state_lines("\n");
const std::string crlf = state_lines("\r\n");
// Mixes UTF-8 sequences of two, three and four bytes with ASCII, so the decoder meets each length.
const std::string accents =
    repeated("", "Caf\xC3\xA9 \xE2\x80\x94 \xE9\x9F\xB3\xE6\xA5\xBD \xF0\x9F\x8E\xB9\n");
// One line with no closing quote. Single colons are added, so it is exactly text_size long.
const std::string colons = repeated("<VST \"", ":");
const std::string spaces = repeated("", "<VST \"VST: Name" + std::string(10000, ' ') + "(Vendor) x\"\n");
// Complete channel groups one after another, again without a closing quote.
const std::string parentheses = repeated("<VST \"VST: ", "(8ch) ");
// The lambda lets the line be put together in a loop while the text itself stays constant.
const std::string quote_free = [] {
    std::string line = "<VST \"VST: ";
    for (int i = 0; i < 40; ++i) {
        line += "a:(b:";
    }
    return repeated("", line + "\n");
}();

BENCHMARK_CAPTURE(clean, ascii_lf, lf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clean, ascii_crlf, crlf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clean, multibyte, accents)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(match, realistic, lf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(match, only_colons, colons)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(match, spaces_before_paren, spaces)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(references, realistic, lf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(references, only_colons, colons)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(references, spaces_before_paren, spaces)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(references, quote_free, quote_free)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(references, channel_tags, parentheses)->Unit(benchmark::kMillisecond);

} // namespace
