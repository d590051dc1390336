#pragma once
// Scene builders, one file per scene or group of scenes, registered in build order by
// RegisterGameContent.
namespace zorv {

class Engine;
class Resources;

// The first scene: the ad controller and its listener, which lead on to the logo splash.
void BuildAdsStartUp(Engine& e);
// "RemoteDeviceSettings", "MainThreadDispatcher", "AdsLoadingUI" and the two notices.
void RegisterAdTemplates(Resources& resources);

// The persistent audio manager with its music sets and named effects (copies remove themselves).
void AddSoundManager(Engine& e);

void BuildMainMenu(Engine& e);
void BuildGamePlay(Engine& e);

// The menu's hero model and showcase camera, placed in the main menu.
void AddMenuShowcase(Engine& e);

// The alternative menu and its legacy screens.
void BuildStartMenu(Engine& e);        // "StartMenu": Menus_Script_Handler and the jet selection
void BuildLevels(Engine& e);           // "levels": LevelLockManager
void BuildLegacyLoading(Engine& e);    // "loading"
void BuildLegacyStartMenu(Engine& e);  // "startMenu"

}  // namespace zorv
