/*
 * Keeps items in a deque under one mutex: adding appends and stamps a steady-clock time, Take pops
 * the front, and GiveBack refills the front.
 */
#include "archive/fulltext/UpdateFtiQueue.h"

#include <chrono>
#include <iterator>

namespace {

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void TUpdateFtiQueue::Add(TUpdateFtiItem Item) {
    const std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(Item));
    noteAdd();
}

void TUpdateFtiQueue::Add(std::vector<TUpdateFtiItem>&& Items) {
    const std::lock_guard lock(m_mutex);
    m_items.insert(m_items.end(), std::make_move_iterator(Items.begin()),
                   std::make_move_iterator(Items.end()));
    noteAdd();
}

void TUpdateFtiQueue::GiveBack(std::vector<TUpdateFtiItem>&& Items) {
    const std::lock_guard lock(m_mutex);
    // No noteAdd here: returned items must not make AddedWithin report fresh input.
    m_items.insert(m_items.begin(), std::make_move_iterator(Items.begin()),
                   std::make_move_iterator(Items.end()));
}

std::optional<TUpdateFtiItem> TUpdateFtiQueue::Take(qsizetype& Length) {
    const std::lock_guard lock(m_mutex);
    // Counted before the pop, so the last item reports 1 and an empty queue 0.
    Length = qsizetype(m_items.size());
    if (m_items.empty())
        return std::nullopt;
    TUpdateFtiItem item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

qsizetype TUpdateFtiQueue::Count() const {
    const std::lock_guard lock(m_mutex);
    return qsizetype(m_items.size());
}

void TUpdateFtiQueue::Clear() {
    const std::lock_guard lock(m_mutex);
    m_items.clear();
}

bool TUpdateFtiQueue::AddedWithin(qint64 Milliseconds) const {
    const std::lock_guard lock(m_mutex);
    // -1 means that nothing was ever added; it is not a time.
    return m_lastAddMs >= 0 && steadyMs() - m_lastAddMs <= Milliseconds;
}

// Runs with m_mutex already held by Add; the mutex is not recursive, so it must not be locked
// here.
void TUpdateFtiQueue::noteAdd() {
    m_lastAddMs = steadyMs();
}
