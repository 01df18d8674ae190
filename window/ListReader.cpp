#include "window/ListReader.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include <QThread>

namespace pellugo {

namespace {

std::unique_ptr<ListReader::Opened> openedFor(StartupState state)
{
    auto opened = std::make_unique<ListReader::Opened>();
    opened->state = std::move(state);
    opened->opened = openLaunchList(opened->tree, opened->state);
    return opened;
}

} // namespace

ListReader::ListReader(QObject *parent) : QObject(parent) {}

ListReader::~ListReader()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ListReader::open(const StartupState &state, Done done)
{
    finish();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(state.launchFile, error);
    if (error || size <= OnTheSpot) {
        std::unique_ptr<Opened> opened;
        std::exception_ptr failure;
        try {
            opened = openedFor(state);
        } catch (...) {
            failure = std::current_exception();
        }
        done(std::move(opened), failure);
        return;
    }
    m_done = std::move(done);
    m_result.reset();
    m_failure = nullptr;
    m_thread = QThread::create([this, state] {
        try {
            m_result = openedFor(state);
        } catch (...) {
            m_failure = std::current_exception();
        }
    });
    QThread *const thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == m_thread)
            deliver();
    });
    thread->start();
}

void ListReader::finish()
{
    if (!m_thread)
        return;
    m_thread->wait();
    deliver();
}

void ListReader::deliver()
{
    // Handed over once: by finish() or by the thread's end, whichever comes first.
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    const Done done = std::exchange(m_done, {});
    done(std::move(m_result), std::exchange(m_failure, nullptr));
}

} // namespace pellugo
