/*
 * Checks that work queued from any thread runs on the main thread inside engine frames, and that
 * queued coroutines run on a dispatcher object living in the scene. Plain items go straight into
 * the queue and are drained by RunFrame; sequences pass through the same queue and create the
 * dispatcher when they first need it. Nothing runs at the moment of queuing, so the tests queue
 * first, step frames and then look at what was recorded. The threaded test depends on that too:
 * its results are touched only while the main thread drains.
 */
#include "platform/services/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "platform/engine/engine.h"

namespace zorv {
namespace {

struct Dispatch : ::testing::Test {
  Engine engine;
  // Declared after the engine because members are initialised in order and this one is fetched
  // from the engine's services.
  MainThreadQueue& queue = engine.services().GetOrCreate<MainThreadQueue>();
};

TEST_F(Dispatch, RunsInArrivalOrderInTheServicePhaseAndLaterWorkWaitsForTheNextFrame) {
  std::vector<int> ran;
  // An item added during a drain is left for the next frame, so work that queues more work cannot
  // keep one frame going forever. Frame one gives 1, 2 and frame two adds 3.
  queue.Enqueue([&] {
    ran.push_back(1);
    queue.Enqueue([&] { ran.push_back(3); });  // queued while draining
  });
  // Items may also take the engine as an argument; -1 would show that a different engine was
  // passed.
  queue.Enqueue([&](Engine& e) { ran.push_back(&e == &engine ? 2 : -1); });
  EXPECT_TRUE(ran.empty());
  engine.RunFrame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  engine.RunFrame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(Dispatch, AThrowingItemIsLoggedAndTheRestRun) {
  testing_support::LogCapture capture(engine.log(), testing_support::LogCapture::Keep::Errors);
  auto& errors = capture.lines;
  bool after = false;
  queue.Enqueue([] { throw std::runtime_error("bad item"); });
  queue.Enqueue([&] { after = true; });
  engine.RunFrame();
  EXPECT_TRUE(after);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad item"), std::string::npos);
}

// Runs under ThreadSanitizer: producers push while the main thread drains.
TEST_F(Dispatch, ItemsFromManyThreadsEachRunOnceInTheirThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  // The outer vector has its full size before any thread starts and no lock guards it, because the
  // pushes happen inside queued items, not in the producers.
  std::vector<std::vector<int>> seen(kThreads);  // main thread only
  std::atomic<int> started{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&, t] {
      started.fetch_add(1);
      for (int i = 0; i < kEach; ++i) queue.Enqueue([&seen, t, i] { seen[static_cast<std::size_t>(t)].push_back(i); });
    });
  std::size_t total = 0;
  // Stops at 4 * 2000 = 8000 items. The frame limit makes a lost item end in a failed size check
  // instead of an endless loop.
  for (int frames = 0; frames < 100000 && total < static_cast<std::size_t>(kThreads * kEach); ++frames) {
    engine.RunFrame();
    total = 0;
    for (const auto& s : seen) total += s.size();
  }
  // After the join nothing can be queued any more, so one more frame empties the queue and Pending
  // must be 0.
  for (auto& p : producers) p.join();
  engine.RunFrame();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    const auto& s = seen[static_cast<std::size_t>(t)];
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kEach));
    // Only the order within one thread is fixed: item i of a thread sits at index i, while items
    // of different threads may mix freely.
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(s[static_cast<std::size_t>(i)], i);
  }
  EXPECT_EQ(queue.Pending(), 0u);
}

// The name is taken by value so that the coroutine owns it across the wait. The log is held by
// reference and must outlive the sequence.
Sequence Record(std::vector<std::string>& out, std::string name, double wait) {
  out.push_back(name + " start");
  co_await WaitRealtime(wait);
  out.push_back(name + " end");
}

TEST_F(Dispatch, QueuedSequencesMakeOneRunLongDispatcherAndStartInTheOrderQueued) {
  engine.AddScene("A", [](Engine& e) { e.CreateObject("a"); });
  engine.AddScene("B", [](Engine& e) { e.CreateObject("b"); });
  engine.LoadScene("A");
  engine.RunFrame();
  // Loading a scene does not create a dispatcher; the first queued sequence does.
  EXPECT_EQ(MainThreadDispatcher::Find(engine), nullptr);

  std::vector<std::string> log;
  std::thread producer([&] {
    // What is queued is a callable that makes the sequence, not a sequence already made on the
    // producer thread.
    MainThreadDispatcher::Enqueue(queue, [&log] { return Record(log, "first", 0.5); });
    MainThreadDispatcher::Enqueue(queue, [&log] { return Record(log, "second", 0.1); });
  });
  producer.join();
  engine.RunFrame();
  MainThreadDispatcher* dispatcher = MainThreadDispatcher::Find(engine);
  ASSERT_NE(dispatcher, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"first start", "second start"}));

  engine.LoadScene("B");  // the dispatcher and its running sequences survive the load
  // The waits overlap: the second sequence needs 0.1 s and ends before the first with 0.5 s. Run
  // one after the other, they would end in the opposite order.
  engine.RunSeconds(1);
  EXPECT_EQ(MainThreadDispatcher::Find(engine), dispatcher);
  EXPECT_EQ(log, (std::vector<std::string>{"first start", "second start", "second end", "first end"}));
  EXPECT_EQ(engine.FindObjectsOfType<MainThreadDispatcher>().size(), 1u);
}

TEST_F(Dispatch, TheRegisteredTemplateIsUsedWhenNoDispatcherExists) {
  bool fromTemplate = false;
  // The name must match the one looked up for the template. The template adds the component
  // itself, and the count of 1 below shows that no second one is added beside it.
  engine.resources().Register("MainThreadDispatcher", [&](GameObject& o) {
    fromTemplate = true;
    o.AddComponent<MainThreadDispatcher>();
  });
  std::vector<std::string> log;
  MainThreadDispatcher::Enqueue(queue, [&log] { return Record(log, "only", 0); });
  // Two frames cover the start of the sequence and the end of its zero wait.
  engine.RunFrames(2);
  EXPECT_TRUE(fromTemplate);
  EXPECT_EQ(engine.FindObjectsOfType<MainThreadDispatcher>().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"only start", "only end"}));
}

}  // namespace
}  // namespace zorv
