#include "window/RunWatch.h"

#include <QThread>
#include <QTimer>

#include "host/RunningPrograms.h"

namespace pellugo {

namespace {

// Often enough to see an add-on start soon after the simulator, seldom
// enough to cost nothing while the window idles.
constexpr int EveryMilliseconds = 3000;

} // namespace

RunWatch::RunWatch(std::function<void(const ProcessView &, const ProcessSource &)> seen, QObject *parent)
    : QObject(parent), m_seen(std::move(seen)), m_timer(new QTimer(this))
{
    m_timer->setInterval(EveryMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &RunWatch::look);
}

RunWatch::~RunWatch()
{
    // A look under way reads into this object: it ends before the object does.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void RunWatch::watch(std::optional<ProcessSource> source, Mode mode)
{
    m_source = std::move(source);
    m_mode = mode;
    if (!m_source) {
        m_timer->stop();
        return;
    }
    m_timer->start();
    look();
}

void RunWatch::look()
{
    // A slow look is not stacked on: the next tick tries again.
    if (!m_source || m_thread)
        return;
    m_lookedFor = m_source;
    m_result.reset();
    m_thread = QThread::create([this, source = *m_source, mode = m_mode] {
        m_result = lookAtProcesses(mode, systemProcFolder(), source.prefix, *source.paths, source.simulatorPrograms);
    });
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        // What was seen for a list no longer open is of no use.
        if (m_result && m_source && m_lookedFor && m_lookedFor->paths == m_source->paths)
            m_seen(*m_result, *m_source);
    });
    m_thread->start();
}

} // namespace pellugo
