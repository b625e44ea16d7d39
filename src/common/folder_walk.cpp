/*
 * Walks a folder tree depth first with its own stack of frames instead of recursion, so depth does
 * not use up the call stack. Listing a folder reports its entries and, if some sub-folders are to
 * be entered, pushes a frame with their names; the main loop takes the next name from the top
 * frame, opens it through that frame's folder and lists it in turn. The number of frames with an
 * open folder is kept within a limit by closing the oldest, which are opened again by path when
 * they return to the top.
 */
#include "common/folder_walk.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace vireloup {

std::string WalkEntry::relative_path(char separator) const
{
    std::string path;
    path.reserve(folder_path_.size() + 1 + name_.size());
    for (const char c : folder_path_) {
        // Only the folder's path is converted; the name is added as it stands. "a/b" and "c.wav"
        // with '\' give "a\b\c.wav".
        path += c == '/' ? separator : c;
    }
    if (!path.empty()) {
        path += separator;
    }
    path += name_;
    return path;
}

namespace {

// A listed folder whose sub-folders are still to be walked.
struct Frame {
    std::unique_ptr<OpenFolder> folder; // empty while closed to save descriptors
    std::string path;                   // relative to the walked folder
    std::size_t depth = 0;              // the depth of its entries
    std::vector<std::string> pending;   // sub-folders to walk, the next one last
};

std::string joined(std::string_view folder_path, std::string_view name)
{
    std::string path;
    path.reserve(folder_path.size() + 1 + name.size());
    path += folder_path;
    // No leading '/' for entries of the walked folder: reopen splits these paths at '/' and would
    // meet an empty first component.
    if (!path.empty()) {
        path += '/';
    }
    path += name;
    return path;
}

class Walker {
public:
    // Keeps references to its arguments, which must outlive run(). A limit of 0 becomes 1, since
    // otherwise the folder just opened would be closed at once by close_oldest_past_limit.
    Walker(const std::string& root, const WalkVisitor& visit, const UnlistedVisitor& unlisted,
           const std::stop_token& stop, FolderAccess access, std::size_t open_limit)
        : root_(root), visit_(visit), unlisted_(unlisted), stop_(stop), access_(access),
          open_limit_(std::max<std::size_t>(open_limit, 1))
    {
    }

    bool run()
    {
        std::unique_ptr<OpenFolder> root = open_folder_path(root_, access_);
        if (!root || !list(std::move(root), {}, 0)) {
            return false;
        }
        // A frame on the stack has at least one pending name here: list pushes none without, and
        // the loop pops a frame once its last name is taken. That makes pending.back() valid.
        while (!frames_.empty() && !ended()) {
            Frame& top = frames_.back();
            std::string name = std::move(top.pending.back());
            top.pending.pop_back();
            // When this fails, the names still pending are reported here, while the one already
            // taken is reported below through the null child.
            if (!top.folder && !reopen(frames_.size() - 1)) {
                // Out of reach now: passed over.
                for (const std::string& pending : top.pending) {
                    passed_over(joined(top.path, pending));
                }
                top.pending.clear();
            }
            // Not following the name: a sub-folder replaced by a link since
            // its parent was listed is not entered.
            std::unique_ptr<OpenFolder> child = top.folder ? top.folder->open_folder(name, false) : nullptr;
            // Path and depth are worked out now because `top` does not last: pop destroys the
            // frame, and the push inside list may move the whole stack.
            std::string child_path = joined(top.path, name);
            const std::size_t child_depth = top.depth + 1;
            // Popped before the child is listed, so a long chain of folders with one sub-folder
            // each does not pile up frames or open folders.
            if (top.pending.empty()) {
                pop();
            }
            if (!child) {
                passed_over(child_path);
            } else if (!list(std::move(child), child_path, child_depth)) {
                passed_over(child_path);
            }
        }
        return true;
    }

private:
    [[nodiscard]] bool ended() const { return stopped_ || stop_.stop_requested(); }

    void passed_over(const std::string& path) const
    {
        if (unlisted_ && !ended()) {
            unlisted_(path);
        }
    }

    // Reports the folder's entries and keeps it open while its sub-folders
    // wait. False when it cannot be listed.
    bool list(std::unique_ptr<OpenFolder> folder, std::string path, std::size_t depth)
    {
        std::vector<std::string> sub_folders;
        // Sub-folders are only noted during the listing and opened after it, so listings do not
        // nest. If the listing fails, the names noted are dropped and the caller deals with the
        // folder as a whole.
        const bool listed = folder->list([&](std::string_view name, EntryType type) {
            if (stop_.stop_requested()) {
                stopped_ = true;
                return false;
            }
            const WalkStep step = visit_(WalkEntry(*folder, path, depth, name, type));
            if (step == WalkStep::stop) {
                stopped_ = true;
                return false;
            }
            if (type == EntryType::folder && step == WalkStep::go_on) {
                sub_folders.emplace_back(name);
            }
            return true;
        });
        if (listed && !sub_folders.empty() && !ended()) {
            // Reversed, so that the first sub-folder listed is walked first.
            std::ranges::reverse(sub_folders);
            frames_.push_back({std::move(folder), std::move(path), depth, std::move(sub_folders)});
            ++open_count_;
            close_oldest_past_limit();
        }
        return listed;
    }

    void pop()
    {
        if (frames_.back().folder) {
            --open_count_;
        }
        frames_.pop_back();
    }

    void close_oldest_past_limit()
    {
        // Frames at the bottom are needed last, so they are closed first. The top one survives, as
        // the limit is at least 1.
        for (Frame& frame : frames_) {
            if (open_count_ <= open_limit_) {
                return;
            }
            if (frame.folder) {
                frame.folder.reset();
                --open_count_;
            }
        }
    }

    // Opens a closed folder again, one component at a time from the nearest
    // folder still open (or from the walked folder), links not followed.
    bool reopen(std::size_t index)
    {
        Frame& frame = frames_[index];
        std::size_t base = index;
        while (base > 0 && !frames_[base - 1].folder) {
            --base;
        }
        std::unique_ptr<OpenFolder> at;
        std::string_view rest = frame.path;
        const OpenFolder* from = nullptr;
        if (base > 0) {
            const std::string& base_path = frames_[base - 1].path;
            from = frames_[base - 1].folder.get();
            rest.remove_prefix(std::min(rest.size(), base_path.size() + (base_path.empty() ? 0 : 1)));
        } else {
            // For the frame of the walked folder itself the path is empty, so the loop below does
            // nothing and this is the folder wanted.
            at = open_folder_path(root_, access_);
            from = at.get();
        }
        while (from != nullptr && !rest.empty()) {
            const std::size_t end = std::min(rest.find('/'), rest.size());
            // The new folder is opened before the assignment releases the old one, so `from` stays
            // valid during the call. For "a/b" this opens "a", then "b" through it; a component
            // that is gone or has become a link leaves `at` null and ends the loop.
            at = from->open_folder(rest.substr(0, end), false);
            from = at.get();
            rest.remove_prefix(std::min(rest.size(), end + 1));
        }
        if (!at) {
            return false;
        }
        frame.folder = std::move(at);
        ++open_count_;
        close_oldest_past_limit();
        return true;
    }

    const std::string& root_;
    const WalkVisitor& visit_;
    const UnlistedVisitor& unlisted_;
    const std::stop_token& stop_;
    FolderAccess access_;
    std::size_t open_limit_;
    // Not a full list of ancestors, as a frame leaves once its last sub-folder is taken.
    std::vector<Frame> frames_;
    // The number of frames whose folder is set; each place that sets, resets or pops one must keep
    // it in step.
    std::size_t open_count_ = 0;
    bool stopped_ = false;
};

} // namespace

bool walk_folder(const std::string& folder, const WalkVisitor& visit, const std::stop_token& stop,
                 FolderAccess access, std::size_t open_folder_limit)
{
    // The empty visitor made from {} lives until the end of this statement, so the reference
    // Walker keeps to it holds throughout run().
    return Walker(folder, visit, {}, stop, access, open_folder_limit).run();
}

bool walk_folder(const std::string& folder, const WalkVisitor& visit, const UnlistedVisitor& unlisted,
                 const std::stop_token& stop, FolderAccess access, std::size_t open_folder_limit)
{
    return Walker(folder, visit, unlisted, stop, access, open_folder_limit).run();
}

} // namespace vireloup
