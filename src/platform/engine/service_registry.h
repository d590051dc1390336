#pragma once
// Services the engine owns: one instance per type, created on demand or put in by the game or a
// test, destroyed with the Engine in reverse order of creation. A new Engine starts with none,
// so no service state outlives its "process".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace zorv {

class Engine;

// A service that does work in the frame's service phase (after start hooks, before physics).
class FrameService {
 public:
  virtual ~FrameService() = default;
  virtual void ServicePhase(Engine& engine) = 0;
};

class ServiceRegistry {
 public:
  ServiceRegistry() = default;
  ~ServiceRegistry() { Clear(); }
  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;

  // nullptr when absent.
  template <class T>
  [[nodiscard]] T* Find() const noexcept {
    const void* key = KeyOf<T>();
    for (const Entry& e : entries_)
      if (e.key == key) return static_cast<T*>(e.object);
    return nullptr;
  }
  // Changes whenever a service is put in, replaced or removed: a pointer found before is still
  // the one a lookup would give while it holds.
  [[nodiscard]] std::uint64_t Serial() const noexcept { return serial_; }

  // Creates a T, replacing an existing one.
  template <class T, class... A>
  T& Emplace(A&&... args) {
    return Set<T>(std::make_unique<T>(std::forward<A>(args)...));
  }

  // Puts a service in under the key T (an interface works: Set<HttpClient>(scripted client)),
  // replacing an existing one. The new one counts as created now.
  template <class T>
  T& Set(std::unique_ptr<T> service) {
    T& ref = *service;
    FrameService* frame = nullptr;
    if constexpr (std::is_polymorphic_v<T>) frame = dynamic_cast<FrameService*>(service.get());
    Entry entry{KeyOf<T>(), service.get(), frame, Holder(service.release(), &Delete<T>)};
    Remove(entry.key);
    entries_.push_back(std::move(entry));
    ++serial_;
    return ref;
  }

  // Default-constructs a T on first use.
  template <class T>
  T& GetOrCreate() {
    if (T* found = Find<T>()) return *found;
    return Emplace<T>();
  }

  // Every service that is a FrameService, in registration order. A service created during the
  // phase gets its first call next frame; one replaced during the phase is destroyed after it.
  void RunServicePhase(Engine& engine);

  [[nodiscard]] std::size_t Count() const noexcept { return entries_.size(); }
  // Destroys every service, newest first.
  void Clear() noexcept;

 private:
  using Holder = std::unique_ptr<void, void (*)(void*)>;
  // A key per type: the address of a per-type constant, so a lookup compares pointers only
  // (type_info comparisons may compare names).
  template <class T>
  struct Tag {
    static constexpr char kKey = 0;
  };
  template <class T>
  static const void* KeyOf() noexcept {
    return &Tag<T>::kKey;
  }

  struct Entry {
    const void* key;
    void* object;
    FrameService* frame;
    Holder holder;
  };
  template <class T>
  static void Delete(void* p) {
    delete static_cast<T*>(p);
  }
  void Remove(const void* key);

  std::vector<Entry> entries_;
  std::vector<Holder> retired_;
  std::vector<FrameService*> scratch_;  // replaced while their service phase may still be running
  int phaseDepth_ = 0;
  std::uint64_t serial_ = 0;
  std::vector<FrameService*> frames_;  // the frame services in order, as of framesSerial_
  std::uint64_t framesSerial_ = ~std::uint64_t{0};
};

}  // namespace zorv
