#include "window/ListJudge.h"

#include <utility>

#include <QThread>

namespace pellugo {

struct ListJudge::Job {
    EntryTree copy;
    DocumentValues values;
    JudgeContext context;
    std::shared_ptr<const HostSystem> host;
    Done done;  // empty once a later judging was asked for
    std::vector<EntryFinding> findings;
    std::exception_ptr failure;
};

void copyTree(const EntryTree &from, EntryTree &to)
{
    to.clear();
    std::vector<Item *> open;  // the copies of the items above the one copied
    std::size_t index = 0;
    from.walk([&](const Item &item, std::size_t depth) {
        open.resize(depth);
        const std::string &value = from.values().at(index++);
        Item &copy = depth == 0 ? to.appendRoot(item.name(), value, item.kind())
                                : to.appendChild(*open.back(), item.name(), value, item.kind());
        if (const std::vector<Attribute> *attributes = from.attributes(item))
            to.setAttributes(copy, *attributes);
        open.push_back(&copy);
    });
}

ListJudge::ListJudge(QObject *parent) : QObject(parent) {}

ListJudge::~ListJudge()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ListJudge::judge(const EntryTree &tree, const DocumentValues &values, const JudgeContext &context,
                      std::shared_ptr<const HostSystem> host, Done done)
{
    m_tree = &tree;
    // Whatever was asked for before is out of date now.
    m_next.reset();
    if (m_running)
        m_running->done = {};
    if (tree.roots().size() <= OnTheSpot) {
        std::vector<EntryFinding> findings;
        std::exception_ptr failure;
        try {
            findings = judgeList(tree, values, context);
        } catch (...) {
            failure = std::current_exception();
        }
        done(std::move(findings), failure);
        return;
    }
    auto job = std::make_unique<Job>();
    copyTree(tree, job->copy);
    job->values = values;
    job->context = context;
    job->host = std::move(host);
    job->done = std::move(done);
    m_next = std::move(job);
    if (!m_thread)
        start();
}

void ListJudge::start()
{
    m_running = std::move(m_next);
    Job *job = m_running.get();
    m_thread = QThread::create([job] {
        try {
            job->findings = judgeList(job->copy, job->values, job->context);
        } catch (...) {
            job->failure = std::current_exception();
        }
    });
    QThread *const thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == m_thread)
            finished();
    });
    thread->start();
}

void ListJudge::finished()
{
    // Handed over once: by finish() or by the thread's end, whichever comes first.
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    const std::unique_ptr<Job> job = std::move(m_running);
    if (m_next)
        start();
    if (!job->done)
        return;
    // The findings are about the copy's blocks: the same rows of the
    // window's tree, which has not changed since it was copied.
    for (EntryFinding &finding : job->findings) {
        if (!finding.item)
            continue;
        const Item *item = nullptr;
        if (!finding.item->parent() && finding.item->row() < m_tree->roots().size())
            item = m_tree->roots()[finding.item->row()].get();
        else if (const std::size_t at = job->copy.absoluteIndex(*finding.item); at < m_tree->size())
            item = &m_tree->itemAt(at);
        finding.item = item;
    }
    job->done(std::move(job->findings), job->failure);
}

void ListJudge::finish()
{
    while (m_thread) {
        m_thread->wait();
        finished();
    }
}

} // namespace pellugo
