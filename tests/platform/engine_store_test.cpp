// Progress a frame changes reaches the file by the end of that frame, in one transaction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/services/progress_store.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// Sets the given keys in its per-frame call on one chosen frame.
class WinsOnFrame : public Component {
 public:
  std::uint64_t frame = 0;

 private:
  void OnUpdate() override {
    if (engine().clock().FrameCount() != frame) return;
    engine().store().SetInt("Coins", 2000);
    engine().store().SetInt("clearLevelsMode01", 1);
    engine().store().SetInt("Coins", 3000);
  }
};

class EngineStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zorv_engine_store_" + std::to_string(getpid()));
    fs::remove_all(dir);
    file = dir / "progress.sqlite";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // What another process would read from the file right now.
  static int32_t OnDisk(const fs::path& path, std::string_view key) {
    ProgressStore store;
    EXPECT_TRUE(store.Open(path));
    return store.GetInt(key, -1);
  }

  fs::path dir;
  fs::path file;
};

TEST_F(EngineStoreTest, AFrameThatChangesProgressWritesItOnceBeforeTheNextFrame) {
  Engine engine;
  ASSERT_TRUE(engine.store().Open(file));
  int flushes = 0;
  engine.events().AddListener([&](const EngineEvent& event) { flushes += event.type == "flush" ? 1 : 0; });
  engine.CreateObject("Winner").AddComponent<WinsOnFrame>().frame = 3;

  engine.RunFrames(2);
  EXPECT_EQ(flushes, 0) << "frames that change nothing write nothing";
  engine.RunFrame();  // frame 3: no pause, no quit, no explicit flush
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(engine.store().DirtyCount(), 0u);
  EXPECT_EQ(OnDisk(file, "Coins"), 3000);
  EXPECT_EQ(OnDisk(file, "clearLevelsMode01"), 1);
  engine.RunFrames(3);
  EXPECT_EQ(flushes, 1);
}

// Reads the file from inside the frame, as a kill in the middle of it would leave it.
class ReadsTheDisk : public Component {
 public:
  fs::path file;
  int32_t seen = -2;

 private:
  void OnUpdate() override {
    ProgressStore store;
    seen = store.Open(file) ? store.GetInt("Coins", -1) : -3;
  }
};

TEST_F(EngineStoreTest, ChangesMadeBetweenFramesAreWrittenBeforeTheNextFrameStarts) {
  Engine engine;
  ASSERT_TRUE(engine.store().Open(file));
  engine.RunFrame();
  auto& reader = engine.CreateObject("Reader").AddComponent<ReadsTheDisk>();
  reader.file = file;
  engine.RunFrame();
  engine.store().SetInt("Coins", 1500);  // a press or a scenario's "set int" lands between frames
  engine.RunFrame();
  EXPECT_EQ(reader.seen, 1500);
}

}  // namespace
}  // namespace zorv
