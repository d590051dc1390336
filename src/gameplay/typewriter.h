#pragma once
// Types its label's text out again letter by letter, then runs OnTextEnd.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event_list.h"
#include "platform/world/ui.h"

namespace zorv {

class Typewriter : public Component {
 public:
  Handle<Text> typingText;    // the object's own label, taken when created
  std::string sentence;       // the label's text when created
  float typingSpeed = 0.05f;  // seconds after each letter
  EventList OnTextEnd;

 private:
  void OnCreate() override;
  void OnStart() override;
  Sequence TypeSentence();
};

}  // namespace zorv
