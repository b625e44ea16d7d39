#include "daw/zip_archive.hpp"

#include <minizip/unzip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace vireloup {

namespace {

// The bytes minizip reads through the functions below.
struct MemoryFile {
    std::string_view bytes;
    std::size_t position = 0;
};

voidpf ZCALLBACK open_memory(voidpf opaque, const void*, int)
{
    auto* file = static_cast<MemoryFile*>(opaque);
    file->position = 0;
    return file;
}

uLong ZCALLBACK read_memory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* file = static_cast<MemoryFile*>(stream);
    const std::size_t count = std::min<std::size_t>(size, file->bytes.size() - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, count);
    file->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK write_memory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tell_memory(voidpf, voidpf stream)
{
    return static_cast<MemoryFile*>(stream)->position;
}

long ZCALLBACK seek_memory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        base = file->position;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        base = file->bytes.size();
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    if (offset > file->bytes.size() || base > file->bytes.size() - offset) {
        return -1;
    }
    file->position = static_cast<std::size_t>(base + offset);
    return 0;
}

int ZCALLBACK close_memory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK error_memory(voidpf, voidpf)
{
    return 0;
}

constexpr const char* damaged_directory = "Damaged ZIP archive: its list of entries cannot be read";

} // namespace

struct ZipArchive::State {
    MemoryFile file;
    unzFile zip = nullptr;
    ~State()
    {
        if (zip) {
            unzClose(zip);
        }
    }
};

ZipArchive::ZipArchive(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipArchive::~ZipArchive() = default;

std::unique_ptr<ZipArchive> ZipArchive::open(std::string_view bytes, std::string& error)
{
    if (bytes.size() < 4 || bytes.substr(0, 2) != "PK") {
        error = "Not a ZIP archive";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->file.bytes = bytes;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = open_memory;
    functions.zread_file = read_memory;
    functions.zwrite_file = write_memory;
    functions.ztell64_file = tell_memory;
    functions.zseek64_file = seek_memory;
    functions.zclose_file = close_memory;
    functions.zerror_file = error_memory;
    functions.opaque = &state->file;
    state->zip = unzOpen2_64("memory", &functions);
    if (!state->zip) {
        error = "Damaged ZIP archive: its directory is not found";
        return nullptr;
    }
    return std::make_unique<ZipArchive>(std::move(state));
}

bool ZipArchive::for_each_name(const std::function<bool(std::string_view)>& visit, std::string& error)
{
    return for_each_entry([&visit](std::string_view name, EntryAt) { return visit(name); }, error);
}

bool ZipArchive::for_each_entry(const std::function<bool(std::string_view, EntryAt)>& visit,
                                std::string& error)
{
    const auto fail = [&error](std::string reason) {
        error = std::move(reason);
        return false;
    };
    int result = unzGoToFirstFile(state_->zip);
    std::string name;
    for (std::size_t seen = 0; result == UNZ_OK; ++seen) {
        if (seen == entry_limit) {
            return fail("More than " + std::to_string(entry_limit) + " entries in the ZIP archive");
        }
        unz_file_info64 info{};
        char buffer[1024];
        if (unzGetCurrentFileInfo64(state_->zip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            return fail(damaged_directory);
        }
        name.assign(buffer, std::min<std::size_t>(info.size_filename, sizeof buffer));
        unz64_file_pos position{};
        if (unzGetFilePos64(state_->zip, &position) != UNZ_OK) {
            return fail(damaged_directory);
        }
        if (!visit(name, {position.pos_in_zip_directory, position.num_of_file})) {
            return true;
        }
        result = unzGoToNextFile(state_->zip);
    }
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        return fail(damaged_directory);
    }
    return true;
}

bool ZipArchive::has_entry(std::string_view name)
{
    const std::string terminated(name);
    return terminated.size() == name.size() && unzLocateFile(state_->zip, terminated.c_str(), 1) == UNZ_OK;
}

bool ZipArchive::read(std::string_view name, std::size_t limit, std::string& out, std::string& error)
{
    const auto fail = [&error](std::string reason) {
        error = std::move(reason);
        return false;
    };
    const std::string terminated(name);
    const std::string quoted = "\"" + terminated + "\"";
    if (unzLocateFile(state_->zip, terminated.c_str(), 1) != UNZ_OK) {
        return fail("The ZIP archive holds no " + quoted);
    }
    return read_current(quoted, limit, out, error);
}

bool ZipArchive::read_at(EntryAt at, std::string_view name, std::size_t limit, std::string& out,
                         std::string& error)
{
    const std::string quoted = "\"" + std::string(name) + "\"";
    unz64_file_pos position{at.directory_offset, at.number};
    if (unzGoToFilePos64(state_->zip, &position) != UNZ_OK) {
        error = "Damaged ZIP archive: " + quoted + " is not found again";
        return false;
    }
    return read_current(quoted, limit, out, error);
}

bool ZipArchive::read_current(const std::string& quoted, std::size_t limit, std::string& out,
                              std::string& error)
{
    const auto fail = [&error](std::string reason) {
        error = std::move(reason);
        return false;
    };
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(state_->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return fail(damaged_directory);
    }
    if ((info.flag & 1) != 0) {
        return fail(quoted + " is encrypted");
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        return fail(quoted + " is compressed by a method other than deflate (" +
                    std::to_string(info.compression_method) + ")");
    }
    if (unzOpenCurrentFile(state_->zip) != UNZ_OK) {
        return fail("Damaged ZIP archive: " + quoted + " cannot be opened");
    }
    // The stated size is only believed as far as the method can reach from
    // the compressed bytes, so that a few hostile bytes claim no large buffer.
    const ZPOS64_T reachable = info.compression_method == 0
                                   ? info.compressed_size
                                   : std::min<ZPOS64_T>(info.compressed_size, limit) * 1032;
    out.resize(static_cast<std::size_t>(std::min<ZPOS64_T>({info.uncompressed_size, reachable, limit})));
    std::size_t filled = 0;
    int got = 0;
    for (;;) {
        if (filled == out.size()) {
            // One byte more than allowed tells a stream that goes on.
            if (out.size() > limit) {
                unzCloseCurrentFile(state_->zip);
                return fail(too_large_decompressed(limit));
            }
            out.resize(std::min(limit + 1, std::max<std::size_t>(out.size() * 2, 1 << 16)));
        }
        const auto room = static_cast<unsigned>(std::min<std::size_t>(out.size() - filled, 1u << 30));
        got = unzReadCurrentFile(state_->zip, out.data() + filled, room);
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    const int closed = unzCloseCurrentFile(state_->zip);
    if (got < 0 || closed == UNZ_CRCERROR) {
        return fail("Damaged ZIP archive: " + quoted + " cannot be decompressed");
    }
    if (closed != UNZ_OK) {
        return fail("Damaged ZIP archive: " + quoted + " is not whole");
    }
    out.resize(filled);
    return true;
}

} // namespace vireloup
