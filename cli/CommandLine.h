#pragma once
// pellugo-cli's command line, read into what to do without touching a file:
// the command, its words, its options, or why the command line is wrong.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pellugo {

// An option other than -d, --help, --version and --, and the commands that take it.
struct OptionUse {
    std::string_view option;
    std::string_view takes;  // what its value is called, "a FILE"; empty for an option without a value
    std::span<const std::string_view> commands;
    std::string_view value;  // the value's name in the help, "FILE"; empty for an option without a value
    std::string_view what;   // what it does, for the help
};

// Every such option, in the order a command line is checked against them.
[[nodiscard]] const std::vector<OptionUse> &optionUses();

// A command line that is right.
struct CommandLine {
    bool help = false;     // --help or -h: show the help (of `command`, when one came before); nothing else is read
    bool version = false;  // --version: show the version; nothing else is read
    bool dllMode = false;  // -d
    std::string command;
    std::vector<std::string> operands;  // the words after the command: FILE and OUT, or set's ELEMENT and VALUE
    std::map<std::string, std::optional<std::string>, std::less<>> options;  // every option given, with its value

    [[nodiscard]] bool has(std::string_view option) const;
    [[nodiscard]] std::optional<std::string> value(std::string_view option) const;
};

// Why a command line is wrong, as pellugo-cli says it.
struct WrongCommandLine {
    std::string why;
    std::string command;  // the command it was for, when one was read; its help is where to read more
};

// Reads `args`, the arguments after the program's name. Options stand
// anywhere before "--", and an option's value is the next argument
// whatever it starts with; "-" alone is a word. Wrong: no command, an
// unknown command or option, an option given twice, one the command does
// not take or without its value, a value (or set's VALUE) that is not
// UTF-8 or holds a control character (below U+0020, and U+007F: no tab, no
// line break), words or options the command cannot work with. --sim stands
// for FILE: with it, a FILE verb's first word is OUT.
[[nodiscard]] std::variant<CommandLine, WrongCommandLine> parseCommandLine(const std::vector<std::string> &args);

} // namespace pellugo
