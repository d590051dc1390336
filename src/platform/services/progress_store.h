#pragma once
// Persistent typed key-value store for player progress, backed by one SQLite file.
// Reads and writes only touch memory; Flush() is the one place that hits the disk.
// Not thread-safe: a service of the engine (Engine::store()) on the main thread, which flushes
// through the engine's service hooks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/service_registry.h"

namespace zorv {

struct StoreValue {
  enum class Kind : int { Int = 0, Float = 1, String = 2 };
  Kind kind = Kind::Int;
  int32_t i = 0;
  float f = 0.0f;
  std::string s;

  [[nodiscard]] static StoreValue Int(int32_t v);
  [[nodiscard]] static StoreValue Float(float v);
  [[nodiscard]] static StoreValue String(std::string_view v);
  // Int as decimal, Float as the shortest text that reads back to the same float, String as is.
  [[nodiscard]] std::string ToText() const;
  // Compares the kind and the field that kind uses; the unused fields do not matter.
  [[nodiscard]] bool operator==(const StoreValue& other) const;
};

class ProgressStore : public ServiceHooks {
 public:
  ProgressStore();            // in memory until Open succeeds
  ~ProgressStore() override;  // does not flush: the hooks below flush on pause and quit
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  // Opens or creates the store file, creating its parent folders. A damaged or foreign file is
  // moved aside and replaced by a fresh store. Returns false when it falls back to memory.
  // Unflushed changes made before Open are kept and win over the file's values.
  // A file that cannot be written (it or its folder read-only) is loaded into memory, said so
  // in one line, and never written; Open still returns false then.
  bool Open(const std::filesystem::path& file);
  [[nodiscard]] bool IsPersistent() const noexcept;
  [[nodiscard]] bool IsReadOnly() const noexcept { return readOnly; }
  // The last Open found a damaged file, moved it aside and started an empty store.
  [[nodiscard]] bool ReplacedDamagedFile() const noexcept { return replacedDamaged; }

  // A key stored with another kind reads as the default.
  [[nodiscard]] int32_t GetInt(std::string_view key, int32_t def = 0) const;
  [[nodiscard]] float GetFloat(std::string_view key, float def = 0.0f) const;
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view def = {}) const;
  [[nodiscard]] bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int32_t v);
  void SetFloat(std::string_view key, float v);
  void SetString(std::string_view key, std::string_view v);

  // Commits every dirty key in one transaction. True on success or when nothing is dirty;
  // false when the write failed (keys stay dirty) or the store lives in memory only.
  bool Flush();
  // The flush at quit: there is no next one, so a failure names what is lost.
  bool FinalFlush();
  // The flush at the end of a frame: it never waits for a lock another program holds on the
  // file (the game would stall); a busy or failing store keeps its changes for the next one.
  bool FrameFlush();

  [[nodiscard]] std::vector<std::pair<std::string, StoreValue>> Entries() const;  // sorted by key
  [[nodiscard]] std::size_t DirtyCount() const noexcept;

  std::function<void(std::string_view key, const StoreValue&)> onSet;  // called on every Set
  std::function<void()> onFlush;                                       // called after a flush that wrote
  std::function<void(const std::string& message)> onError;             // clear, human-readable lines

  // As a service: what changed is written at both ends of a frame (one transaction however many
  // keys changed), on pause, and once more at quit.
  [[nodiscard]] unsigned Moments() const noexcept override { return kFrameStart | kFrameEnd | kPause | kQuit; }
  void OnFrameStart(Engine&) override {
    if (!dirtyKeys.empty()) (void)FrameFlush();
  }
  void OnFrameEnd(Engine&) override {
    if (!dirtyKeys.empty()) (void)FrameFlush();
  }
  void OnPause(Engine&) override { (void)Flush(); }
  void OnQuit(Engine&) override { (void)FinalFlush(); }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  struct Slot {
    StoreValue value;
    bool dirty = false;
  };
  // Transparent lookup so string_view keys do not allocate.
  using Table = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;
  struct Connection;

  void Set(std::string_view key, StoreValue value);
  enum class FlushKind { Point, Final, Frame };
  bool Flush(FlushKind kind);
  [[nodiscard]] const StoreValue* Find(std::string_view key) const;
  void Report(const std::string& message) const;

  Table table;
  // Node pointers stay valid across rehashing, and keys are never erased while dirty.
  std::vector<Table::value_type*> dirtyKeys;
  std::unique_ptr<Connection> connection;
  std::filesystem::path filePath;
  bool flushFailing = false;  // one error line per run of failed flushes
  bool readOnly = false;
  bool replacedDamaged = false;
};

}  // namespace zorv
