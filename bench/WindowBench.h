#pragma once
// What the benchmarks that show the editor's window share: dialogs that
// answer nothing and count what was asked, writing a prepared file, a Wine
// prefix whose FSX folder holds a list, and the median of the rounds.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Environment.h"
#include "window/Dialogs.h"
#include "window/StartOptionsDialog.h"

namespace pellugo::bench {

// A list that opens cleanly asks nothing; should anything be asked, the
// run says so.
class SilentDialogs final : public pellugo::Dialogs {
public:
    int shown = 0;
    void message(QWidget *, const QString &) override { ++shown; }
    void error(QWidget *, const QString &) override { ++shown; }
    Answer askYesNoCancel(QWidget *, const QString &) override { return ++shown, Answer::No; }
    bool askYesNo(QWidget *, const QString &, Answer) override { return ++shown, false; }
    Answer askChoice(QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return ++shown, Answer::Cancel;
    }
    void report(QWidget *, const QString &, const QString &) override { ++shown; }
    bool waitUntil(QWidget *, const QString &, const QString &, const std::function<bool()> &) override
    {
        return ++shown, false;
    }
    OpenResult openFile(QWidget *, const OpenRequest &) override { return ++shown, OpenResult{}; }
    std::optional<std::size_t> chooseList(QWidget *, const pellugo::ListChoice &) override
    {
        return ++shown, std::nullopt;
    }
    std::optional<std::size_t> showHistory(QWidget *, const pellugo::HistoryView &) override
    {
        return ++shown, std::nullopt;
    }
    pellugo::StartOptionsAnswer askStartOptions(QWidget *, const pellugo::StartOptionsTexts &,
                                                const pellugo::StartOptionsRequest &) override
    {
        return ++shown, pellugo::StartOptionsAnswer{};
    }
    void openUrl(const QUrl &) override {}
    void setQuestionTitle(const QString &) override {}
};

// Writes `bytes` to `file`, making its folders.
inline void write(const std::filesystem::path &file, const std::string &bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The start-up environment of a user whose Wine prefix makePrefix made at
// `root`/prefix.
inline pellugo::FixedEnvironment prefixEnvironment(const std::filesystem::path &root)
{
    pellugo::FixedEnvironment env;
    env.variables["WINEPREFIX"] = (root / "prefix").string();
    env.home = root;
    env.current = root;
    env.program = root / "bin" / "pellugo";
    env.langId = 0x0409;
    return env;
}

// A Wine prefix at `root`/prefix whose FSX settings folder holds an exe.xml
// of `list`; no program it names is there.
inline pellugo::FixedEnvironment makePrefix(const std::filesystem::path &root, const std::string &list)
{
    const std::filesystem::path prefix = root / "prefix";
    std::filesystem::create_directories(prefix / "drive_c");
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    write(prefix / "user.reg", "WINE REGISTRY Version 2\n\n#arch=win64\n\n"
                               "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
                               "\"AppData\"=\"C:\\\\users\\\\pilot\\\\AppData\\\\Roaming\"\n");
    write(prefix / "system.reg", "WINE REGISTRY Version 2\n\n#arch=win64\n\n");
    write(prefix / "drive_c/users/pilot/AppData/Roaming/Microsoft/FSX/exe.xml", list);
    return prefixEnvironment(root);
}

// The middle of `values`, of which there is one at least.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace pellugo::bench
