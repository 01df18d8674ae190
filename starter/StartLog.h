#pragma once
// The starter's log, %LOCALAPPDATA%\Pellugo\starts.log: one line per event,
// "2026-05-04 18:30:02 [4120] app.exe: started as process 4188", the
// starter's process id in brackets and the program's file name before the
// colon. Each line is appended by itself, so that the starters of one
// simulator can write at the same time; at about 1 MB the log becomes
// starts.log.1, and the one before that goes.

#include <string>
#include <string_view>

namespace pellugo {

inline constexpr unsigned long long StartLogLimit = 1024 * 1024;

class StartLog {
public:
    // The log in `folder` (a Windows path); the folder is made when needed.
    explicit StartLog(std::wstring folder);

    // Names the program the lines are about.
    void setProgram(std::string_view program) { m_program = std::string(program); }
    // Appends the line `text`; a log that cannot be written is left be.
    void write(std::string_view text) const;

private:
    std::wstring m_folder;
    std::string m_program = "-";
};

// Where the log is: %LOCALAPPDATA%\Pellugo, or its usual place below the
// user's profile when the variable is not set.
[[nodiscard]] std::wstring startLogFolder();

} // namespace pellugo
