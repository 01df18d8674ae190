#pragma once
// One run of the editor window in a temporary Wine prefix: the launch file
// lies in the prefix's settings folder, the dialogs are answered by a script,
// and the tree's model is checked by QAbstractItemModelTester throughout.
// On Windows the same folders serve without Wine: the prefix's registry files
// stand in for the system registry and drive_c is an ordinary folder, which
// the registry names by its full path.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "document/EntryTree.h"
#include "document/Utf8.h"
#include "document/tests/support/FindItem.h"
#include "document/tests/support/TreeDump.h"
#include "host/Environment.h"
#include "startup/Startup.h"
#include "host/WineRegistry.h"
#include "window/EntryModel.h"
#include "window/EntryTreeView.h"
#include "window/Unit1.h"
#include "window/tests/support/ScriptedDialogs.h"

namespace pellugo::test {

inline constexpr std::uint32_t English = 0x0409;
inline constexpr std::uint32_t German = 0x0407;

// Writes `bytes` as `file`, creating its folders.
inline void writeFile(const std::filesystem::path &file, std::string_view bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of `file`; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first bytes of a 32-bit Windows program: the MZ header pointing at a
// PE file header for i386 without the DLL flag. A file is judged by no more.
inline std::string programBytes()
{
    std::string bytes(0x40 + 24, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;  // e_lfanew
    bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    bytes[0x44] = 0x4C;  // Machine: i386
    bytes[0x45] = 0x01;
    bytes[0x56] = 0x02;  // Characteristics: an executable 32-bit image
    bytes[0x57] = 0x01;
    return bytes;
}

// The launch file text for `body`, the elements below the root.
inline std::string launchXml(std::string_view body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document Type=\"Launch\" version=\"1,0\">\n"
           + std::string(body) + "\n</SimBase.Document>\n";
}

class FormFixture {
public:
    // Long enough that the launch file's Windows path runs past 80 characters.
    static constexpr const char *UserName = "a-pilot-whose-user-name-runs-long-enough";

    FormFixture()
    {
        // Drive C: of the prefix, its registry with the user's application
        // data folder and the companion programs' folder.
        std::filesystem::create_directories(companionsFolder());
#ifndef _WIN32
        std::filesystem::create_directories(prefix() / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", prefix() / "dosdevices" / "c:");
#endif
        writeFile(prefix() / "user.reg",
                  "WINE REGISTRY Version 2\n\n#arch=win64\n\n"
                  "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1700000000\n"
                  "\"AppData\"=\""
                      + registryText(driveCText() + "\\users\\" + UserName + "\\AppData\\Roaming") + "\"\n"
                  "\"Local AppData\"=\""
                      + registryText(driveCText() + "\\users\\" + UserName + "\\AppData\\Local") + "\"\n");
        writeFile(prefix() / "system.reg",
                  "WINE REGISTRY Version 2\n\n#arch=win64\n\n"
                  "[Software\\\\Wow6432Node\\\\Brossel] 1700000000\n"
                  "\"Path\"=\"" + registryText(driveCText() + "\\Brossel") + "\"\n");
    }

    // The run's own temporary folder; it holds the prefix.
    [[nodiscard]] std::filesystem::path folder() const
    {
        return std::filesystem::path(QDir::toNativeSeparators(m_dir.path()).toStdU16String());
    }
    [[nodiscard]] std::filesystem::path prefix() const { return folder() / "prefix"; }
    // The host folder of the simulator's drive C:.
    [[nodiscard]] std::filesystem::path driveC() const { return prefix() / "drive_c"; }
    // How the simulator names driveC(), without a trailing backslash: "C:" in
    // the prefix; on Windows the folder's full path.
    [[nodiscard]] std::string driveCText() const
    {
#ifdef _WIN32
        return pathText(driveC());
#else
        return "C:";
#endif
    }
    [[nodiscard]] std::filesystem::path settingsFolder() const
    {
        return driveC() / "users" / UserName / "AppData" / "Roaming" / "Microsoft" / "FSX";
    }
    [[nodiscard]] std::filesystem::path companionsFolder() const { return driveC() / "Brossel"; }
    // The launch file as the simulator knows it.
    [[nodiscard]] std::string windowsLaunchFile(const char *name = "exe.xml") const
    {
        return driveCText() + "\\users\\" + UserName + "\\AppData\\Roaming\\Microsoft\\FSX\\" + name;
    }

    void writeLaunchFile(std::string_view bytes, const char *name = "exe.xml")
    {
        writeFile(settingsFolder() / name, bytes);
    }

    // Puts a small Windows program at `relative` below drive C: and returns
    // how the simulator names it, e.g. C:\Tools\painter.exe for "Tools\\painter.exe".
    std::string writeProgram(std::string_view relative)
    {
        std::filesystem::path file = driveC();
        std::string windowsName = driveCText();
        std::size_t from = 0;
        while (from <= relative.size()) {
            const std::size_t end = std::min(relative.find('\\', from), relative.size());
            file /= pathFromUtf8(relative.substr(from, end - from));
            windowsName += "\\" + std::string(relative.substr(from, end - from));
            from = end + 1;
        }
        writeFile(file, programBytes());
        return windowsName;
    }

    // Creates the window as the program does, with `args` after the program's name.
    TForm1 &start(std::vector<std::string> args = {}, std::uint32_t langId = English)
    {
        m_environment.home = folder();
        m_environment.current = folder();
        m_environment.program = folder() / "bin" / "pellugo";
        m_environment.langId = langId;
#ifdef _WIN32
        // The system registry is the user's: start-up reads the prefix's
        // registry files instead, as they are when the window opens, and
        // takes paths as they are, as on Windows.
        const auto host = [this] {
            HostSystem system;
            system.registry = std::make_shared<WineRegistry>(RegistryHive::load(prefix() / "user.reg"),
                                                             RegistryHive::load(prefix() / "system.reg"));
            system.paths = std::make_shared<IdentityPaths>();
            return system;
        };
        form = std::make_unique<TForm1>(
            [this, args, host] { return runStartup(args, m_environment, host()); }, dialogs, nullptr,
            [this, host](const LaunchRequest &request) { return runStartupFor(request, m_environment, host()); });
#else
        m_environment.variables["WINEPREFIX"] = prefix().string();
        form = std::make_unique<TForm1>([this, args] { return runStartup(args, m_environment); }, dialogs, nullptr,
                                        [this](const LaunchRequest &request) {
                                            return runStartupFor(request, m_environment);
                                        });
#endif
        tester = std::make_unique<QAbstractItemModelTester>(form->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        return *form;
    }

    // Shows the window and waits until it holds the focus, as a user sees it.
    bool showActive()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        return QTest::qWaitForWindowActive(form.get());
    }

    // Items are named by path as in findItem, e.g. "Launch.Addon[1]/Path"; a
    // path that names no item ends the run with the reason. Indexes remain
    // for the tests about positions in the walk.
    [[nodiscard]] const EntryTree &entries() const { return form->entries(); }
    [[nodiscard]] const Item &item(std::string_view path) const { return findItem(entries(), path); }
    [[nodiscard]] std::vector<std::string> values() const
    {
        return {entries().values().begin(), entries().values().end()};
    }
    [[nodiscard]] std::string value(std::string_view path) const { return entries().value(item(path)); }
    [[nodiscard]] std::string value(std::size_t index) const { return entries().values().at(index); }
    [[nodiscard]] QModelIndex indexAt(std::string_view path) const { return form->model()->indexOf(item(path)); }
    [[nodiscard]] QModelIndex indexAt(std::size_t index) const
    {
        return form->model()->indexOf(entries().itemAt(index));
    }
    [[nodiscard]] const Item *selected() const
    {
        const QModelIndexList rows = form->tree->selectionModel()->selectedRows();
        return rows.isEmpty() ? nullptr : form->model()->itemOf(rows.constFirst());
    }

    // Selects the item as the tree does for a key press.
    void select(std::string_view path) { select(indexAt(path)); }
    void select(std::size_t index) { select(indexAt(index)); }

    // Clicks the item in the tree, opening its parents first.
    void click(std::string_view path) { click(indexAt(path)); }
    void click(std::size_t index) { click(indexAt(index)); }

    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QAbstractItemModelTester> tester;

private:
    // `text` as a registry file quotes it.
    [[nodiscard]] static std::string registryText(std::string_view text)
    {
        std::string quoted;
        for (const char c : text) {
            if (c == '\\' || c == '"')
                quoted += '\\';
            quoted += c;
        }
        return quoted;
    }

    void select(const QModelIndex &target) { form->tree->setCurrentIndex(target); }
    void click(const QModelIndex &target)
    {
        for (QModelIndex up = target.parent(); up.isValid(); up = up.parent())
            form->tree->expand(up);
        form->tree->scrollTo(target);
        const QRect rect = form->tree->visualRect(target);
        QTest::mouseClick(form->tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    }

    QTemporaryDir m_dir;
    FixedEnvironment m_environment;
};

} // namespace pellugo::test
