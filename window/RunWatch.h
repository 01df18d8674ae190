#pragma once
// Looks every few seconds, while the window is open, at which programs of
// the open list run. The process table is read on a thread of its own, so
// that the tree never waits for it; what was seen comes back to the
// window's thread.

#include <functional>
#include <optional>

#include <QObject>

#include "addons/AddonStatus.h"

class QThread;
class QTimer;

namespace pellugo {

class RunWatch final : public QObject {
    Q_OBJECT
public:
    // `seen` runs on the window's thread after each look that could read
    // the process table.
    RunWatch(std::function<void(const ProcessView &, const ProcessSource &)> seen, QObject *parent = nullptr);
    ~RunWatch() override;

    // Looks for the programs of `source` from now on, at once and then
    // every few seconds; nothing: stops looking.
    void watch(std::optional<ProcessSource> source, Mode mode);

private:
    void look();

    std::function<void(const ProcessView &, const ProcessSource &)> m_seen;
    QTimer *const m_timer;
    std::optional<ProcessSource> m_source;
    Mode m_mode = Mode::Exe;
    // The look under way; its result is read once the thread has finished.
    QThread *m_thread = nullptr;
    std::optional<ProcessView> m_result;
    std::optional<ProcessSource> m_lookedFor;
};

} // namespace pellugo
