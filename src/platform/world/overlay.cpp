/*
 * Keeps textures in a shared pool, queues draws and paints them in software into an image. An
 * OverlayTexture is a weak handle plus an id, so each pixel call looks its texture up first and
 * does nothing once that or the pool is gone. Writes go to a texture's pixels and show only after
 * Upload; a later write first sets the uploaded picture aside. Render walks the queued draws in
 * order, later ones on top, and finds textures by id at that moment. Screen size and safe area
 * come from a device profile cached against the service registry's serial.
 */
#include "platform/world/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace zorv {

// Pixels that grow without being written: every buffer here is filled or copied in full before
// it is read, so the zero fill of a vector's growth would be wasted on panels of 300,000 pixels.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  // The raw pointer and the sizes are zeroed in the source by hand: a default move would copy them
  // and leave a buffer that looks full but owns nothing.
  PixelBuffer(PixelBuffer&& other) noexcept
      : storage_(std::move(other.storage_)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  PixelBuffer& operator=(PixelBuffer&& other) noexcept {
    storage_ = std::move(other.storage_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  [[nodiscard]] Rgba8* data() const noexcept { return data_; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] Rgba8& operator[](std::size_t i) const noexcept { return data_[i]; }
  void clear() noexcept { size_ = 0; }
  // `count` pixels whose values are not set yet.
  void SetSize(std::size_t count) {
    // Growth replaces the block without copying, so the old pixels are lost and pointers from
    // data() dangle. A count that fits keeps both: with room for 100, SetSize(60) allocates
    // nothing.
    if (count > capacity_) {
      // Bytes begin the lifetime of the pixels in them, which have no set value yet.
      storage_ = std::make_unique_for_overwrite<std::byte[]>(count * sizeof(Rgba8));
      data_ = std::launder(reinterpret_cast<Rgba8*>(storage_.get()));
      capacity_ = count;
    }
    size_ = count;
  }
  void Zero(std::size_t count) {
    SetSize(count);
    std::memset(static_cast<void*>(data_), 0, count * sizeof(Rgba8));
  }
  void CopyFrom(const PixelBuffer& from) {
    SetSize(from.size_);
    if (size_ != 0) std::memcpy(static_cast<void*>(data_), from.data_, size_ * sizeof(Rgba8));
  }

 private:
  std::unique_ptr<std::byte[]> storage_;
  Rgba8* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

struct OverlayTexturePool {
  struct Texture {
    int width = 0, height = 0;
    bool mipmaps = false;
    PixelBuffer pixels;    // what the owner fills; empty while every pixel is still zero
    PixelBuffer uploaded;  // what drawing uses, unless the pixels are
    // The last upload is the pixels as they stand: copied aside only when they are written again.
    bool uploadIsPixels = false;
    [[nodiscard]] std::size_t Count() const noexcept {
      return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    // Empty when never uploaded.
    [[nodiscard]] const PixelBuffer& Shown() const noexcept { return uploadIsPixels ? pixels : uploaded; }
  };
  std::map<std::uint64_t, Texture> live;
  // Ids count up from 1 and are not reused, so the id 0 of an empty or moved-from handle finds
  // nothing, and a queued draw of a freed texture cannot hit a newer one.
  std::uint64_t next = 1;
  std::vector<OverlayTextureEvent> events;
  // The last of them only: a run of days creates and frees textures without end.
  static constexpr std::size_t kKeptEvents = 1000;
  void Note(OverlayTextureEvent event) {
    // Trimming waits until 2000 events are held and then cuts to the last 1000, so the shift is
    // paid once per 1000 notes rather than on each.
    if (events.size() >= 2 * kKeptEvents) events.erase(events.begin(), events.end() - kKeptEvents);
    events.push_back(event);
  }
  // Buffers of freed textures, kept for the next ones: a panel rebuilt on every size report
  // would otherwise map and fault in fresh pages each time.
  std::vector<PixelBuffer> spare;
  static constexpr std::size_t kSpareBuffers = 8;

  void Keep(PixelBuffer& buffer) {
    if (buffer.capacity() == 0 || spare.size() >= kSpareBuffers) return;
    buffer.clear();
    spare.push_back(std::move(buffer));
  }
  // An empty buffer with room for `count`, from the spares when one is big enough.
  PixelBuffer Take(std::size_t count) {
    PixelBuffer buffer;
    auto best = spare.end();
    // Best fit: with spares of 100, 400 and 900 pixels, a request for 300 gets the 400 and leaves
    // the 900 for a larger texture. With no fit the result has no storage, and the first SetSize
    // allocates it.
    for (auto it = spare.begin(); it != spare.end(); ++it)
      if (it->capacity() >= count && (best == spare.end() || it->capacity() < best->capacity())) best = it;
    if (best != spare.end()) {
      buffer = std::move(*best);
      spare.erase(best);
    }
    return buffer;
  }
  // The pixels about to be written: the last upload set aside first if it is them, and every
  // pixel zero if none was written yet (unless all are about to be).
  Rgba8* Writable(Texture& t, bool whole) {
    // The copy has to come before the caller's write, since until now drawing has been reading
    // these same pixels. An upload whose pixels are not written again never pays for it.
    if (t.uploadIsPixels) {
      if (t.uploaded.capacity() < t.pixels.size()) t.uploaded = Take(t.pixels.size());
      t.uploaded.CopyFrom(t.pixels);
      t.uploadIsPixels = false;
    }
    if (t.pixels.empty()) {
      // With `whole` the pixels stay unset, and a recycled buffer may still hold another texture's
      // picture, so the caller must write all of them.
      if (whole) {
        t.pixels.SetSize(t.Count());
      } else {
        t.pixels.Zero(t.Count());
      }
    }
    return t.pixels.data();
  }

  Texture* Find(std::uint64_t id) {
    auto it = live.find(id);
    return it == live.end() ? nullptr : &it->second;
  }
};

namespace {

std::uint8_t Channel(float v) noexcept {
  if (!(v > 0)) return 0;  // NaN too
  // Values from 1 up stop here, so the rounded result below fits a byte: 0.5 gives 127.5, which
  // lround takes to 128.
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// Source over destination, straight alpha.
Rgba8 Blend(Rgba8 dst, Rgba8 src) noexcept {
  if (src.a == 255) return src;
  if (src.a == 0) return dst;
  const float sa = static_cast<float>(src.a) / 255.0f, da = static_cast<float>(dst.a) / 255.0f;
  // Straight alpha stores colours unmultiplied, so each is weighted by its alpha and the sum
  // divided by the resulting one. White with alpha 128 over opaque black: sa = 0.502, oa = 1,
  // channel 128. The return for a clear source above keeps oa over 0.
  const float oa = sa + da * (1 - sa);
  auto mix = [&](std::uint8_t s, std::uint8_t d) {
    return Channel((static_cast<float>(s) / 255.0f * sa + static_cast<float>(d) / 255.0f * da * (1 - sa)) / oa);
  };
  return Rgba8{mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), Channel(oa)};
}

// Pixel columns or rows whose centres fall inside [start, start + length), within [0, limit).
std::pair<int, int> Span(float start, float length, int limit) noexcept {
  // Pixel i has its centre at i + 0.5, so the first one inside is ceil(start - 0.5). Start 0.6
  // with length 1 gives from 1 and to 2: column 1 alone, centred at 1.5. The end is exclusive, so
  // rectangles sharing an edge do not both paint a pixel centred on it.
  const int from = std::max(0, static_cast<int>(std::ceil(start - 0.5f)));
  const int to = std::min(limit, static_cast<int>(std::ceil(start + length - 0.5f)));
  return {from, std::max(from, to)};
}

void FillRect(OverlayImage& image, const Rect& rect, Rgba8 color, const Rect& clip) {
  const float x0 = std::max(rect.x, clip.x), y0 = std::max(rect.y, clip.y);
  const float x1 = std::min(rect.x + rect.width, clip.x + clip.width);
  const float y1 = std::min(rect.y + rect.height, clip.y + clip.height);
  if (x1 <= x0 || y1 <= y0) return;
  const auto [xa, xb] = Span(x0, x1 - x0, image.width);
  const auto [ya, yb] = Span(y0, y1 - y0, image.height);
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      Rgba8& p = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                              static_cast<std::size_t>(x)];
      p = Blend(p, color);
    }
}

}  // namespace

Rgba8 Rgba8::From(const Color& color) noexcept {
  return Rgba8{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

Rgba8 OverlayImage::At(int x, int y) const noexcept {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

// ---- textures --------------------------------------------------------------

OverlayTexture::OverlayTexture(OverlayTexture&& other) noexcept
    : pool_(std::move(other.pool_)), id_(std::exchange(other.id_, 0)) {}

OverlayTexture& OverlayTexture::operator=(OverlayTexture&& other) noexcept {
  // Without the self check, Reset would free the very texture being assigned.
  if (this != &other) {
    Reset();
    pool_ = std::move(other.pool_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

OverlayTexture::operator bool() const noexcept {
  // The lock fails once the overlay's pool is destroyed, so a handle that outlives it turns false
  // instead of dangling.
  auto pool = pool_.lock();
  return pool && pool->Find(id_);
}

int OverlayTexture::Width() const noexcept {
  auto pool = pool_.lock();
  auto* t = pool ? pool->Find(id_) : nullptr;
  return t ? t->width : 0;
}

int OverlayTexture::Height() const noexcept {
  auto pool = pool_.lock();
  auto* t = pool ? pool->Find(id_) : nullptr;
  return t ? t->height : 0;
}

namespace {
// One pixel value over a run by doubling copies: a 4-byte struct fill is not vectorised and panel
// images run to hundreds of thousands of pixels.
void FillPixels(Rgba8* first, std::size_t count, Rgba8 value) noexcept {
  if (count == 0) return;
  first[0] = value;
  std::size_t filled = 1;
  while (filled < count) {
    // Each pass copies the filled part behind itself, and n is never more than filled, so source
    // and target do not overlap, as memcpy demands. For 7 pixels the passes copy 1, 2 and then 3.
    const std::size_t n = std::min(filled, count - filled);
    std::memcpy(first + filled, first, n * sizeof(Rgba8));
    filled += n;
  }
}
}  // namespace

void OverlayTexture::Fill(const Color& color) {
  auto pool = pool_.lock();
  if (auto* t = pool ? pool->Find(id_) : nullptr) FillPixels(pool->Writable(*t, true), t->Count(), Rgba8::From(color));
}

void OverlayTexture::SetPixel(int x, int y, const Color& color) {
  auto pool = pool_.lock();
  auto* t = pool ? pool->Find(id_) : nullptr;
  if (!t || x < 0 || y < 0 || x >= t->width || y >= t->height) return;
  pool->Writable(
      *t, false)[static_cast<std::size_t>(y) * static_cast<std::size_t>(t->width) + static_cast<std::size_t>(x)] =
      Rgba8::From(color);
}

void OverlayTexture::FillRect(int x, int y, int width, int height, const Color& color) {
  auto pool = pool_.lock();
  auto* t = pool ? pool->Find(id_) : nullptr;
  if (!t) return;
  // The rectangle is cut to the texture: x = -2 with width 5 paints columns 0 to 2. An empty
  // remainder returns before Writable, which might otherwise copy an upload aside for no change.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, t->width), y1 = std::min(y + height, t->height);
  if (x0 >= x1 || y0 >= y1) return;
  const Rgba8 value = Rgba8::From(color);
  const auto stride = static_cast<std::size_t>(t->width);
  Rgba8* pixels = pool->Writable(*t, x0 == 0 && y0 == 0 && x1 == t->width && y1 == t->height);
  for (int row = y0; row < y1; ++row)
    FillPixels(pixels + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x0),
               static_cast<std::size_t>(x1 - x0), value);
}

Rgba8 OverlayTexture::GetPixel(int x, int y) const noexcept {
  auto pool = pool_.lock();
  auto* t = pool ? pool->Find(id_) : nullptr;
  if (!t || x < 0 || y < 0 || x >= t->width || y >= t->height || t->pixels.empty()) return {};
  return t->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(t->width) + static_cast<std::size_t>(x)];
}

void OverlayTexture::Upload() {
  auto pool = pool_.lock();
  auto* t = pool ? pool->Find(id_) : nullptr;
  if (!t) return;
  // An untouched texture gets real zero pixels here, because an empty Shown() would make Render
  // treat it as never uploaded.
  if (t->pixels.empty()) t->pixels.Zero(t->Count());
  t->uploadIsPixels = true;  // no copy: drawing reads the pixels until they are written again
  t->uploaded.clear();
  pool->Note({OverlayTextureEvent::Kind::Upload, id_, t->width, t->height});
}

void OverlayTexture::Reset() {
  if (auto pool = pool_.lock()) {
    if (auto it = pool->live.find(id_); it != pool->live.end()) {
      pool->Note({OverlayTextureEvent::Kind::Free, id_, it->second.width, it->second.height});
      pool->Keep(it->second.pixels);
      pool->Keep(it->second.uploaded);
      pool->live.erase(it);
    }
  }
  pool_.reset();
  id_ = 0;
}

// ---- the overlay -----------------------------------------------------------

Overlay::Overlay() : pool_(std::make_shared<OverlayTexturePool>()) {}

OverlayTexture Overlay::CreateTexture(int width, int height, bool mipmaps) {
  if (width < 1 || height < 1) return {};
  const std::uint64_t id = pool_->next++;
  OverlayTexturePool::Texture t;
  t.width = width;
  t.height = height;
  t.mipmaps = mipmaps;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // A recycled block comes back with size 0, which marks the texture as unwritten whatever bytes
  // it still holds.
  t.pixels = pool_->Take(count);  // all zero until written
  pool_->live.emplace(id, std::move(t));
  pool_->Note({OverlayTextureEvent::Kind::Create, id, width, height});
  return OverlayTexture(pool_, id);
}

void Overlay::DrawTexture(const Rect& rect, const OverlayTexture& texture, bool alphaBlend) {
  if (!texture) return;
  OverlayDraw d;
  d.kind = OverlayDrawKind::Texture;
  d.rect = rect;
  d.color = Color::White();
  // The draw holds just the id, so it does not keep the texture alive, and an Upload made before
  // Render shows up in draws already queued.
  d.texture = texture.Id();
  d.alphaBlend = alphaBlend;
  draws_.push_back(std::move(d));
}

void Overlay::DrawRect(const Rect& rect, const Color& color) {
  OverlayDraw d;
  d.kind = OverlayDrawKind::Rect;
  d.rect = rect;
  d.color = color;
  draws_.push_back(std::move(d));
}

void Overlay::DrawLabel(const Rect& rect, std::string text, const LabelStyle& style) {
  OverlayDraw d;
  d.kind = OverlayDrawKind::Label;
  d.rect = rect;
  d.color = style.color;
  d.text = std::move(text);
  d.fontSize = style.fontSize;
  d.bold = style.bold;
  draws_.push_back(std::move(d));
}

const std::vector<OverlayTextureEvent>& Overlay::TextureEvents() const noexcept { return pool_->events; }
std::size_t Overlay::LiveTextures() const noexcept { return pool_->live.size(); }

OverlayImage Overlay::UploadedImage(std::uint64_t texture) const {
  const auto* t = pool_->Find(texture);
  if (!t || t->Shown().empty()) return {};
  const PixelBuffer& shown = t->Shown();
  return OverlayImage{t->width, t->height, std::vector<Rgba8>(shown.data(), shown.data() + shown.size())};
}

void Overlay::SetScreenLookup(const ServiceRegistry* services, ScreenLookup lookup) noexcept {
  services_ = services;
  lookup_ = lookup;
  // All ones stands for no serial seen yet, so the next Device() call runs the new lookup instead
  // of returning the old profile.
  deviceSerial_ = ~std::uint64_t{0};
}

const ScreenProfile* Overlay::Device() const noexcept {
  if (!services_ || !lookup_) return nullptr;
  // A null answer is cached as well; the lookup runs again only when the registry's serial differs
  // from the remembered one.
  if (deviceSerial_ != services_->Serial()) {
    device_ = lookup_(*services_);
    deviceSerial_ = services_->Serial();
  }
  return device_;
}

const ScreenProfile& Overlay::Screen() const noexcept {
  if (const auto* device = Device()) return *device;
  return noDevice_;
}

int Overlay::ScreenWidth() const noexcept { return Screen().width; }
int Overlay::ScreenHeight() const noexcept { return Screen().height; }
float Overlay::Dpi() const noexcept { return Screen().dpi; }
ScreenOrientation Overlay::Orientation() const noexcept { return Screen().orientation; }

SafeArea Overlay::SafeAreaRect() const noexcept {
  const ScreenProfile& s = Screen();
  // Both sides must be positive: a safe area of 1080 by 0 counts as unset, and the whole screen is
  // returned.
  if (s.safeArea.width > 0 && s.safeArea.height > 0) return s.safeArea;
  return SafeArea{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

OverlayImage Overlay::Render(const Color& background) const {
  OverlayImage image;
  // A negative size would turn into a huge std::size_t in the product below.
  image.width = std::max(0, ScreenWidth());
  image.height = std::max(0, ScreenHeight());
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
                      Rgba8::From(background));
  const Rect screen{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
  for (const OverlayDraw& d : draws_) {
    switch (d.kind) {
      case OverlayDrawKind::Rect: FillRect(image, d.rect, Rgba8::From(d.color), screen); break;
      case OverlayDrawKind::Texture: {
        const auto* t = pool_->Find(d.texture);
        if (!t || t->Shown().empty() || d.rect.width <= 0 || d.rect.height <= 0) break;  // freed or never uploaded
        const PixelBuffer& shown = t->Shown();
        const auto [xa, xb] = Span(d.rect.x, d.rect.width, image.width);
        const auto [ya, yb] = Span(d.rect.y, d.rect.height, image.height);
        for (int y = ya; y < yb; ++y) {
          const int ty = std::clamp(static_cast<int>((static_cast<float>(y) + 0.5f - d.rect.y) / d.rect.height *
                                                     static_cast<float>(t->height)),
                                    0, t->height - 1);
          for (int x = xa; x < xb; ++x) {
            // The texture is sampled at the screen pixel's centre, without smoothing. For a
            // texture 2 wide on a rectangle 4 wide from x = 10, x = 11 gives 1.5 / 4 * 2 = 0.75,
            // column 0, and x = 12 gives 1.25, column 1. The clamp catches rounding at the edges.
            const int tx = std::clamp(static_cast<int>((static_cast<float>(x) + 0.5f - d.rect.x) / d.rect.width *
                                                       static_cast<float>(t->width)),
                                      0, t->width - 1);
            const Rgba8 src =
                shown[static_cast<std::size_t>(ty) * static_cast<std::size_t>(t->width) + static_cast<std::size_t>(tx)];
            Rgba8& p = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(x)];
            p = d.alphaBlend ? Blend(p, src) : src;
          }
        }
        break;
      }
      case OverlayDrawKind::Label: {
        if (d.fontSize < 1) break;
        // Text is painted as one box per byte, with no font. At size 10 the advance is 6 and a
        // plain box is 5 wide and 7 high, leaving a gap of one pixel; a bold box fills the 6.
        const float advance = static_cast<float>(d.fontSize) * 0.6f;
        const float glyphWidth = d.bold ? advance : std::max(1.0f, advance - 1);
        const float glyphHeight = static_cast<float>(d.fontSize) * 0.7f;
        float x = d.rect.x;
        for (char c : d.text) {
          // A space draws nothing but still advances. The label's rectangle is the clip, so long
          // text is cut at its edge rather than wrapped.
          if (c != ' ') FillRect(image, Rect{x, d.rect.y, glyphWidth, glyphHeight}, Rgba8::From(d.color), d.rect);
          x += advance;
        }
        break;
      }
    }
  }
  return image;
}

}  // namespace zorv
