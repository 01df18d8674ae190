#pragma once
// Opening the launch list beside the window. A list of a usual size is
// opened on the spot, as reading it takes less than showing the window; a
// larger one is opened by the opening policy on a thread of its own, and
// what it opened comes back on the window's thread, so that the window
// shows itself at once however long the list. Whatever is to be asked about
// the list (a damaged one, the copies kept) comes with what was opened.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include <QObject>

#include "document/EntryTree.h"
#include "startup/LaunchListPolicy.h"
#include "startup/Startup.h"

class QThread;

namespace pellugo {

class ListReader final : public QObject {
    Q_OBJECT
public:
    // What openLaunchList made: the tree, the start-up state with the list's
    // document values, and what it opened.
    struct Opened {
        EntryTree tree;
        StartupState state;
        OpenedList opened;
    };
    // Takes what was opened, or why the opening failed (then `opened` is null).
    using Done = std::function<void(std::unique_ptr<Opened> opened, std::exception_ptr failure)>;

    // Up to this many bytes a list is opened on the spot: a few hundred
    // add-on blocks, read in about a millisecond.
    static constexpr std::uintmax_t OnTheSpot = 128 * 1024;

    explicit ListReader(QObject *parent = nullptr);
    // A reading under way ends first; what it opened is dropped.
    ~ListReader() override;

    // Opens the list of `state` as openLaunchList does and hands the outcome
    // to `done`: before returning for a list of up to OnTheSpot bytes (or
    // none), else from the event loop once a thread has read it.
    void open(const StartupState &state, Done done);
    // True while a thread reads a list.
    [[nodiscard]] bool reading() const { return m_thread != nullptr; }
    // Waits for a reading under way and hands its outcome over now.
    void finish();

private:
    void deliver();

    QThread *m_thread = nullptr;
    Done m_done;
    std::unique_ptr<Opened> m_result;
    std::exception_ptr m_failure;
};

} // namespace pellugo
