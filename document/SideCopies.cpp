#include "document/SideCopies.h"

#include <algorithm>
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

std::string minuteText(fs::file_time_type time)
{
    // The file clock's epoch is the library's own: go through "now" of both.
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        time - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M", &local);
    return text;
}

std::uint64_t hashOf(const fs::path &file)
{
    return stampOf(file).hash;
}

// Moves the backup that is about to be replaced into the dated history, and
// keeps the newest of those.
void keepInHistory(const fs::path &list, const fs::path &backup)
{
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(backup, error);
    if (error)
        return;
    fs::rename(backup, datedBackupPath(list, written), error);
    if (error)
        throw FileWriteError("Cannot keep the old backup \"" + pathText(backup) + "\": " + error.message());
    std::vector<fs::path> dated = datedBackups(list);
    for (std::size_t i = 0; i + KeptBackups < dated.size(); ++i)
        fs::remove(dated[i], error);
}

} // namespace

fs::path datedBackupPath(const fs::path &list, fs::file_time_type time)
{
    const fs::path folder = backupPath(list).parent_path();
    const std::u8string stem = backupStem(list);
    const std::string minute = minuteText(time);
    const std::u8string base = stem + u8"." + std::u8string(minute.begin(), minute.end());
    fs::path dated = folder / fs::path(base + u8".bak");
    std::error_code error;
    for (int number = 2; fs::exists(fs::symlink_status(dated, error)); ++number) {
        const std::string suffix = "-" + std::to_string(number);
        dated = folder / fs::path(base + std::u8string(suffix.begin(), suffix.end()) + u8".bak");
    }
    return dated;
}

std::vector<fs::path> datedBackups(const fs::path &list)
{
    const fs::path folder = backupPath(list).parent_path();
    const std::u8string stem = backupStem(list);
    std::vector<std::pair<std::pair<std::string, int>, fs::path>> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (const auto parts = datedParts(stem, entry->path().filename().u8string()))
            found.emplace_back(*parts, entry->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> dated;
    for (auto &[parts, path] : found)
        dated.push_back(std::move(path));
    return dated;
}

BackupWriter::BackupWriter(const fs::path &list)
    : m_list(list), m_file(std::make_unique<AtomicFile>(backupPath(list), Durability::Relaxed, Links::Replace))
{
}

BackupWriter::~BackupWriter() = default;

void BackupWriter::write(std::string_view bytes)
{
    m_hash.add(bytes);
    m_file->write(bytes);
}

void BackupWriter::commit()
{
    const fs::path backup = backupPath(m_list);
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(backup, error))) {
        bool differs = true;
        try {
            differs = hashOf(backup) != m_hash.value();
        } catch (const LoadError &) {
        }
        if (differs)
            keepInHistory(m_list, backup);
    }
    m_file->commit();
}

void writeBackup(const fs::path &list, std::string_view bytes)
{
    BackupWriter backup(list);
    backup.write(bytes);
    backup.commit();
}

void writeBackup(const fs::path &file)
{
    BackupWriter backup(file);
    FileReader::readPieces(file, [&](std::string_view piece) { backup.write(piece); });
    backup.commit();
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

} // namespace pellugo
