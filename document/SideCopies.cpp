#include "document/SideCopies.h"


#include <algorithm>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "document/AtomicFile.h"
#include "document/Load.h"
#include "document/FileNames.h"
#include "document/TimeText.h"
#include "document/Utf8.h"
#include "document/internal/FileReader.h"

namespace pellugo {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t CopyPiece = 256 * 1024;

// Writes a byte-for-byte copy of `source` through `target`.
void copyInto(const fs::path &source, AtomicFile &target)
{
    FileReader::readPieces(source, [&](std::string_view piece) { target.write(piece); });
}

bool sameContent(const fs::path &a, const fs::path &b)
{
    std::error_code errorA, errorB;
    if (fs::file_size(a, errorA) != fs::file_size(b, errorB) || errorA || errorB)
        return false;
    FileReader left(a), right(b);
    std::vector<char> one(CopyPiece), other(CopyPiece);
    for (;;) {
        const std::size_t length = left.read(one.data(), one.size());
        if (right.read(other.data(), other.size()) != length
            || !std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(length), other.begin()))
            return false;
        if (length < one.size())
            return true;
    }
}

bool sameContent(const fs::path &file, std::string_view bytes)
{
    std::error_code error;
    if (fs::file_size(file, error) != bytes.size() || error)
        return false;
    std::string held;
    FileReader::readPieces(file, [&](std::string_view piece) { held.append(piece); });
    return held == bytes;
}

} // namespace

fs::path backupPath(const fs::path &file)
{
    // Worked on as UTF-8 so that no character is lost to a narrow code page.
    const std::u8string name = file.u8string();
    const std::size_t separator = name.find_last_of(u8"\\/:");
    const std::size_t dot = name.find_last_of(u8'.');
    const bool hasExtension = dot != std::u8string::npos && (separator == std::u8string::npos || dot > separator);
    return fs::path((hasExtension ? name.substr(0, dot) : name) + u8".bak");
}

namespace {

// The part of a backup's name before ".bak": "exe" for exe.xml.
std::u8string backupStem(const fs::path &list)
{
    const std::u8string name = backupPath(list).filename().u8string();
    return name.substr(0, name.size() - 4);
}

// For a dated backup's file name: its time text and its number (1 without
// one); nothing for any other name.
std::optional<std::pair<std::string, int>> datedParts(const std::u8string &stem, const std::u8string &name)
{
    if (!name.starts_with(stem + u8".") || !name.ends_with(u8".bak"))
        return std::nullopt;
    const std::u8string middle = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
    // YYYY-MM-DD-HHMM, then maybe -N
    constexpr std::size_t TimeLength = 15;
    if (middle.size() < TimeLength)
        return std::nullopt;
    for (std::size_t i = 0; i < TimeLength; ++i) {
        const bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? middle[i] != u8'-' : (middle[i] < u8'0' || middle[i] > u8'9'))
            return std::nullopt;
    }
    int number = 1;
    if (middle.size() > TimeLength) {
        if (middle[TimeLength] != u8'-' || middle.size() == TimeLength + 1 || middle.size() > TimeLength + 4)
            return std::nullopt;
        number = 0;
        for (std::size_t i = TimeLength + 1; i < middle.size(); ++i) {
            if (middle[i] < u8'0' || middle[i] > u8'9')
                return std::nullopt;
            number = number * 10 + (middle[i] - u8'0');
        }
        if (number < 2)
            return std::nullopt;
    }
    return std::pair{std::string(middle.begin(), middle.begin() + TimeLength), number};
}

std::chrono::system_clock::time_point systemTime(fs::file_time_type time)
{
    // The file clock's epoch is the library's own: go through "now" of both.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        time - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
}

std::string minuteText(fs::file_time_type time)
{
    return timeText(std::chrono::system_clock::to_time_t(systemTime(time)), "%Y-%m-%d-%H%M");
}

bool isPlainFile(const fs::path &file)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(file, error));
}

// One dated backup Pellugo wrote, as its record of them holds it.
struct HistoryEntry {
    std::u8string name;
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
};

// The backup Pellugo wrote last: its size, its hash and the time it was
// written, so that a backup still as it wrote it need not be read again.
struct BackupRecord {
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
    fs::file_time_type::rep written = 0;
};

struct History {
    std::vector<HistoryEntry> dated;  // oldest first
    std::optional<BackupRecord> backup;
};

// The record line of the backup itself starts with a name no dated backup
// can have (one with a folder in it), so that a reader that knows only the
// dated backups skips it.
constexpr std::string_view BackupRecordName = "/backup";

// Where Pellugo records the backups it wrote beside `list`, the dated ones
// oldest first: ".exe.bak.history". Only what it records is ever removed.
fs::path historyRecordPath(const fs::path &list)
{
    return backupPath(list).parent_path() / fs::path(u8"." + backupStem(list) + u8".bak.history");
}

History readHistory(const fs::path &list)
{
    History history;
    std::string text;
    try {
        FileReader::readPieces(historyRecordPath(list), [&](std::string_view piece) { text.append(piece); });
    } catch (const LoadError &) {
        return history;
    }
    // NAME TAB SIZE TAB HASH, one a line, and the backup's own line with
    // TAB WRITTEN after them; anything else is skipped.
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos)
            continue;
        HistoryEntry entry;
        const std::string_view name = line.substr(0, first);
        entry.name.assign(name.begin(), name.end());
        if (name == BackupRecordName) {
            const std::size_t third = line.find('\t', second + 1);
            if (third == std::string_view::npos)
                continue;
            try {
                BackupRecord record;
                record.size = std::stoull(std::string(line.substr(first + 1, second - first - 1)));
                record.hash = std::stoull(std::string(line.substr(second + 1, third - second - 1)), nullptr, 16);
                record.written = std::stoll(std::string(line.substr(third + 1)));
                history.backup = record;
            } catch (const std::exception &) {
            }
            continue;
        }
        try {
            entry.size = std::stoull(std::string(line.substr(first + 1, second - first - 1)));
            entry.hash = std::stoull(std::string(line.substr(second + 1)), nullptr, 16);
        } catch (const std::exception &) {
            continue;
        }
        // A name with a folder in it is none of Pellugo's.
        if (!entry.name.empty() && entry.name.find(u8'/') == std::u8string::npos
            && entry.name.find(u8'\\') == std::u8string::npos)
            history.dated.push_back(std::move(entry));
    }
    return history;
}

void writeHistory(const fs::path &list, const History &history)
{
    std::string text;
    char hash[17];
    for (const HistoryEntry &entry : history.dated) {
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(entry.hash));
        text.append(entry.name.begin(), entry.name.end());
        text += "\t" + std::to_string(entry.size) + "\t" + hash + "\n";
    }
    if (history.backup) {
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(history.backup->hash));
        text += std::string(BackupRecordName) + "\t" + std::to_string(history.backup->size) + "\t" + hash + "\t"
              + std::to_string(history.backup->written) + "\n";
    }
    AtomicFile out(historyRecordPath(list), Durability::Relaxed, Links::Replace, Keeper::Pellugo);
    out.write(text);
    out.commit();
}

// True when `entry` still names the very file Pellugo wrote: a regular file
// (never a link or a folder) with the recorded size and content.
bool stillOurs(const fs::path &folder, const HistoryEntry &entry, bool readContent)
{
    const fs::path file = folder / fs::path(entry.name);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (error || !fs::is_regular_file(status) || fs::file_size(file, error) != entry.size || error)
        return false;
    if (!readContent)
        return true;
    try {
        const FileStamp stamp = stampOf(file);
        return stamp.size == entry.size && stamp.hash == entry.hash;
    } catch (const LoadError &) {
        return false;
    }
}

// Where the old backup goes when a new one replaces it, and the record
// with it as the newest dated backup and the oldest beyond KeptBackups
// dropped (`drop`: those to remove once it is in place). Nothing is moved:
// the record is written, and the old backup renamed, only once the new
// backup is ready to take its place.
struct Rotation {
    fs::path dated;
    History history;
    std::vector<HistoryEntry> drop;
};

std::optional<Rotation> planRotation(const fs::path &list, const History &history, const fs::path &backup,
                                     std::uintmax_t size, std::uint64_t hash)
{
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(backup, error);
    if (error)
        return std::nullopt;
    Rotation rotation;
    rotation.dated = datedBackupPath(list, written);
    const fs::path folder = rotation.dated.parent_path();
    std::vector<HistoryEntry> kept;
    for (const HistoryEntry &entry : history.dated) {
        if (entry.name != rotation.dated.filename().u8string() && stillOurs(folder, entry, false))
            kept.push_back(entry);
    }
    // Dated backups the record does not know (the record lost, the folder
    // copied) are taken into it by their names and what they hold, so that
    // they count among the ten and go in their turn; a file of such a name
    // that holds no launch list is someone else's and stays out.
    const std::u8string stem = backupStem(list);
    bool adopted = false;
    std::error_code listing;
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, listing), end;
         !listing && entry != end; entry.increment(listing)) {
        const std::u8string name = entry->path().filename().u8string();
        const fs::path path = folder / entry->path().filename();
        if (!datedParts(stem, name) || !isPlainFile(path) || name == rotation.dated.filename().u8string()
            || std::any_of(kept.begin(), kept.end(), [&](const HistoryEntry &known) { return known.name == name; })
            || !holdsLaunchListRoot(path))
            continue;
        try {
            const FileStamp stamp = stampOf(path);
            kept.push_back({name, stamp.size, stamp.hash});
            adopted = true;
        } catch (const LoadError &) {
        }
    }
    if (adopted) {
        std::stable_sort(kept.begin(), kept.end(), [&](const HistoryEntry &a, const HistoryEntry &b) {
            return datedParts(stem, a.name) < datedParts(stem, b.name);
        });
    }
    kept.push_back({rotation.dated.filename().u8string(), size, hash});
    const std::size_t drop = kept.size() > KeptBackups ? kept.size() - KeptBackups : 0;
    rotation.drop.assign(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(drop));
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(drop));
    rotation.history = history;
    rotation.history.dated = std::move(kept);
    // The backup it recorded is gone from its place.
    rotation.history.backup.reset();
    return rotation;
}

// Moves the old backup to its dated name; throws FileWriteError when it
// cannot, and then nothing moved.
void rotate(const fs::path &backup, const Rotation &rotation)
{
    std::error_code error;
    fs::rename(backup, rotation.dated, error);
    if (error)
        throw FileWriteError("Cannot keep the old backup \"" + pathText(backup) + "\": " + error.message());
}

// Removes the dated backups beyond KeptBackups that still hold what
// Pellugo wrote there.
void prune(const Rotation &rotation)
{
    const fs::path folder = rotation.dated.parent_path();
    std::error_code error;
    for (const HistoryEntry &entry : rotation.drop) {
        if (stillOurs(folder, entry, true))
            fs::remove(folder / fs::path(entry.name), error);
    }
}

// The record of `backup` as it is on disk now, with `hash` as its content.
std::optional<BackupRecord> recordOf(const fs::path &backup, std::uint64_t hash)
{
    std::error_code sizeError, timeError;
    const std::uintmax_t size = fs::file_size(backup, sizeError);
    const fs::file_time_type written = fs::last_write_time(backup, timeError);
    if (sizeError || timeError)
        return std::nullopt;
    return BackupRecord{size, hash, written.time_since_epoch().count()};
}

} // namespace

fs::path datedBackupPath(const fs::path &list, fs::file_time_type time)
{
    const fs::path folder = backupPath(list).parent_path();
    const std::u8string stem = backupStem(list);
    const std::string minute = minuteText(time);
    const std::u8string base = stem + u8"." + std::u8string(minute.begin(), minute.end());
    // After every name of that minute there is, whoever made it: a freed
    // name is never taken again, so a newer backup always sorts after the
    // older ones.
    int highest = 0;
    std::error_code error;
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (const auto parts = datedParts(stem, entry->path().filename().u8string());
            parts && parts->first == minute)
            highest = std::max(highest, parts->second);
    }
    if (highest == 0)
        return folder / fs::path(base + u8".bak");
    const std::string suffix = "-" + std::to_string(highest + 1);
    return folder / fs::path(base + std::u8string(suffix.begin(), suffix.end()) + u8".bak");
}

std::vector<fs::path> datedBackups(const fs::path &list)
{
    const fs::path folder = backupPath(list).parent_path();
    std::vector<fs::path> dated;
    for (const HistoryEntry &entry : readHistory(list).dated) {
        if (stillOurs(folder, entry, false))
            dated.push_back(folder / fs::path(entry.name));
    }
    return dated;
}

void writeBackup(const fs::path &list, std::string_view bytes, std::optional<std::uint64_t> hash)
{
    if (!hash) {
        ContentHash content;
        content.add(bytes);
        hash = content.value();
    }
    const fs::path backup = backupPath(list);
    History history = readHistory(list);
    std::optional<Rotation> rotation;
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(backup, error))) {
        // The record speaks for the backup only while it is still the very
        // file Pellugo wrote: the same size, written at the same time.
        const std::optional<BackupRecord> now = recordOf(backup, 0);
        const bool recorded = now && history.backup && history.backup->size == now->size
                              && history.backup->written == now->written;
        bool same = false;
        if (now && now->size == bytes.size()) {
            try {
                same = recorded ? history.backup->hash == *hash : sameContent(backup, bytes);
            } catch (const LoadError &) {
            }
        }
        if (same) {
            if (!recorded) {
                // Read once to compare; the record spares the next time.
                history.backup = BackupRecord{now->size, *hash, now->written};
                try {
                    writeHistory(list, history);
                } catch (const FileWriteError &) {
                }
            }
            return;
        }
        FileStamp old;
        if (recorded) {
            old.size = history.backup->size;
            old.hash = history.backup->hash;
        } else {
            try {
                old = stampOf(backup);
            } catch (const LoadError &) {
            }
        }
        rotation = planRotation(list, history, backup, old.size, old.hash);
    }
    // The new backup is written in full first, then the record that names
    // the old one, and only then does the old one move: a failure on the
    // way (a full disk, a record that cannot be written) leaves every file
    // as it was.
    AtomicFile out(backup, Durability::Relaxed, Links::Replace, Keeper::Pellugo);
    out.write(bytes);
    if (rotation) {
        writeHistory(list, rotation->history);
        history = rotation->history;
        rotate(backup, *rotation);
    }
    out.commit();
    if (rotation)
        prune(*rotation);
    // The record is begun only once a backup had to be read to compare,
    // so that a list backed up once has no record beside it. One that
    // cannot be written costs a read next time, nothing more: a backup
    // written after the record no longer matches it.
    if (!history.backup && history.dated.empty())
        return;
    history.backup = recordOf(backup, *hash);
    try {
        writeHistory(list, history);
    } catch (const FileWriteError &) {
    }
}

void writeBackup(const fs::path &file)
{
    std::string bytes;
    FileReader::readPieces(file, [&](std::string_view piece) { bytes.append(piece); });
    writeBackup(file, bytes);
}

namespace {

// Keeps `bytes` beside `file`, or, without them, what `file` holds now.
fs::path keepCopy(const fs::path &file, const std::string &kind, std::optional<std::string_view> bytes = {})
{
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        fs::path copy = file;
        copy += attempt == 1 ? "." + kind : "." + kind + "-" + std::to_string(attempt);
        std::error_code error;
        // A link at a copy's name is no copy: it is replaced, never followed.
        const fs::file_status existing = fs::symlink_status(copy, error);
        if (fs::exists(existing) && !fs::is_symlink(existing)) {
            try {
                if (fs::is_regular_file(existing) && (bytes ? sameContent(copy, *bytes) : sameContent(copy, file)))
                    return copy;
            } catch (const LoadError &) {
            }
            continue;
        }
        AtomicFile out(copy, Durability::Flushed, Links::Replace);
        if (bytes)
            out.write(*bytes);
        else
            copyInto(file, out);
        out.commit();
        return copy;
    }
    throw FileWriteError("Too many kept copies beside \"" + pathText(file) + "\"");
}

} // namespace

fs::path keepUnreadableCopy(const fs::path &file)
{
    return keepCopy(file, "unreadable");
}

fs::path keepUnreadableCopy(const fs::path &file, std::string_view bytes)
{
    return keepCopy(file, "unreadable", bytes);
}

fs::path keepChangedCopy(const fs::path &file)
{
    return keepCopy(file, "changed");
}

namespace {

// For a file name beside `list`: the number of the kept copy of `kind` it
// names (1 for "<file>.kind", N for "<file>.kind-N"); 0 for any other name.
int keptCopyNumber(const std::u8string &list, std::u8string_view kind, std::u8string name)
{
    std::u8string base = list + u8"." + std::u8string(kind);
    if (fileNamesIgnoreCase()) {
        // Windows finds "EXE.XML.unreadable" under exe.xml's name too.
        const auto lower = [](std::u8string &text) {
            for (char8_t &c : text)
                c = c >= u8'A' && c <= u8'Z' ? static_cast<char8_t>(c - u8'A' + u8'a') : c;
        };
        lower(base);
        lower(name);
    }
    if (name == base)
        return 1;
    if (!name.starts_with(base + u8"-") || name.size() == base.size() + 1 || name.size() > base.size() + 5)
        return 0;
    int number = 0;
    for (std::size_t at = base.size() + 1; at < name.size(); ++at) {
        if (name[at] < u8'0' || name[at] > u8'9')
            return 0;
        number = number * 10 + (name[at] - u8'0');
    }
    // keepCopy numbers from 2; "-1" or "-02" are none of its names.
    return number >= 2 && name[base.size() + 1] != u8'0' ? number : 0;
}

} // namespace

std::vector<SideCopy> sideCopiesOf(const fs::path &list)
{
    std::vector<SideCopy> copies;
    const auto add = [&](SideCopyKind kind, const fs::path &path) {
        std::error_code error;
        const fs::file_time_type written = fs::last_write_time(path, error);
        if (!error)
            copies.push_back({kind, path, systemTime(written)});
    };
    if (const fs::path backup = backupPath(list); isPlainFile(backup))
        add(SideCopyKind::Backup, backup);
    const std::vector<fs::path> dated = datedBackups(list);
    for (auto path = dated.rbegin(); path != dated.rend(); ++path)
        add(SideCopyKind::DatedBackup, *path);

    const fs::path folder = list.parent_path();
    // A dated backup the record does not know (the record lost, the folder
    // copied) is still one to list, by its name and its content: a file of
    // that name that holds no launch list is someone else's. Only the
    // record's are ever removed.
    {
        const fs::path backupFolder = backupPath(list).parent_path();
        const std::u8string stem = backupStem(list);
        std::error_code error;
        for (fs::directory_iterator entry(backupFolder.empty() ? fs::path(".") : backupFolder, error), end;
             !error && entry != end; entry.increment(error)) {
            const fs::path path = backupFolder / entry->path().filename();
            if (datedParts(stem, entry->path().filename().u8string()) && isPlainFile(path)
                && std::find(dated.begin(), dated.end(), path) == dated.end() && holdsLaunchListRoot(path))
                add(SideCopyKind::DatedBackup, path);
        }
    }
    const std::u8string name = list.filename().u8string();
    const std::pair<SideCopyKind, std::u8string_view> kinds[] = {{SideCopyKind::Unreadable, u8"unreadable"},
                                                                 {SideCopyKind::Changed, u8"changed"}};
    for (const auto &[kind, word] : kinds) {
        std::vector<std::pair<int, fs::path>> kept;
        std::error_code error;
        for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const int number = keptCopyNumber(name, word, entry->path().filename().u8string());
            if (number > 0 && isPlainFile(entry->path()))
                kept.emplace_back(number, folder / entry->path().filename());
        }
        std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[number, path] : kept)
            add(kind, path);
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const SideCopy &a, const SideCopy &b) { return a.written > b.written; });
    return copies;
}

} // namespace pellugo
