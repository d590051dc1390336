#pragma once
// The playable levels as the editor would make them: the desert environment, the ten story
// levels of mode 1 ("Mode01/level01".."Mode01/level010"), the ten free-play arenas of mode 2
// ("Mode02/level01".."Mode02/level010"), and the weapon templates the levels spawn.
//
// Every level holds, by name: "Player" (tagged "Player", with its ThirdPersonController), a
// chain of route markers (FinalDestination) of which only the first shows at the start, and
// "LevelEnd", the trigger that wins the level. Enemies are tagged "Enemy".
namespace zorv {

class Engine;

// Registers "Assets/Desert2", the twenty level resources and their templates ("Weapons/...",
// "UI/MapMidPoint"); registering again replaces earlier templates of the same path.
void RegisterLevels(Engine& e);

}  // namespace zorv
