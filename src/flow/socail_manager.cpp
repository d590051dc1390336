/*
 * Passes each button action straight on to the engine, with the link or scene name unchanged.
 */
#include "flow/socail_manager.h"

#include "platform/engine/engine.h"

namespace zorv {

void SocailManager::openThisLink(const std::string& link) { engine().application().OpenURL(link); }

void SocailManager::gotoLevel(const std::string& levelName) { engine().LoadScene(levelName); }

void SocailManager::quitGame() { engine().Quit(); }

}  // namespace zorv
