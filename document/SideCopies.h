#pragma once
// The copies Pellugo keeps beside a launch file: the backup of the file as it
// was loaded with its dated history, the kept copy of a file that could not be
// loaded, and the kept copy of a file another program changed. This is the
// only code that names them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "document/FileStamp.h"

namespace pellugo {

// The backup's name: the file's extension replaced by ".bak". The extension
// starts at the last "." after the last "\", "/" or ":"; without one, ".bak"
// is appended.
[[nodiscard]] std::filesystem::path backupPath(const std::filesystem::path &file);

// How many dated backups are kept beside a list.
inline constexpr std::size_t KeptBackups = 10;

// The dated name of a backup of `list` written at `time` (local time, to the
// minute): "exe.2026-12-15-0604.bak"; when that minute has names already,
// one numbered after the highest of them ("-2", "-3"...), so that a newer
// backup never takes a freed older name.
[[nodiscard]] std::filesystem::path datedBackupPath(const std::filesystem::path &list,
                                                    std::filesystem::file_time_type time);

// The dated backups Pellugo wrote of `list` that are still as it wrote
// them, oldest first.
[[nodiscard]] std::vector<std::filesystem::path> datedBackups(const std::filesystem::path &list);

// Writes the backup of `file` from a copy of its bytes, as writeBackup of
// those bytes does.
void writeBackup(const std::filesystem::path &file);

// Writes the backup of `list` from `bytes`, what it held when it was read;
// `hash`, when given, is their ContentHash. The backup takes the place of
// the old one; an old backup whose content differs is first kept under a
// dated name beside it, the time it was written in the name
// ("exe.2026-12-15-0604.bak"), and of the dated backups Pellugo recorded
// writing (in ".exe.bak.history" beside them) the newest ten stay. A dated
// backup the record lost is taken into it by its name and its content (a
// launch list). A file Pellugo did not write, a folder or a link is never
// removed, even under such a name. A backup that holds these bytes already is not written
// again: Pellugo records the size, the hash and the time of the backup it
// wrote, and while the backup is still that file the record tells, without
// reading it; otherwise a backup of the same size is read to compare. A
// backup never waits for the disk: the file it copies is still there.
// Failures throw FileWriteError naming the file; then nothing changed.
void writeBackup(const std::filesystem::path &list, std::string_view bytes,
                 std::optional<std::uint64_t> hash = std::nullopt);

// Keeps a byte-for-byte copy of `file`, which could not be loaded, beside it
// as "<file>.unreadable" (then "-2", "-3"...), so that the user's entries
// survive a later save. An earlier copy with the same content is reused, one
// with other content is never replaced; a symbolic link at a copy's name is
// replaced, never followed. Returns the copy's path; throws
// FileWriteError or LoadError naming the file that failed.
std::filesystem::path keepUnreadableCopy(const std::filesystem::path &file);

// keepUnreadableCopy of `bytes`, what `file` held when it was read.
std::filesystem::path keepUnreadableCopy(const std::filesystem::path &file, std::string_view bytes);

// Keeps a byte-for-byte copy of `file`, which another program changed while
// Pellugo had it open, as "<file>.changed" (then "-2", "-3"...), before it is
// written over; the same rules as keepUnreadableCopy.
std::filesystem::path keepChangedCopy(const std::filesystem::path &file);

// The kinds of copy Pellugo keeps beside a list.
enum class SideCopyKind {
    Backup,       // "exe.bak": the list as it was last read
    DatedBackup,  // "exe.2026-12-15-0604.bak": an earlier backup, from its record
    Unreadable,   // "exe.xml.unreadable[-N]": a version that could not be loaded
    Changed,      // "exe.xml.changed[-N]": a version another program wrote
};

struct SideCopy {
    SideCopyKind kind = SideCopyKind::Backup;
    std::filesystem::path path;
    std::chrono::system_clock::time_point written;  // when the file was last written
};

// Every copy of `list` Pellugo keeps that is there now, newest first by the
// time each was last written (in equal times: the backup, the dated backups
// from the newest, then the kept copies from the highest number). Only
// regular files count: a folder or a link at such a name is none of them,
// and of the dated backups only those Pellugo recorded writing, still as it
// wrote them.
[[nodiscard]] std::vector<SideCopy> sideCopiesOf(const std::filesystem::path &list);

} // namespace pellugo
