#include "document/ListLock.h"

#include <random>
#include <system_error>
#include <thread>

#include "document/Utf8.h"

namespace pellugo {

namespace fs = std::filesystem;

fs::path ListLock::lockPath(const fs::path &list)
{
    // Every name of the same list locks the same file: a relative path, a
    // link to the list (common in Wine setups), a linked folder.
    std::error_code error;
    fs::path file = fs::weakly_canonical(fs::absolute(list, error), error);
    if (error || file.empty())
        file = list;
    fs::path lock = file.parent_path();
    lock /= fs::path(u8".") += file.filename();
    lock += u8".lock";
    return lock;
}

ListLock::ListLock(const fs::path &list, Untaken) : m_list(list), m_path(lockPath(list)) {}

ListLock::ListLock(const fs::path &list, std::chrono::milliseconds patience, const std::function<void()> &waiting)
    : ListLock(list, Untaken{})
{
    (void)wait(patience, waiting, {});
}

std::unique_ptr<ListLock> ListLock::tryTake(const fs::path &list)
{
    std::unique_ptr<ListLock> lock(new ListLock(list, Untaken{}));
    if (!lock->tryLock())
        lock.reset();
    return lock;
}

std::unique_ptr<ListLock> ListLock::take(const fs::path &list, std::chrono::milliseconds patience,
                                         std::stop_token stop)
{
    std::unique_ptr<ListLock> lock(new ListLock(list, Untaken{}));
    if (!lock->wait(patience, {}, stop))
        lock.reset();
    return lock;
}

bool ListLock::wait(std::chrono::milliseconds patience, const std::function<void()> &waiting,
                    const std::stop_token &stop)
{
    if (tryLock())
        return true;
    if (waiting)
        waiting();
    // Writers hold the lock for milliseconds; a short, varied pause lets the
    // next one in soon without all of them trying at the same moment.
    std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<int> pause(2, 20);
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (stop.stop_requested())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        if (tryLock())
            return true;
    }
    fail("another program is writing it (waited " + std::to_string(patience.count() / 1000)
         + " s for it to finish; it holds " + pathText(m_path) + ")");
}

void ListLock::fail(const std::string &reason) const
{
    throw ListLockError(pathText(m_list) + ": cannot take the writers' lock: " + reason);
}

} // namespace pellugo
