#pragma once
// Judging the add-on blocks of the open list beside the window. Judging
// looks at every block's program file; for a list of a usual size that is
// done on the spot, for a long one on a copy of the list on a thread of its
// own, so that the window goes on drawing meanwhile. The findings come back
// for the window's own tree, and only those of the latest judging asked
// for: the list changed since an earlier one.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

#include "document/EntryTree.h"
#include "document/RunValues.h"
#include "addons/EntryRules.h"
#include "host/HostSystem.h"

class QThread;

namespace pellugo {

class ListJudge final : public QObject {
    Q_OBJECT
public:
    // Takes the findings, or why the judging failed.
    using Done = std::function<void(std::vector<EntryFinding> findings, std::exception_ptr failure)>;

    // Up to this many root-level items a list is judged on the spot.
    static constexpr std::size_t OnTheSpot = 500;

    explicit ListJudge(QObject *parent = nullptr);
    // A judging under way ends first; what it found is dropped.
    ~ListJudge() override;

    // Judges `tree` as judgeList does and hands the findings, about the
    // items of `tree`, to `done`: before returning for a short list, else
    // from the event loop once a thread has judged a copy, if `tree` was not
    // judged again meanwhile. `host` keeps what `context` points into.
    void judge(const EntryTree &tree, const DocumentValues &values, const JudgeContext &context,
               std::shared_ptr<const HostSystem> host, Done done);
    // True while a thread judges.
    [[nodiscard]] bool judging() const { return m_thread != nullptr || m_next != nullptr; }
    // Waits for the latest judging asked for and hands its findings over now.
    void finish();

private:
    struct Job;
    void start();
    void finished();

    const EntryTree *m_tree = nullptr;  // the window's tree, the findings' items
    QThread *m_thread = nullptr;
    std::unique_ptr<Job> m_running;
    std::unique_ptr<Job> m_next;  // asked for while another ran
};

// A copy of `from`: the same items, values and attributes in the same order.
void copyTree(const EntryTree &from, EntryTree &to);

} // namespace pellugo
