/*
 * Keeps the screen size and density in process-wide variables, and registers one function that
 * restores their defaults and one that describes their current values.
 */
#include "platform/world/screen.h"

#include <string>

#include "platform/engine/process_statics.h"

namespace zorv {
namespace {
int gWidth = Screen::kDefaultWidth;
int gHeight = Screen::kDefaultHeight;
float gDensity = Screen::kDefaultDensity;

const bool kStaticsRegistered = ProcessStatics::Register([] {
  gWidth = Screen::kDefaultWidth;
  gHeight = Screen::kDefaultHeight;
  gDensity = Screen::kDefaultDensity;
}, [] { return "screen " + std::to_string(gWidth) + "x" + std::to_string(gHeight) + " at " + std::to_string(gDensity); });
}  // namespace

int Screen::Width() noexcept { return gWidth; }
int Screen::Height() noexcept { return gHeight; }
float Screen::Density() noexcept { return gDensity; }

void Screen::SetSize(int width, int height) noexcept {
  // One bad side rejects the whole call, so width and height never change separately.
  if (width < 1 || height < 1) return;
  gWidth = width;
  gHeight = height;
}

void Screen::SetDensity(float density) noexcept {
  // NaN fails this comparison too and is ignored.
  if (density > 0) gDensity = density;
}

}  // namespace zorv
