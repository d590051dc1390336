// The engine's shortcuts to the services it declares but cannot know (they stand above it):
// each is found in the registry, or created there and wired to this engine on first use.
#include "platform/engine/engine.h"
#include "platform/services/device_info.h"
#include "platform/services/progress_store.h"
#include "platform/world/overlay.h"

namespace zorv {

ProgressStore& Engine::FindStore() {
  if (ProgressStore* found = services_.Find<ProgressStore>()) {
    store_ = found;
    storeSerial_ = services_.Serial();
    return *found;
  }
  ProgressStore& store = services_.Emplace<ProgressStore>();
  store.onSet = [this](std::string_view key, const StoreValue& v) {
    if (!events_.HasListeners()) return;
    EventValue value;
    switch (v.kind) {
      case StoreValue::Kind::Int: value = static_cast<std::int64_t>(v.i); break;
      case StoreValue::Kind::Float: value = static_cast<double>(v.f); break;
      case StoreValue::Kind::String: value = v.s; break;
    }
    events_.Emit(EngineEvent{"store", {{"key", std::string(key)}, {"value", value}}});
  };
  store.onFlush = [this] { events_.Emit("flush", {}); };
  store.onError = [this](const std::string& message) { log_.Error(message); };
  store_ = &store;
  storeSerial_ = services_.Serial();
  return store;
}

Overlay& Engine::FindOverlay() {
  if (Overlay* found = services_.Find<Overlay>()) {
    overlay_ = found;
    overlaySerial_ = services_.Serial();
    return *found;
  }
  Overlay& overlay = services_.Emplace<Overlay>();
  // Screen, density and safe area come from the device service.
  overlay.SetScreenLookup(&services_, [](const ServiceRegistry& services) -> const ScreenProfile* {
    const auto* device = services.Find<DeviceInfo>();
    return device ? &device->Screen() : nullptr;
  });
  overlay_ = &overlay;
  overlaySerial_ = services_.Serial();
  return overlay;
}

}  // namespace zorv
