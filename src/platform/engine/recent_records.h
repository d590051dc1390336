#pragma once
// The last N records of a stream and the count of all of them: what a run that lasts for days
// keeps of its history. Records are numbered from 0 in the order they came; a reader that
// follows along keeps the number it has read up to and asks for the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <utility>

namespace zorv {

template <class T>
class RecentRecords {
 public:
  explicit RecentRecords(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

  void Push(T record) {
    items_.push_back(std::move(record));
    ++total_;
    while (items_.size() > capacity_ && FirstNumber() < heldFrom_) items_.pop_front();
  }
  // Oldest first: at most Capacity() records, more while some are held.
  [[nodiscard]] const std::deque<T>& Items() const noexcept { return items_; }
  [[nodiscard]] bool Empty() const noexcept { return items_.empty(); }
  // Every record pushed so far, the dropped and the cleared ones included.
  [[nodiscard]] std::uint64_t Total() const noexcept { return total_; }
  [[nodiscard]] std::uint64_t FirstNumber() const noexcept { return total_ - items_.size(); }
  [[nodiscard]] std::size_t Capacity() const noexcept { return capacity_; }
  void Clear() noexcept { items_.clear(); }
  // Records numbered `number` and later are kept whatever the capacity, until held from a later
  // number or released; the older ones beyond the capacity go at once.
  void HoldFrom(std::uint64_t number) {
    heldFrom_ = number;
    while (items_.size() > capacity_ && FirstNumber() < heldFrom_) items_.pop_front();
  }
  void Release() { HoldFrom(std::numeric_limits<std::uint64_t>::max()); }

  // Calls `visit` on each record held that is numbered `next` or later, oldest first, and
  // returns the number to read from next time. Records dropped before they were read are
  // skipped (the reader fell more than the capacity behind). A record pushed while visiting is
  // visited too.
  template <class Visit>
  std::uint64_t ReadFrom(std::uint64_t next, Visit&& visit) const {
    for (std::uint64_t n = std::max(next, FirstNumber()); n < total_; n = std::max(n + 1, FirstNumber()))
      visit(items_[static_cast<std::size_t>(n - FirstNumber())]);
    return total_;
  }

 private:
  std::deque<T> items_;
  std::size_t capacity_;
  std::uint64_t total_ = 0;
  std::uint64_t heldFrom_ = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace zorv
