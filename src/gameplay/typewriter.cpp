#include "gameplay/typewriter.h"

#include <cstddef>

#include "platform/engine/game_object.h"

namespace zorv {
namespace {

// Bytes of the UTF-8 letter that starts with `lead`, so accented letters appear whole.
std::size_t LetterLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

void Typewriter::OnCreate() {
  if (Text* label = GetComponent<Text>()) {
    typingText = label->HandleAs<Text>();
    sentence = label->text;
  }
}

void Typewriter::OnStart() {
  if (typingText) typingText->text.clear();
  StartSequence(TypeSentence());
}

Sequence Typewriter::TypeSentence() {
  const std::string text = sentence;  // a later change of the field does not rewrite this run
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = LetterLength(static_cast<unsigned char>(text[i]));
    if (typingText) typingText->text.append(text, i, n);
    i += n;
    co_await Wait(typingSpeed);
  }
  OnTextEnd.Invoke();
}

}  // namespace zorv
