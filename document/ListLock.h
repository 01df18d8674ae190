#pragma once
// Pellugo's writers of one launch list take turns. A writer holds the list's
// lock from before it reads the list (or, in the editor, from its check for
// changes) until its new version is renamed into place, so that no two of
// them read the same version and each write over the other's entries.
//
// The lock is the system's own lock on a small hidden file beside the list,
// ".exe.xml.lock", which the holder removes when it lets go: the system
// releases it when the process ends, however it ends, so a writer that is
// killed never leaves a lock a user has to remove by hand. Programs other
// than Pellugo take no such lock; the change check still catches them.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>

namespace pellugo {

// The lock could not be taken: held by another writer for longer than the
// writer was willing to wait, or the lock file could not be made. The
// message names the list and the reason.
class ListLockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ListLock {
public:
    // Takes the lock of `list` (of the file a link at its name points to).
    // When another writer holds it, calls `waiting` once and waits for it,
    // for at most `patience`; throws ListLockError then, or at once when the
    // lock file cannot be made.
    ListLock(const std::filesystem::path &list, std::chrono::milliseconds patience,
             const std::function<void()> &waiting = {});
    ~ListLock();
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;

    // The lock of `list` when no other writer holds it, taken at once;
    // null when one does. Throws ListLockError when the lock file cannot be
    // made.
    [[nodiscard]] static std::unique_ptr<ListLock> tryTake(const std::filesystem::path &list);

    // Waits for the lock as the constructor does, but gives up as soon as
    // `stop` is asked for: null then. For a caller that waits on a thread of
    // its own and lets the user cancel.
    [[nodiscard]] static std::unique_ptr<ListLock> take(const std::filesystem::path &list,
                                                        std::chrono::milliseconds patience, std::stop_token stop);

    // The lock file of `list`: ".NAME.lock" beside the file it stands for.
    [[nodiscard]] static std::filesystem::path lockPath(const std::filesystem::path &list);

private:
    struct Untaken {};
    ListLock(const std::filesystem::path &list, Untaken);
    // Waits for at most `patience` (calling `waiting` once when another
    // writer holds the lock); false when `stop` was asked for first.
    bool wait(std::chrono::milliseconds patience, const std::function<void()> &waiting, const std::stop_token &stop);
    // Tries once; true when the lock is now held. Throws ListLockError when
    // the lock file cannot be made for another reason than another holder.
    bool tryLock();
    [[noreturn]] void fail(const std::string &reason) const;

    std::filesystem::path m_list;
    std::filesystem::path m_path;
#ifdef _WIN32
    void *m_handle = nullptr;  // the lock file, opened for this process alone (a HANDLE)
#else
    int m_fd = -1;             // the lock file, with the system's lock on it
#endif
};

} // namespace pellugo
