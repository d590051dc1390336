#pragma once
// Everything an editor would make: the build list of scenes and the resources, in code.
namespace zorv {

class Engine;

// Registers the build list (the ads start-up scene first, then the logo splash) and every
// resource template.
void RegisterGameContent(Engine& engine);

// Name of the first scene of the build, which a run starts with.
inline constexpr const char* kFirstSceneName = "AdsStartUp";
// The logo splash, which the first scene leads to.
inline constexpr const char* kSplashSceneName = "SplashLogo";

}  // namespace zorv
