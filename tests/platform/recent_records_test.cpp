/*
 * Exercises a bounded store that numbers its records from 0 in the order pushed, drops the oldest
 * beyond its capacity, and lets a reader go on from a number or hold old records back; the values
 * pushed equal their numbers, so the lists show both.
 */
#include "platform/engine/recent_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorv {
namespace {

std::vector<int> Held(const RecentRecords<int>& r) { return {r.Items().begin(), r.Items().end()}; }

TEST(RecentRecords, KeepsTheLastOnesAndCountsEveryOne) {
  RecentRecords<int> r(3);
  for (int i = 0; i < 5; ++i) r.Push(i);
  EXPECT_EQ(Held(r), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(r.Total(), 5u);
  EXPECT_EQ(r.FirstNumber(), 2u);
  r.Clear();
  r.Push(5);
  EXPECT_EQ(Held(r), (std::vector<int>{5}));
  EXPECT_EQ(r.Total(), 6u) << "a clear forgets the records, not their count";
}

TEST(RecentRecords, AReaderGetsEachRecordOnceAndSkipsWhatWentBeforeItRead) {
  RecentRecords<int> r(3);
  std::vector<int> read;
  auto visit = [&](int v) { read.push_back(v); };
  r.Push(0);
  r.Push(1);
  std::uint64_t next = r.ReadFrom(0, visit);
  r.Push(2);
  next = r.ReadFrom(next, visit);
  EXPECT_EQ(read, (std::vector<int>{0, 1, 2}));
  for (int i = 3; i < 8; ++i) r.Push(i);  // 3 and 4 are gone before the reader comes back
  // Asked for 3, the reader starts at 5, the oldest still held, and gets back 8, the number after
  // the last one read.
  next = r.ReadFrom(next, visit);
  EXPECT_EQ(read, (std::vector<int>{0, 1, 2, 5, 6, 7}));
  EXPECT_EQ(next, 8u);
  r.Push(8);
  next = r.ReadFrom(next, [&](int v) {
    read.push_back(v);
    if (v == 8) r.Push(9);  // a record made while reading is read too
  });
  EXPECT_EQ(read, (std::vector<int>{0, 1, 2, 5, 6, 7, 8, 9}));
  EXPECT_EQ(next, 10u);
}

TEST(RecentRecords, HeldRecordsStayPastTheCapacityUntilReleased) {
  RecentRecords<int> r(2);
  for (int i = 0; i < 3; ++i) r.Push(i);
  // Records from number 2 on now outlive the capacity of 2, while record 1 still goes.
  r.HoldFrom(2);
  for (int i = 3; i < 6; ++i) r.Push(i);
  EXPECT_EQ(Held(r), (std::vector<int>{2, 3, 4, 5}));
  // Moving the hold to 4 drops 2 and 3 at once, without waiting for a push.
  r.HoldFrom(4);
  EXPECT_EQ(Held(r), (std::vector<int>{4, 5}));
  r.Push(6);
  EXPECT_EQ(Held(r), (std::vector<int>{4, 5, 6}));
  r.Release();
  EXPECT_EQ(Held(r), (std::vector<int>{5, 6}));
}

}  // namespace
}  // namespace zorv
