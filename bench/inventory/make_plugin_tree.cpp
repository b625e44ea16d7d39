// Builds a plug-in folder tree that looks like a real one, for benchmarks of
// the folder scan: vendor folders, VST3 bundles, .vst bundles, .dll plug-ins
// as sparse files with an "MZ" header and a signature, support libraries with
// black-listed names, small DLLs, presets, manuals, links and hidden entries.
//
//   make_plugin_tree ROOT ENTRIES DLL_CANDIDATES [SEED]
//
// Writes about ENTRIES entries (files, folders, links) under ROOT, of which
// DLL_CANDIDATES are named *.dll, and prints what it made.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Fills a new folder with a made-up plug-in tree and tallies what it wrote. main refuses a path
// that exists, then Builder::build adds one product per turn, each in a vendor folder of its own,
// until both the entry target and the DLL target are met. The items are made mostly through
// folder, file and link, which also raise the shared counts; where one call makes parent folders
// too, the tally is approximate. Product names, DLL kinds and sizes are drawn from one seeded
// generator, so adding or removing a draw changes what is drawn after it.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 2 + 1) {}
    std::uint64_t next()
    {
        // A linear congruential step modulo 2^64. The low bits of such a state repeat with short
        // periods, so the shift drops 33 of them and leaves a value below 2^31.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 33;
    }
    // n must not be zero, and values of 2^31 or more would never be reached in full; the largest
    // range asked for here is 39,000,000.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    bool chance(std::uint64_t percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

struct Counts {
    std::uint64_t entries = 0;
    std::uint64_t dll_plugins = 0;
    std::uint64_t dll_large_unsigned = 0;
    std::uint64_t dll_support = 0;
    std::uint64_t dll_small = 0;
    std::uint64_t dll_medium_unsigned = 0;
    std::uint64_t vst3 = 0;
    std::uint64_t vst = 0;
    // The five DLL kinds are disjoint, so their sum is the number of DLLs. Names ending in .vst3
    // are tallied apart and do not belong in it.
    [[nodiscard]] std::uint64_t dlls() const
    {
        return dll_plugins + dll_large_unsigned + dll_support + dll_small + dll_medium_unsigned;
    }
};

// build picks from this table with product % 10, so its length and that number must change
// together.
const char* const vendors[] = {"Acme Audio", "Brightline", "Copperwave", "Driftwood DSP", "Echoform",
                               "FaderLab",   "Granite",    "Hollow Oak", "Ironbark",      "Juniper Sound"};
// product_name draws an index below 16, the length of this table.
const char* const words[] = {"Comp", "Verb", "Delay", "Synth", "EQ",   "Limiter", "Chorus", "Phaser",
                             "Amp",  "Tape", "Drum",  "Keys",  "Bass", "Gate",    "Pitch",  "Saturator"};
// dll draws an index below 10 here and appends the running number, which gives names such as
// zlib1_17.dll.
const char* const support_names[] = {"msvcp140",    "vcruntime140_1", "zlib1",    "libcurl",
                                     "Qt5Core",     "iLok Helper",    "juce_dsp", "boost_system",
                                     "libcrypto-3", "sqlite3"};

class Builder {
public:
    Builder(fs::path root, Random random) : root_(std::move(root)), random_(random) {}

    Counts counts;

    // Adds one entry however many missing parents are created, so callers that want each level
    // counted create the levels one by one.
    void folder(const fs::path& path)
    {
        fs::create_directories(path);
        ++counts.entries;
    }
    // Creates the file, or empties an existing one. Size 0 leaves it empty, without a header;
    // otherwise signature_at plus the signature's length must stay below size, or the write would
    // lengthen the file.
    void file(const fs::path& path, std::uint64_t size = 0, std::uint64_t signature_at = 0,
              const char* signature = nullptr)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        if (size > 0) {
            // Setting the length first leaves a hole that reads as zeros, so a 40 MB plug-in takes
            // hardly any disk space on file systems with sparse files. Only the two header bytes
            // and the signature are really written.
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::pwrite(fd, "MZ", 2, 0) != 2) {
                std::perror(path.c_str());
                std::exit(1);
            }
            if (signature != nullptr) {
                const std::string text(signature);
                if (::pwrite(fd, text.data(), text.size(), static_cast<off_t>(signature_at)) < 0) {
                    std::perror(path.c_str());
                    std::exit(1);
                }
            }
        }
        ::close(fd);
        ++counts.entries;
    }
    void link(const fs::path& target, const fs::path& path)
    {
        // A link that cannot be made is passed over, yet still counted, so one failure does not
        // end the run.
        std::error_code ignored;
        fs::create_symlink(target, path, ignored);
        ++counts.entries;
    }

    // The number keeps names apart when the same two words are drawn again, for example "Tape EQ
    // 12" and "Tape EQ 40".
    std::string product_name(std::uint64_t n)
    {
        return std::string(words[random_.below(16)]) + " " + words[random_.below(16)] + " " +
               std::to_string(n);
    }

    // A VST3 bundle with its inner library, resources, snapshots and presets.
    void vst3_bundle(const fs::path& vendor, const std::string& name)
    {
        const fs::path bundle = vendor / (name + ".vst3");
        folder(bundle);
        folder(bundle / "Contents");
        folder(bundle / "Contents" / "x86_64-win");
        file(bundle / "Contents" / "x86_64-win" / (name + ".vst3"));
        folder(bundle / "Contents" / "Resources");
        file(bundle / "Contents" / "Resources" / "moduleinfo.json");
        folder(bundle / "Contents" / "Resources" / "Snapshots");
        for (int i = 0; i < 2; ++i) {
            file(bundle / "Contents" / "Resources" / "Snapshots" /
                 ("snapshot_" + std::to_string(i) + ".png"));
        }
        file(bundle / "desktop.ini");
        file(bundle / "PlugIn.ico");
        // Both the bundle folder and the library inside it end in .vst3, so each bundle adds two
        // names. In all it adds eleven entries: five folders and six files.
        counts.vst3 += 2;
    }

    // A macOS-style .vst bundle.
    void vst_bundle(const fs::path& vendor, const std::string& name)
    {
        const fs::path bundle = vendor / (name + ".vst");
        folder(bundle);
        folder(bundle / "Contents");
        folder(bundle / "Contents" / "MacOS");
        file(bundle / "Contents" / "MacOS" / name);
        file(bundle / "Contents" / "Info.plist");
        file(bundle / "Contents" / "PkgInfo");
        ++counts.vst;
    }

    void presets(const fs::path& vendor, const std::string& name, int count)
    {
        const fs::path presets = vendor / "Presets" / name;
        fs::create_directories(presets);
        // One entry is added for the product's folder; the Presets folder above it is not counted.
        // A count of 0 leaves the folder empty.
        counts.entries += 1;
        for (int i = 0; i < count; ++i) {
            // The extensions take turns: presets 0, 1, 2 and 3 end in .fxp, .vstpreset, .fxb and
            // .fxp.
            const char* extension = i % 3 == 0 ? ".fxp" : (i % 3 == 1 ? ".vstpreset" : ".fxb");
            file(presets / ("Preset " + std::to_string(i) + extension));
        }
    }

    void dll(const fs::path& folder_path, std::uint64_t n)
    {
        // One draw from 0 to 99 sets the mix: 40% plug-ins, 10% large ones with a late signature,
        // 25% support libraries, 15% small and 10% medium DLLs.
        const std::uint64_t kind = random_.below(100);
        const char* signatures[] = {"VSTPluginMain", "GetPluginFactory", "moduleInit", "AEffect"};
        if (kind < 40) {
            // A plug-in: 1 to 40 MB, a signature within the first 100,000 bytes.
            const std::uint64_t size = 1'000'000 + random_.below(39'000'000);
            // The signature starts between 1,000 and 90,999, and the longest has 16 characters, so
            // it ends well before byte 100,000 and far inside the smallest size.
            file(folder_path / (product_name(n) + ".dll"), size, 1'000 + random_.below(90'000),
                 signatures[random_.below(4)]);
            ++counts.dll_plugins;
        } else if (kind < 50) {
            // A large plug-in whose exports lie beyond the first 100,000 bytes.
            const std::uint64_t size = 2'000'000 + random_.below(8'000'000);
            // Half of at least 2,000,000 is at least 1,000,000, so the signature always lies past
            // the first 100,000 bytes. A 3,000,000-byte file has it at 1,500,000.
            file(folder_path / (product_name(n) + " x64.dll"), size, size / 2, "VSTPluginMain");
            ++counts.dll_large_unsigned;
        } else if (kind < 75) {
            const std::uint64_t size = 100'000 + random_.below(3'000'000);
            file(folder_path /
                     (std::string(support_names[random_.below(10)]) + "_" + std::to_string(n) + ".dll"),
                 size);
            ++counts.dll_support;
        } else if (kind < 90) {
            // Sizes run from 2,000 to 46,999 bytes here and from 60,000 to 459,999 in the next
            // branch, so the two kinds never overlap.
            file(folder_path / ("helper" + std::to_string(n) + ".dll"), 2'000 + random_.below(45'000));
            ++counts.dll_small;
        } else {
            file(folder_path / ("Resources" + std::to_string(n) + ".dll"), 60'000 + random_.below(400'000));
            ++counts.dll_medium_unsigned;
        }
    }

    void build(std::uint64_t target_entries, std::uint64_t dll_candidates)
    {
        folder(root_);
        std::uint64_t product = 0;
        std::uint64_t dlls_made = 0;
        // Runs until both targets are met. Entries are checked between steps and can overshoot,
        // while the DLL number is exact. When only DLLs are still due, a turn makes just the
        // vendor folder, its fixed files and up to three DLLs.
        while (counts.entries < target_entries || dlls_made < dll_candidates) {
            const fs::path vendor_root =
                root_ / (product % 3 == 0 ? "VST3" : (product % 3 == 1 ? "VSTPlugins" : "Common"));
            // The remainders by 3 and 10 together repeat only after 30 products, when the series
            // number goes up, so no two products share this path. Product 31 goes to
            // VSTPlugins/Brightline/Series 1.
            const fs::path vendor =
                vendor_root / vendors[product % 10] / ("Series " + std::to_string(product / 30));
            if (!fs::exists(vendor)) {
                fs::create_directories(vendor);
                counts.entries += 2;
                file(vendor / "Readme.txt");
                file(vendor / "Manual.pdf");
                folder(vendor / ".cache");
                file(vendor / ".cache" / "index.db");
                file(vendor / ".DS_Store");
            }
            const std::string name = product_name(product);
            if (counts.entries < target_entries) {
                if (product % 5 == 4) {
                    vst_bundle(vendor, name);
                } else {
                    vst3_bundle(vendor, name);
                }
                presets(vendor, name, static_cast<int>(random_.below(12)));
                // The suffix test must match the one that chose the bundle type, or the link would
                // point at nothing. Product 14 is the first linked .vst: 14 % 7 is 0 and 14 % 5 is
                // 4.
                if (product % 7 == 0) {
                    link(vendor / (name + (product % 5 == 4 ? ".vst" : ".vst3")),
                         vendor / ("Latest " + name + ".lnk"));
                    // A link back to the folder that holds it, which gives a scan that follows
                    // links a loop to deal with.
                    link(vendor, vendor / "current");
                }
            }
            // At most three DLLs per product, so ten candidates are spread over four folders as 3,
            // 3, 3 and 1.
            for (int i = 0; i < 3 && dlls_made < dll_candidates; ++i) {
                dll(vendor, dlls_made++);
            }
            ++product;
        }
    }

private:
    fs::path root_;
    Random random_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROOT ENTRIES DLL_CANDIDATES [SEED]\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // Starting from a path that does not exist keeps older files out of the tree and out of the
    // counts.
    if (fs::exists(root)) {
        std::fprintf(stderr, "%s exists already\n", argv[1]);
        return 1;
    }
    // Text that is not a number reads as 0. With both targets 0 only the root folder is made.
    const std::uint64_t entries = std::strtoull(argv[2], nullptr, 10);
    const std::uint64_t dlls = std::strtoull(argv[3], nullptr, 10);
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;

    Builder builder(root, Random(seed));
    builder.build(entries, dlls);
    const Counts& c = builder.counts;
    std::printf("entries %llu\ndll %llu (plugins %llu, large without signature in window %llu, support %llu, "
                "small %llu, medium without signature %llu)\nvst3 names %llu\nvst bundles %llu\n",
                static_cast<unsigned long long>(c.entries), static_cast<unsigned long long>(c.dlls()),
                static_cast<unsigned long long>(c.dll_plugins),
                static_cast<unsigned long long>(c.dll_large_unsigned),
                static_cast<unsigned long long>(c.dll_support), static_cast<unsigned long long>(c.dll_small),
                static_cast<unsigned long long>(c.dll_medium_unsigned),
                static_cast<unsigned long long>(c.vst3), static_cast<unsigned long long>(c.vst));
    return 0;
}
