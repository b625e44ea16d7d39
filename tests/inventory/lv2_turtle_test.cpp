/*
 * Feeds Turtle text and a base URI to see_also_uris and compares the URIs it returns, in document
 * order. A well-formed document comes first, then a table of short or damaged ones against the
 * same base.
 */
#include "inventory/lv2_turtle.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What a document names with rdfs:seeAlso, however it writes it; broken,
// empty or cut documents give what came before the break, and end.
TEST(Lv2Turtle, SeeAlsoTargetsAsAbsoluteUris)
{
    const std::string base = "file:///b/X.lv2/";
    const std::string prefixes = "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix p: <presets/> .\n";
    const std::string named = prefixes + "<urn:a> rdfs:seeAlso <a.ttl> , p:b.ttl .\n"
                                         "<urn:c> <http://www.w3.org/2000/01/rdf-schema#seeAlso> "
                                         "<file:///elsewhere/c.ttl> ; rdfs:label \"not a link\" .\n"
                                         "<urn:d> rdfs:comment <d.ttl> .\n";
    EXPECT_THAT(
        see_also_uris(named, base),
        ElementsAre("file:///b/X.lv2/a.ttl", "file:///b/X.lv2/presets/b.ttl", "file:///elsewhere/c.ttl"));

    struct Case {
        std::string text;
        std::vector<std::string> found;
    };
    // The NUL is added with std::string(1, '\0') because a plain literal turned into a std::string
    // would end there, and the statement after it would not reach the parser.
    const std::vector<Case> cases{
        {"", {}},
        {"\n", {}},
        {"# only a comment", {}},
        {"not turtle at all {{{", {}},
        {prefixes + "<urn:a> rdfs:seeAlso <a.ttl> .\n<urn:b> rdfs:seeAlso", {"file:///b/X.lv2/a.ttl"}},
        {prefixes + "<urn:a> rdfs:seeAlso <a.ttl> .\n!!! <urn:b> rdfs:seeAlso <b.ttl> .\n",
         {"file:///b/X.lv2/a.ttl"}},
        {prefixes + "<urn:a> rdfs:seeAlso <a.ttl> .\n" + std::string(1, '\0') +
             "<urn:b> rdfs:seeAlso <b.ttl> .",
         {"file:///b/X.lv2/a.ttl"}},
        {prefixes + "<urn:a> rdfs:seeAlso <a.ttl", {}},
        {"<urn:a> <http://www.w3.org/2000/01/rdf-schema#seeAlso> \"a.ttl\" .", {}},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(see_also_uris(c.text, base), ElementsAreArray(c.found)) << c.text;
    }
}

} // namespace
} // namespace vireloup
