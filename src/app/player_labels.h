#pragma once
// The words a player reads on a control or over a panel, by its object's name: the window draws
// them and the terminal player prints them beside the names `press` takes. Object names stay
// as the content gives them; only what is read changes.
#include <string>
#include <string_view>

namespace zorv {

class GameObject;

// The table's label for a button, slider or notice named so; empty when it has none.
[[nodiscard]] std::string_view PlayerLabel(std::string_view objectName) noexcept;
// A panel's title ("Paused" over "PauseDialog"); empty when it shows none.
[[nodiscard]] std::string_view PanelTitle(std::string_view objectName) noexcept;
// What a button reads: its own face text, else a text child's, else the table's, else (with
// `inWords`) its name in words ("WatchVideoForCoinsBtn" is "Watch Video For Coins").
[[nodiscard]] std::string ButtonLabel(const GameObject& button, bool inWords = true);
// What a text the game fills in reads on screen: a bare figure gets the words that say what it
// counts ("1000" on the level-complete panel reads "+1000 coins"); any other text as it is.
[[nodiscard]] std::string ShownText(std::string_view objectName, const std::string& text);
// "WatchVideoForCoinsBtn" as words: "Watch Video For Coins".
[[nodiscard]] std::string NameInWords(std::string_view name);

}  // namespace zorv
