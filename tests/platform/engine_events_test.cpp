// Listener lists of the log and the event bus while they are being walked.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace zorv {
namespace {

// The same listener list, reached through either the log or the event bus.
struct Channel {
  const char* name;
  // Returns the id that unlisten takes. The message itself is dropped, so the tests see only that
  // a delivery arrived and in which order.
  std::function<std::size_t(Engine&, std::function<void()>)> listen;
  std::function<void(Engine&, std::size_t)> unlisten;
  std::function<void(Engine&)> send;
};

const Channel kChannels[] = {
    {"log",
     [](Engine& e, std::function<void()> fn) {
       return e.log().AddListener([fn](LogLevel, std::string_view) { fn(); });
     },
     [](Engine& e, std::size_t id) { e.log().RemoveListener(id); }, [](Engine& e) { e.log().Info("line"); }},
    {"event bus",
     [](Engine& e, std::function<void()> fn) { return e.events().AddListener([fn](const EngineEvent&) { fn(); }); },
     [](Engine& e, std::size_t id) { e.events().RemoveListener(id); }, [](Engine& e) { e.events().Emit("tick", {}); }},
};

TEST(EngineEventsTest, ListenerLeavingDuringADeliveryDoesNotCostOthersThatDelivery) {
  for (const Channel& ch : kChannels) {
    SCOPED_TRACE(ch.name);
    Engine engine;
    std::vector<std::string> heard;
    std::size_t once = 0;
    // The callback captures the id by reference, because it is assigned only after listen has
    // returned.
    once = ch.listen(engine, [&] {
      heard.push_back("once");
      // The entry leaves while the list is being walked. The listener behind it must not be
      // skipped, so the first send still reaches both and the second only the one that stayed.
      ch.unlisten(engine, once);
    });
    ch.listen(engine, [&] { heard.push_back("always"); });
    ch.send(engine);
    ch.send(engine);

    EXPECT_EQ(heard, (std::vector<std::string>{"once", "always", "always"}));
  }
}

TEST(EngineEventsTest, ListenerJoiningDuringADeliveryHearsFromTheNextOne) {
  for (const Channel& ch : kChannels) {
    SCOPED_TRACE(ch.name);
    Engine engine;
    std::vector<std::string> heard;
    bool joined = false;
    ch.listen(engine, [&] {
      heard.push_back("first");
      if (joined) return;
      // Set before joining, so later deliveries do not add another late listener. The first send
      // gives one entry and the second gives two.
      joined = true;
      ch.listen(engine, [&] { heard.push_back("late"); });
    });
    ch.send(engine);
    ch.send(engine);

    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "late"}));
  }
}

TEST(EngineEventsTest, ADeliveryFromInsideADeliveryReachesTheListAsItIsAndTheOuterOneGoesOn) {
  for (const Channel& ch : kChannels) {
    SCOPED_TRACE(ch.name);
    Engine engine;
    std::vector<std::string> heard;
    std::size_t first = 0;
    first = ch.listen(engine, [&] {
      heard.push_back("first");
      // Leaving before sending again is what ends the recursion; otherwise the inner delivery
      // would call this listener without end.
      ch.unlisten(engine, first);
      ch.send(engine);  // the inner delivery skips the one that left
    });
    ch.listen(engine, [&] { heard.push_back("second"); });
    ch.send(engine);
    ch.send(engine);

    // The inner delivery gives the first "second", the outer one carries on and gives another, and
    // the separate send adds the third.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second", "second"}));
  }
}

TEST(EngineEventsTest, AThrowingListenerLeavesTheListAsItWas) {
  Engine engine;
  const std::size_t id = engine.events().AddListener([](const EngineEvent&) { throw std::runtime_error("boom"); });
  // Unlike the component hooks, an exception from a listener comes out of Emit to the caller.
  EXPECT_THROW(engine.events().Emit("tick", {}), std::runtime_error);
  // Removal has to take full effect after the throw, which shows that the bus no longer counts
  // itself as being in the middle of a delivery.
  engine.events().RemoveListener(id);
  EXPECT_FALSE(engine.events().HasListeners());

  int heard = 0;
  engine.events().AddListener([&](const EngineEvent&) { ++heard; });
  // A listener added after the failure must hear the very next event.
  engine.events().Emit("tick", {});
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace zorv
