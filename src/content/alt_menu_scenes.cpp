#include "content/scenes.h"
#include "platform/engine/engine.h"

// Placeholder scenes until the alternative menu lands.
namespace zorv {

void AddMenuShowcase(Engine&) {}
void BuildStartMenu(Engine& e) { e.CreateObject("StartMenuCanvas"); }
void BuildLevels(Engine& e) { e.CreateObject("LevelsCanvas"); }
void BuildLegacyLoading(Engine& e) { e.CreateObject("LoadingCanvas"); }
void BuildLegacyStartMenu(Engine& e) { e.CreateObject("StartMenuCanvas"); }

}  // namespace zorv
