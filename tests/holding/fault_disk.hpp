#pragma once

#include "holding/holding_disk.hpp"

#include <memory>
#include <string>
#include <utility>

namespace vireloup::testing {

// Thrown where the program is to stop dead: nothing after it runs, as after a
// crash or a kill; what is on the disk stays as it is.
struct Stopped {};

// The system's disk, with faults a test asks for.
class FaultDisk : public HoldingDisk {
public:
    FaultDisk() : real_(system_holding_disk()) {}

    bool force_copy = false;          // as if every move crossed file systems
    bool stop_in_copy = false;        // copies about half, then stops
    bool stop_in_remove = false;      // removes part of the source, then stops
    int copy_error = 0;               // copies about half, then fails with this errno value
    bool refuse_first_rename = false; // as two mounts of one file system do (EXDEV)
    // A destination with this many bytes free (-1: as much as the disk has):
    // a copy of an entry larger than what is left copies half and fails with ENOSPC.
    std::int64_t space_left = -1;
    // Removes the first entry inside a folder, then fails with this errno value.
    int remove_error = 0;
    // Stops right after the effect of the call that changes the disk
    // (renames, copies, removals, journal writes...) with this number,
    // counting from 1; 0: never.
    int stop_at_change = 0;
    int changes = 0; // how many such calls were made

    [[nodiscard]] bool exists(const std::string& path) const override { return real_->exists(path); }
    std::expected<std::optional<EntryIdentity>, std::string> identity(const std::string& path) override
    {
        return real_->identity(path);
    }
    std::expected<bool, std::string> same_file_system(const std::string& path,
                                                      const std::string& folder) override
    {
        if (force_copy) {
            return false;
        }
        return real_->same_file_system(path, folder);
    }
    std::expected<void, std::string> check_removable(const std::string& path, bool whole_tree) override
    {
        return real_->check_removable(path, whole_tree);
    }
    std::expected<void, std::string> check_keepable(const std::string& path,
                                                    const std::string& folder) override
    {
        return real_->check_keepable(path, folder);
    }
    std::expected<void, std::string> check_beneath(const std::string& folder,
                                                   const std::string& path) override
    {
        return real_->check_beneath(folder, path);
    }
    std::expected<void, std::string> make_folders(const std::string& path) override
    {
        return changed(real_->make_folders(path));
    }
    std::expected<void, std::string> rename(const std::string& from, const std::string& to) override
    {
        if (std::exchange(refuse_first_rename, false)) {
            return std::unexpected(from + ": Invalid cross-device link");
        }
        return changed(real_->rename(from, to));
    }
    std::expected<CopiedTree, std::string> copy_tree(const std::string& from, const std::string& to) override;
    std::expected<TreeDigest, std::string> digest(const std::string& path) override
    {
        return real_->digest(path);
    }
    std::expected<std::string, std::string> stamp(const std::string& path) override
    {
        return real_->stamp(path);
    }
    std::expected<std::uint64_t, std::string> size_of(const std::string& path) override
    {
        return real_->size_of(path);
    }
    std::expected<void, std::string> flush_tree(const std::string& path) override
    {
        return real_->flush_tree(path);
    }
    std::expected<void, std::string> flush_folder(const std::string& folder) override
    {
        return real_->flush_folder(folder);
    }
    std::expected<void, std::string> remove_tree(const std::string& path) override;
    std::expected<void, std::string> fill_missing(const std::string& from, const std::string& to) override
    {
        return changed(real_->fill_missing(from, to));
    }
    void prune_empty_folders(const std::string& folder, const std::string& top) override
    {
        real_->prune_empty_folders(folder, top);
        (void)changed(std::expected<void, std::string>{});
    }
    std::expected<std::optional<std::string>, std::string> read_journal(const std::string& path,
                                                                        std::uint64_t limit) override
    {
        return real_->read_journal(path, limit);
    }
    std::expected<void, std::string> write_journal(const std::string& path, const std::string& text) override
    {
        return changed(real_->write_journal(path, text));
    }
    std::expected<void, std::string> append_journal(const std::string& path, const std::string& text) override
    {
        return changed(real_->append_journal(path, text));
    }
    std::expected<void, std::string> remove_journal(const std::string& path) override
    {
        return changed(real_->remove_journal(path));
    }
    void remove_journal_leftovers(const std::string& folder) override
    {
        real_->remove_journal_leftovers(folder);
    }
    std::expected<std::shared_ptr<void>, std::string> lock_folder(const std::string& folder) override
    {
        return real_->lock_folder(folder);
    }
    std::expected<std::shared_ptr<void>, std::string> lock_entry(const std::string& path) override
    {
        return real_->lock_entry(path);
    }

protected:
    // Counts a change made, and stops after it when asked.
    template <typename Result> Result changed(Result result)
    {
        if (++changes == stop_at_change) {
            throw Stopped{};
        }
        return result;
    }

    std::unique_ptr<HoldingDisk> real_;
};

} // namespace vireloup::testing
