#pragma once
// How the leaving scene tells the loading scene where to go next. Lives for the process.
#include <string>

namespace zorv {

struct currentSceneChangeDetails {
  static std::string sceneName;       // "MainMenu"
  static bool ShowAd;                 // false: next non-first loading visit shows an interstitial
  static bool firstOpen;              // true: next loading visit is the first of the process
  static bool GotoModesFromGameplay;  // false: main menu opens on its mode selection panel
};

}  // namespace zorv
