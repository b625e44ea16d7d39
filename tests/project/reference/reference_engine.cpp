/*
 * Cleans raw project bytes with ICU and pulls plug-in names out of text with PCRE2, giving tests a
 * second answer to compare with. Cleaning decodes to UTF-16, edits the units and encodes again.
 * Name search runs one shared compiled pattern over the text match by match, trims each capture by
 * code point and collects the results in a set.
 */
#include "reference_engine.hpp"

// Must stand before the include: pcre2.h uses it to map the plain function names to the 8-bit
// library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace vireloup::reference {

namespace {

// A code point that the generators never produce stands for each dropped
// sequence and is removed afterwards.
constexpr UChar32 dropped = 0xFDD0;

// The white-space set written out as PCRE2 sees it.
constexpr const char* space =
    R"([\t-\r\x{1c}-\x{20}\x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000}])";

// Holds the same 29 characters as the pattern's class above; a change to one needs the same change
// in the other, or matching and trimming disagree.
bool is_space(char32_t c)
{
    constexpr char32_t set[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                                0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (const char32_t s : set) {
        if (s == c) {
            return true;
        }
    }
    return false;
}

std::u16string to_utf16(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no buffer this call only measures: it sets the length and reports an overflow.
    u_strFromUTF8WithSub(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), dropped,
                         nullptr, &status);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // ICU functions return at once when the status already holds a failure, so the overflow from
    // measuring has to be cleared before the real call.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), length, &length, bytes.data(), static_cast<int32_t>(bytes.size()),
                         dropped, nullptr, &status);
    // The buffer has no room for a terminating NUL, which ICU reports as a warning; U_FAILURE lets
    // warnings pass.
    if (U_FAILURE(status)) {
        throw std::runtime_error("ICU could not decode");
    }
    return units;
}

std::string to_utf8(const std::u16string& units)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()), &status);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(bytes.data(), length, &length, units.data(), static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("ICU could not encode");
    }
    return bytes;
}

std::u32string code_points(std::string_view utf8)
{
    const std::u16string units = to_utf16(utf8);
    std::u32string points;
    for (int32_t i = 0; i < static_cast<int32_t>(units.size());) {
        UChar32 c = 0;
        // Moves i on by one unit, or by two for a surrogate pair, which is why the loop header has
        // no increment.
        U16_NEXT(units.data(), i, static_cast<int32_t>(units.size()), c);
        points.push_back(static_cast<char32_t>(c));
    }
    return points;
}

// Works on code points because one white-space character can take up to three bytes in UTF-8.
std::string trimmed(std::string_view capture)
{
    const std::u32string points = code_points(capture);
    std::size_t begin = 0;
    std::size_t end = points.size();
    while (begin < end && is_space(points[begin])) {
        ++begin;
    }
    while (end > begin && is_space(points[end - 1])) {
        --end;
    }
    std::u16string units;
    for (std::size_t i = begin; i < end; ++i) {
        // Beyond U+FFFF a code point needs two units: U+1F3B5 becomes D83C DFB5.
        if (points[i] > 0xFFFF) {
            units.push_back(static_cast<char16_t>(U16_LEAD(points[i])));
            units.push_back(static_cast<char16_t>(U16_TRAIL(points[i])));
        } else {
            units.push_back(static_cast<char16_t>(points[i]));
        }
    }
    return to_utf8(units);
}

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Compiled on the first call and kept until the program ends. The returned pointer stays owned
// here, so callers must not free it.
const pcre2_code* pattern()
{
    static const std::unique_ptr<pcre2_code, CodeDeleter> compiled = [] {
        // The name is what follows the last usable colon, without one closing bracketed part: <VST
        // "VST3: Pro-Q 3 (FabFilter)" captures Pro-Q 3. The group is lazy, so it leaves the blanks
        // before the bracket to the optional part.
        const std::string source = std::string("<VST[23]?") + space + "+\"[^\"]*:" + space +
                                   "*([^\"(]+?)(?:" + space + "*\\([^)]+\\))?\"";
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.c_str()), PCRE2_ZERO_TERMINATED,
                                         PCRE2_UTF | PCRE2_CASELESS, &error, &offset, nullptr);
        if (code == nullptr) {
            throw std::runtime_error("PCRE2 could not compile the pattern");
        }
        return std::unique_ptr<pcre2_code, CodeDeleter>(code);
    }();
    return compiled.get();
}

} // namespace

std::string clean(std::string_view bytes)
{
    const std::u16string decoded = to_utf16(bytes);
    std::u16string text;
    text.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i];
        if (c == dropped) {
            continue;
        }
        if (c == u'\r') {
            text.push_back(u'\n');
            // The LF of a CR LF may come after dropped sequences.
            std::size_t next = i + 1;
            while (next < decoded.size() && decoded[next] == dropped) {
                ++next;
            }
            if (next < decoded.size() && decoded[next] == u'\n') {
                // Lands on the LF, and the loop's own increment then steps past it. CR, a dropped
                // sequence and LF thus give a single LF.
                i = next;
            }
            continue;
        }
        text.push_back(c);
    }
    return to_utf8(text);
}

std::optional<PluginNameSet> plugin_names(std::string_view text)
{
    const std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(pattern(), nullptr));
    PluginNameSet names;
    PCRE2_SIZE start = 0;
    while (start <= text.size()) {
        const int rc = pcre2_match(pattern(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start,
                                   0, data.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) {
            break;
        }
        // Any other error discards the names found so far, since a partial set would look like a
        // full answer.
        if (rc < 0) {
            return std::nullopt;
        }
        // Entries 0 and 1 bound the whole match, 2 and 3 the name. The name group is not optional,
        // so it is set whenever there is a match.
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        std::string name = trimmed(text.substr(ovector[2], ovector[3] - ovector[2]));
        // A capture can be nothing but white space: for "VST: " the pattern gives the blank back
        // to the group, and trimming empties it.
        if (!name.empty()) {
            names.insert(std::move(name));
        }
        // The pattern cannot match an empty string, so each round moves forward and the loop ends.
        start = ovector[1];
    }
    return names;
}

} // namespace vireloup::reference
