#pragma once
// Replacing a file so that readers see either the old bytes or the new ones.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pellugo {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How hard a write insists on reaching the disk before it returns.
enum class Durability {
    Flushed,  // flushed before the rename: the user's own file
    Relaxed,  // left to the system: a copy whose loss costs nothing
};

// What a symbolic link at the file's own name stands for.
enum class Links {
    Follow,   // the file it points to, which is replaced: the launch file
    Replace,  // nothing: the link itself gives way to the new file, as for
              // the copies beside a list, which must not land elsewhere
};

// Whose file is replaced.
enum class Keeper {
    User,     // the user's: a file without any write permission, or one this
              // user may not write, is refused, as writing in place would be
    Pellugo,  // Pellugo's own, beside a list (its backup, its record): replaced
              // whoever wrote it last, as far as the folder allows, so that
              // a copy another user's run left never blocks a later writer
};

// Makes `folder` and every folder above it that is missing. Run by an
// administrator in a user's folder, each new folder is that user's (the
// owner of the folder it is made in), as the files AtomicFile makes there
// are, so that the user's own programs can write in it later. Throws
// FileWriteError naming the folder that could not be made.
void createFolders(const std::filesystem::path &folder);

// A new version of a file, written to a temporary file beside it and renamed
// over it by commit(). Until then the old file stays as it was; a version
// that is never committed is removed. Something other than a regular file in
// its place (a folder, a device, a pipe) is refused as "not a regular file",
// and a file without any write permission counts as read-only and is
// refused. Temporaries that a run killed before it could remove them are
// removed when the next version of the same file is begun. Every failure
// throws FileWriteError naming the file and the system's reason.
class AtomicFile {
public:
    explicit AtomicFile(const std::filesystem::path &file, Durability durability = Durability::Flushed,
                        Links links = Links::Follow, Keeper keeper = Keeper::User);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Appends to the new version.
    void write(std::string_view bytes);
    // The temporaries a writer that was stopped left beside the file, which
    // beginning this version removed: only those that hold what Pellugo
    // writes (a launch list or its record), never another file of that name.
    [[nodiscard]] const std::vector<std::filesystem::path> &removedTemporaries() const { return m_removed; }
    // Puts the new version in the file's place.
    void commit();

private:
    // The file a link points to, which is the one replaced: a link to the
    // launch file (common in Wine setups) stays a link. Other paths, and
    // every path when links are replaced, as given.
    static std::filesystem::path resolveLink(const std::filesystem::path &file, Links links);
    // Throws FileWriteError naming the requested file and `reason`.
    [[noreturn]] void fail(const std::string &reason);
    // The name of process `pid`'s `n`th temporary for the file `fileName`,
    // hidden beside it: ".exe.xml.tmp-<pid>-<n>".
    static std::string temporaryName(std::string_view fileName, unsigned long pid, unsigned n);
    // The process id in `entry` when it names a temporary of `fileName`;
    // nothing for any other name.
    static std::optional<unsigned long> temporaryOwner(std::string_view entry, std::string_view fileName);
    // Removes the temporaries of the file `fileName` in `folder` whose
    // process is gone and that hold what Pellugo writes (names in the
    // system's bytes; UTF-8 on Windows), into m_removed.
    void removeStaleTemporaries(const std::filesystem::path &folder, const std::string &fileName);
    // True when `file` holds what Pellugo writes: nothing yet, a launch list
    // (the list, its backup) or the record of its backups.
    static bool holdsPellugosBytes(const std::filesystem::path &file);

    std::filesystem::path m_requested;
    std::filesystem::path m_file;
    std::filesystem::path m_temporary;
    Durability m_durability;
#ifdef _WIN32
    void *m_handle = nullptr;        // the temporary file (a HANDLE)
    bool m_replaces = false;         // an old file is there to be replaced
#else
    int m_fd = -1;                   // the temporary file
    std::uintmax_t m_written = 0;    // bytes written to it so far
#endif
    bool m_committed = false;
    std::vector<std::filesystem::path> m_removed;
};

// Replaces `file` with `bytes` through an AtomicFile.
void writeFileAtomically(const std::filesystem::path &file, std::string_view bytes,
                         Durability durability = Durability::Flushed);

} // namespace pellugo
