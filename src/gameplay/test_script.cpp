/*
 * Loads the test scene by its name on request.
 */
#include "gameplay/test_script.h"

#include "platform/engine/engine.h"

namespace zorv {

void TestScript::Restart() { engine().LoadScene("Gameplay Test"); }

}  // namespace zorv
