#pragma once
// Everything an editor would make: the build list of scenes and the resources, in code.
namespace zorv {

class Engine;

// Registers the build list (the logo splash first) and every resource template.
void RegisterGameContent(Engine& engine);

// Name of the first scene of the build, which a run starts with.
inline constexpr const char* kFirstSceneName = "SplashLogo";

}  // namespace zorv
