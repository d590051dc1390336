#include "app/window/window_play.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/game_session.h"
#include "app/play_command.h"
#include "app/screen_capture.h"
#include "app/wall_clock_pacer.h"
#include "app/window/frame_renderer.h"
#include "app/window/input_router.h"
#include "app/window/png_writer.h"
#include "platform/services/ads_sdk_sandbox.h"
#include "platform/world/screen.h"

namespace zorv {

namespace {

bool HeadlessDriver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver) return false;
  const std::string_view d(driver);
  return d == "offscreen" || d == "dummy";
}

// A variable set to an empty string counts as no display, the same as an unset one.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// Releases in reverse order of creation: the renderer belongs to the window, and both need SDL
// still running. Null members are skipped, so it also cleans up a setup that stopped halfway.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~SdlWindow() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// The running window: pictures on request, the scenario's `screenshot` included.
class WindowHost final {
 public:
  WindowHost(const PlayOptions& options, SdlWindow& sdl, std::ostream& err)
      : options_(options),
        sdl_(sdl),
        err_(err),
        headless_(HeadlessDriver()),
        renderer_(sdl.renderer, sdl.window),
        pacer_(1.0 / static_cast<double>(options.fps)) {}

  void Started(GameSession& session) {
    session_ = &session;
    router_ = std::make_unique<InputRouter>(session, renderer_);
    router_->onScreenshotKey = [this] {
      const std::string file = fmt::format("zorv-{:.2f}s.png", session_->Now());
      if (Capture(file)) err_ << "zorv: screenshot " << file << "\n";
    };
    Engine& engine = session.engine();
    FitScreen();
    // A person decides when a full-screen ad ends; a script or a picture run keeps the world's player.
    if (options_.script.empty() && !headless_)
      if (AdsSdkSandbox* sandbox = AdsSdkSandbox::Of(engine))
        sandbox->SetPlayerPolicy(AdPlayerPolicy{AdPlayerAction::Stay, 0});
    engine.services().Set<ScreenCapture>(std::make_unique<Capturer>(*this));
  }

  void BeforeFrame() {
    if (!session_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        closed_ = true;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FitScreen();
      renderer_.ProcessEvent(event);
      router_->OnEvent(event);
    }
    router_->BeforeFrame(session_->engine().settings().frameStep);
    // The game asks the screen to stay awake (the ad controller's start-up): the desktop's
    // screen saver stays off while it is asked.
    if (Screen::KeptAwake() == (SDL_IsScreenSaverEnabled() == SDL_TRUE))
      Screen::KeptAwake() ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    const bool due = next_ < options_.screenshots.size() && options_.screenshots[next_].first <= session_->Now() + 1e-9;
    // Without a display nobody looks: only the pictures asked for are drawn.
    if (!headless_ || due) Draw();
    while (next_ < options_.screenshots.size() && options_.screenshots[next_].first <= session_->Now() + 1e-9) {
      Write(options_.screenshots[next_].second);
      ++next_;
    }
    if (!headless_) {
      SDL_RenderPresent(sdl_.renderer);
      pacer_.WaitForNextFrame();
    }
    // A picture run ends after its last picture unless a script or --seconds says more.
    if (headless_ && !options_.screenshots.empty() && next_ == options_.screenshots.size() && options_.script.empty() &&
        !options_.seconds)
      closed_ = true;
  }

  [[nodiscard]] bool Closed() const noexcept { return closed_; }
  [[nodiscard]] bool Failed() const noexcept { return failed_; }

  // Draws the frame as it stands now and writes it; false (and a line said) when it failed.
  bool Capture(const std::filesystem::path& file) {
    Draw();
    return Write(file);
  }
  // Unlike Capture, hands the error text back to the caller and leaves failed_ alone; an empty
  // optional means the file was written.
  std::optional<std::string> CaptureMessage(const std::filesystem::path& file) {
    Draw();
    return WritePng(ReadPicture(sdl_.renderer), file);
  }

 private:
  class Capturer final : public ScreenCapture {
   public:
    explicit Capturer(WindowHost& host) : host_(host) {}
    std::optional<std::string> Capture(const std::filesystem::path& file) override {
      return host_.CaptureMessage(file);
    }

   private:
    WindowHost& host_;
  };

  void Draw() {
    FrameSettings settings;
    settings.debug = options_.debug;
    settings.hovered = router_ ? router_->Hovered() : nullptr;
    renderer_.Draw(session_->engine(), settings);
  }

  // Saves what is already drawn, without drawing. A failure does not stop the run, and BeforeFrame
  // moves on without a retry.
  bool Write(const std::filesystem::path& file) {
    if (auto error = WritePng(ReadPicture(sdl_.renderer), file)) {
      err_ << "zorv: screenshot: " << *error << "\n";
      failed_ = true;
      return false;
    }
    return true;
  }

  // Asks for the renderer's size in pixels, which can differ from the window's size on
  // high-density screens. If the query fails, the game keeps its previous screen size.
  void FitScreen() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_.renderer, &w, &h) == 0) FitGameScreen(session_->engine(), w, h);
  }

  const PlayOptions& options_;
  SdlWindow& sdl_;
  std::ostream& err_;
  bool headless_;
  FrameRenderer renderer_;
  WallClockPacer pacer_;
  GameSession* session_ = nullptr;
  std::unique_ptr<InputRouter> router_;
  // Index of the first requested picture not yet handled.
  std::size_t next_ = 0;
  bool closed_ = false;
  bool failed_ = false;
};

}  // namespace

int RunWindowPlay(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  if (!HeadlessDriver() && !HasDisplay()) {
    err << "zorv: --window needs a display (DISPLAY is unset); SDL_VIDEODRIVER=offscreen draws without one\n";
    return kUsageExitCode;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    err << "zorv: --window: cannot open the display: " << SDL_GetError() << "\n";
    return kUsageExitCode;
  }
  // Nobody can close a window that is not shown: say how this run ends.
  if (HeadlessDriver() && !options.seconds && options.script.empty() && options.screenshots.empty())
    err << "zorv: --window without a display and without --seconds runs until stopped (Ctrl-C); --seconds S bounds "
           "it\n";
  SdlWindow sdl;
  const int width = options.windowWidth > 0 ? options.windowWidth : (options.portrait ? 720 : 1280);
  const int height = options.windowHeight > 0 ? options.windowHeight : (options.portrait ? 1280 : 720);
  const bool headless = HeadlessDriver();
  sdl.window = SDL_CreateWindow("Zorv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
  if (!sdl.window) {
    err << "zorv: --window: cannot open a window: " << SDL_GetError() << "\n";
    return kUsageExitCode;
  }
  // The GPU draws where there is one; without a display the software renderer draws, the same
  // pixels on every machine. A renderer asked for by name is that one or an error.
  const WindowRenderer choice = options.renderer;
  if (choice == WindowRenderer::Accelerated || (choice == WindowRenderer::Automatic && !headless))
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
  if (!sdl.renderer && choice == WindowRenderer::Accelerated) {
    err << "zorv: --window: no accelerated renderer here (" << SDL_GetError()
        << "); --renderer software draws without one\n";
    return kUsageExitCode;
  }
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl.renderer) {
    err << "zorv: --window: cannot draw in the window: " << SDL_GetError() << "\n";
    return kUsageExitCode;
  }

  WindowHost host(options, sdl, err);
  PlayFrontEnd frontEnd;
  frontEnd.started = [&host](GameSession& session) { host.Started(session); };
  frontEnd.beforeFrame = [&host] { host.BeforeFrame(); };
  frontEnd.closed = [&host] { return host.Closed(); };
  const int code = RunPlay(options, in, out, err, {}, &frontEnd);
  if (code == 0 && host.Failed()) return kUsageExitCode;
  return code;
}

}  // namespace zorv
