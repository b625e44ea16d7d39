/*
 * Copies the Turtle files of an LV2 bundle into another folder, starting at manifest.ttl and
 * following the seeAlso links found in each file. Every file is read through the bundle's
 * OpenFolder, written below the copy folder and then parsed with serd, whose callbacks gather link
 * targets in a SeeAlsoSink. Links are resolved against the copy's URI, so name_below can turn them
 * back into names that are valid in both folders. Size and count limits bound the work.
 */
#include "inventory/lv2_turtle.hpp"

#include "common/path_text.hpp"

#include <serd/serd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace vireloup {

namespace {

constexpr std::string_view rdfs_see_also = "http://www.w3.org/2000/01/rdf-schema#seeAlso";

struct EnvFree {
    void operator()(SerdEnv* env) const { serd_env_free(env); }
};
struct ReaderFree {
    void operator()(SerdReader* reader) const { serd_reader_free(reader); }
};

std::string_view text_of(const SerdNode& node)
{
    return {reinterpret_cast<const char*>(node.buf), node.n_bytes};
}

// Gathers the seeAlso objects, keeping the document's base and prefixes.
struct SeeAlsoSink {
    // Borrowed: see_also_uris owns the environment and keeps it alive while the reader runs.
    SerdEnv* env;
    std::vector<std::string> found;
};

SerdStatus on_base(void* handle, const SerdNode* uri)
{
    return serd_env_set_base_uri(static_cast<SeeAlsoSink*>(handle)->env, uri);
}

SerdStatus on_prefix(void* handle, const SerdNode* name, const SerdNode* uri)
{
    return serd_env_set_prefix(static_cast<SeeAlsoSink*>(handle)->env, name, uri);
}

// Expands prefixed and relative nodes with the base and prefixes recorded so far, so it relies on
// serd reporting directives in document order. The subject is ignored: a seeAlso on any subject
// counts. Expanded nodes are fresh allocations and must be freed here.
SerdStatus on_statement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode*,
                        const SerdNode* predicate, const SerdNode* object, const SerdNode*, const SerdNode*)
{
    auto* sink = static_cast<SeeAlsoSink*>(handle);
    SerdNode verb = serd_env_expand_node(sink->env, predicate);
    if (verb.buf != nullptr && text_of(verb) == rdfs_see_also) {
        SerdNode target = serd_env_expand_node(sink->env, object);
        if (target.buf != nullptr && target.type == SERD_URI) {
            sink->found.emplace_back(text_of(target));
        }
        serd_node_free(&target);
    }
    serd_node_free(&verb);
    return SERD_SUCCESS;
}

// Replaces serd's default of printing parse errors to stderr.
SerdStatus quiet(void*, const SerdError*)
{
    return SERD_SUCCESS;
}

// The bytes of a plain file of at most max_lv2_turtle_bytes below the
// bundle; nothing for anything else.
std::optional<std::string> read_turtle(const OpenFolder& bundle, const std::string& name)
{
    const std::optional<EntryStatus> status = bundle.status(name, true);
    if (!status || status->type != EntryType::file || status->size > max_lv2_turtle_bytes) {
        return std::nullopt;
    }
    const std::unique_ptr<OpenFile> file = bundle.open_plain_file(name);
    if (!file) {
        return std::nullopt;
    }
    // One byte more than the size shows a file that grew meanwhile.
    std::string bytes(static_cast<std::size_t>(status->size) + 1, '\0');
    // A file that shrank since the status call is accepted with the bytes it still has.
    const std::size_t got = file->read_at(0, bytes);
    if (got == bytes.size()) {
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

// The name below the copy that a file URI names, when it lies there and
// names a plain path (no empty, "." or ".." component); else nothing.
std::optional<std::string> name_below(const std::string& uri, const std::string& copy_folder)
{
    // Parsing also decodes percent escapes, so the component checks below see an escaped ".." as
    // well.
    char* path =
        reinterpret_cast<char*>(serd_file_uri_parse(reinterpret_cast<const uint8_t*>(uri.c_str()), nullptr));
    if (path == nullptr) {
        return std::nullopt;
    }
    const std::string full(path);
    serd_free(path);
    if (!full.starts_with(copy_folder)) {
        return std::nullopt;
    }
    const std::string name = full.substr(copy_folder.size());
    std::string_view rest = name;
    while (true) {
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string_view component = rest.substr(0, end);
        if (component.empty() || component == "." || component == "..") {
            return std::nullopt;
        }
        if (end == rest.size()) {
            return name;
        }
        rest.remove_prefix(end + 1);
    }
}

bool write_copy(const std::string& copy_folder, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = to_fs_path(copy_folder + name);
    std::error_code error;
    // The name may contain sub-folders, which the stream would not create. Folders that already
    // exist are no error.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test makes a write error that was still buffered, such as a full disk,
    // show in the result.
    return !error && static_cast<bool>(out.flush());
}

} // namespace

std::vector<std::string> see_also_uris(std::string_view turtle, const std::string& base_uri)
{
    SerdNode base = serd_node_from_string(SERD_URI, reinterpret_cast<const uint8_t*>(base_uri.c_str()));
    const std::unique_ptr<SerdEnv, EnvFree> env(serd_env_new(&base));
    SeeAlsoSink sink{env.get(), {}};
    const std::unique_ptr<SerdReader, ReaderFree> reader(
        serd_reader_new(SERD_TURTLE, &sink, nullptr, on_base, on_prefix, on_statement, nullptr));
    if (!env || !reader) {
        return {};
    }
    serd_reader_set_error_sink(reader.get(), quiet, nullptr);
    const std::string text(turtle.substr(0, turtle.find('\0')));
    // The status is not looked at: links found before a syntax error are still returned.
    serd_reader_read_string(reader.get(), reinterpret_cast<const uint8_t*>(text.c_str()));
    return std::move(sink.found);
}

// Returns false as soon as one rule is broken; files already written stay in the copy folder for
// the caller to remove.
bool copy_lv2_turtle_files(const OpenFolder& bundle, const std::string& copy_folder,
                           const std::string& copy_uri)
{
    // Holds each name ever queued, not just those waiting, so documents that link to each other or
    // back to the manifest are copied once and the loop ends.
    std::set<std::string> named{"manifest.ttl"};
    std::deque<std::string> to_copy{"manifest.ttl"};
    std::size_t copied_bytes = 0;
    while (!to_copy.empty()) {
        const std::string file = std::move(to_copy.front());
        to_copy.pop_front();
        std::optional<std::string> bytes = read_turtle(bundle, file);
        if (!bytes && file == "manifest.ttl") {
            return false;
        }
        copied_bytes += bytes ? bytes->size() : 0;
        // The total is checked before writing, so the copy never grows past the limit. A linked
        // document that cannot be read becomes an empty file; only the manifest is required.
        if (copied_bytes > max_lv2_bundle_bytes || !write_copy(copy_folder, file, bytes.value_or(""))) {
            return false;
        }
        if (!bytes) {
            continue;
        }
        // lilv reads the manifest with the bundle as its base, every other
        // document with itself.
        const std::string base = file == "manifest.ttl" ? copy_uri : copy_uri + file;
        for (const std::string& uri : see_also_uris(*bytes, base)) {
            // lilv reads no other documents.
            if (!uri.starts_with("file:") || !uri.ends_with(".ttl")) {
                continue;
            }
            std::optional<std::string> name = name_below(uri, copy_folder);
            // One link that leads outside the copy refuses the whole bundle, since lilv would
            // otherwise open that target itself.
            if (!name) {
                return false;
            }
            if (named.insert(*name).second) {
                // The manifest counts towards this limit too.
                if (named.size() > max_lv2_turtle_files) {
                    return false;
                }
                to_copy.push_back(std::move(*name));
            }
        }
    }
    return true;
}

} // namespace vireloup
