#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "document/ListMemory.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "document/WindowsText.h"
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

// One call of the system's write or read, at most `capacity` bytes.
long writeSome(int descriptor, const char *bytes, std::size_t capacity)
{
#ifdef _WIN32
    return _write(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(capacity, 1u << 30)));
#else
    return static_cast<long>(::write(descriptor, bytes, capacity));
#endif
}

long readSome(int descriptor, char *bytes, std::size_t capacity)
{
#ifdef _WIN32
    return _read(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(capacity, 1u << 30)));
#else
    return static_cast<long>(::read(descriptor, bytes, capacity));
#endif
}

// Standard output or error: the text waits in a buffer and goes out in
// pieces of 64 KiB, or at once when it is that long; standard error's at
// each line's end, so that a message is seen when it is said.
class DescriptorOutput final : public pellugo::Output {
public:
    DescriptorOutput(int descriptor, bool lineByLine) : m_descriptor(descriptor), m_lineByLine(lineByLine) {}
    ~DescriptorOutput() override { flush(); }
    DescriptorOutput(const DescriptorOutput &) = delete;
    DescriptorOutput &operator=(const DescriptorOutput &) = delete;

    void flush() override
    {
        writeAll(m_buffer);
        m_buffer.clear();
    }
    [[nodiscard]] bool failed() const override { return m_failed; }

private:
    static constexpr std::size_t Piece = 64 * 1024;

    void put(std::string_view text) override
    {
        if (m_buffer.size() + text.size() > Piece)
            flush();
        if (text.size() >= Piece)
            writeAll(text);
        else
            m_buffer.append(text);
        if (m_lineByLine && text.find('\n') != std::string_view::npos)
            flush();
    }

    // After a failure the rest is dropped; `failed` says so.
    void writeAll(std::string_view text)
    {
        while (!text.empty() && !m_failed) {
            const long written = writeSome(m_descriptor, text.data(), text.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_failed = true;
                return;
            }
            text.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    int m_descriptor;
    bool m_lineByLine;
    bool m_failed = false;
    std::string m_buffer;
};

// Standard input, read until the capacity is filled or it ends.
class DescriptorInput final : public pellugo::Input {
public:
    explicit DescriptorInput(int descriptor) : m_descriptor(descriptor) {}

    std::size_t read(char *buffer, std::size_t capacity) override
    {
        std::size_t length = 0;
        while (length < capacity && !m_failed) {
            const long piece = readSome(m_descriptor, buffer + length, capacity - length);
            if (piece < 0 && errno == EINTR)
                continue;
            if (piece < 0)
                m_failed = true;
            if (piece <= 0)
                break;
            length += static_cast<std::size_t>(piece);
        }
        return length;
    }
    [[nodiscard]] bool failed() const override { return m_failed; }

private:
    int m_descriptor;
    bool m_failed = false;
};

// The arguments in UTF-8. Windows hands main() its arguments in the ANSI
// code page, which cannot hold every file name; its wide command line can.
std::vector<std::string> argumentsOf(int argc, char **argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(pellugo::utf8Of(wide[i]));
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // A list written to standard output keeps its CR LF line ends as they are.
    _setmode(_fileno(stdout), _O_BINARY);
    // A block text on standard input is read as its bytes, as a file is.
    _setmode(_fileno(stdin), _O_BINARY);
    // Everything printed is UTF-8; a console shows it as such.
    SetConsoleOutputCP(CP_UTF8);
#endif
    // The process ends with the command: a large list's memory may be asked
    // for at once.
    pellugo::takeListMemoryAtOnce();
    const std::vector<std::string> args = argumentsOf(argc, argv);
    const pellugo::SystemEnvironment env;
    DescriptorInput in(0);
    DescriptorOutput out(1, false);
    DescriptorOutput err(2, true);
    int status = pellugo::runCli(args, in, out, err, env, pellugo::ProcessEnd::WithCommand);
    // What a command printed is part of its work: output that could not be
    // written all is a failure, not a success.
    out.flush();
    if (out.failed() && status == 0) {
        err << "pellugo-cli: cannot write to standard output\n";
        status = 1;
    }
    return status;
}
