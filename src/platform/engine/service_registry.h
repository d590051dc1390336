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

// The engine's moments a service may act on, so the engine itself names no service (the store
// flushes, the overlay starts a new frame's draws). Every service that is one gets each call, in
// registration order.
class ServiceHooks {
 public:
  enum Moment : unsigned { kFrameStart = 1, kOverlayBegin = 2, kFrameEnd = 4, kPause = 8, kQuit = 16, kEvery = 31 };
  virtual ~ServiceHooks() = default;
  // The moments this service acts on: a moment no service wants costs the frame no walk.
  [[nodiscard]] virtual unsigned Moments() const noexcept { return kEvery; }
  virtual void OnFrameStart(Engine&) {}    // first of a frame: what changed between frames
  virtual void OnOverlayBegin(Engine&) {}  // just before the overlay hooks draw
  virtual void OnFrameEnd(Engine&) {}      // last of a frame, after deferred destruction
  virtual void OnPause(Engine&) {}         // after the components heard of a pause
  virtual void OnQuit(Engine&) {}          // after the components' quit hooks
};

class ServiceRegistry {
 public:
  using Hook = void (ServiceHooks::*)(Engine&);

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
    ServiceHooks* hooks = nullptr;
    if constexpr (std::is_polymorphic_v<T>) {
      frame = dynamic_cast<FrameService*>(service.get());
      hooks = dynamic_cast<ServiceHooks*>(service.get());
    }
    Entry entry{KeyOf<T>(), service.get(), frame, hooks, Holder(service.release(), &Delete<T>)};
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
  // `hook` of every service that is a ServiceHooks, in registration order, each guarded; `name`
  // says which in a failure line. A service created during the call gets the next one.
  void RunHooks(Hook hook, ServiceHooks::Moment moment, const char* name, Engine& engine) {
    if (hooksSerial_ == serial_ && (hookMoments_ & moment) == 0) return;  // most frames
    RunHooksOf(hook, name, engine);
  }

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
    ServiceHooks* hooks;
    Holder holder;
  };
  template <class T>
  static void Delete(void* p) {
    delete static_cast<T*>(p);
  }
  void Remove(const void* key);
  void RunHooksOf(Hook hook, const char* name, Engine& engine);
  // Calls `call` for each service whose `field` is set, as of a snapshot taken before the first.
  template <class S, class Call>
  void RunEach(std::vector<S*>& list, std::uint64_t& listSerial, S* Entry::*field, std::vector<S*>& scratch, Call call);

  std::vector<Entry> entries_;
  std::vector<Holder> retired_;
  std::vector<FrameService*> scratch_;  // a nested walk's own snapshot of the frame services
  int phaseDepth_ = 0;
  std::uint64_t serial_ = 0;
  std::vector<FrameService*> frames_;  // the frame services in order, as of framesSerial_
  std::uint64_t framesSerial_ = ~std::uint64_t{0};
  std::vector<ServiceHooks*> hooks_;  // the hook services in order, as of hooksSerial_
  std::vector<ServiceHooks*> hookScratch_;
  unsigned hookMoments_ = 0;  // what the services of hooks_ act on
  std::uint64_t hooksSerial_ = ~std::uint64_t{0};
};

}  // namespace zorv
