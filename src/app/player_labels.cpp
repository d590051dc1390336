/*
 * Works out the words shown for a named object. Two fixed tables hold labels and panel titles,
 * both searched by Find, and NameInWords splits a name that has no entry. ButtonLabel joins these
 * sources: it tries live text from the button or a child first, then the label table, then the
 * split name. ShownText stands apart and only dresses up a bare figure. No state is kept between
 * calls.
 */
#include "app/player_labels.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/engine/game_object.h"
#include "platform/world/rect_transform.h"
#include "platform/world/ui.h"

namespace zorv {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Keys match exactly, capitals included, so "buyBtn" must stay spelled as it is. If a key is
// entered twice, the first entry wins.
constexpr std::array kLabels{
    // Main menu.
    Entry{"PlayBtn", "Play"},
    Entry{"SettingBtn", "Settings"},
    Entry{"ExitBtn", "Quit"},
    Entry{"RateUsBtn", "Rate us"},
    Entry{"MoreAppsBtn", "More games"},
    Entry{"WatchVideoForCoinsBtn", "Watch ad: +500 coins"},
    Entry{"GarageBtn", "Characters"},
    Entry{"CharactersBtn", "Characters"},
    Entry{"BackBtn", "Back"},
    Entry{"YesBtn", "Quit"},
    Entry{"NoBtn", "Stay"},
    // Modes and the garage.
    Entry{"Mode01Button", "Mode 1: Story"},
    Entry{"Mode02Button", "Mode 2"},
    Entry{"Mode03Button", "Mode 3: Missions"},
    Entry{"Mode02WarningOkBtn", "OK"},
    Entry{"NextBtn", "Next"},
    Entry{"PreviousBtn", "Previous"},
    Entry{"SelectBtn", "Select"},
    Entry{"buyBtn", "Buy"},
    Entry{"watchVideoToUnlockCharacter", "Watch ad: unlock"},
    Entry{"volumeSlider", "Sound effects"},
    Entry{"musicSlider", "Music"},
    // A level.
    Entry{"PauseBtn", "Pause"},
    Entry{"ResumeBtn", "Resume"},
    Entry{"PauseRestartBtn", "Restart"},
    Entry{"PauseHomeBtn", "Home"},
    Entry{"FailRestartBtn", "Try again"},
    Entry{"FailHomeBtn", "Home"},
    Entry{"CompleteHomeBtn", "Home"},
    Entry{"TwoXRewardButton", "Watch ad: double reward"},
    Entry{"FireBtn", "Fire"},
    Entry{"RocketBtn", "Rocket"},
    Entry{"AccelerateBtn", "Gas"},
    Entry{"BrakeBtn", "Brake"},
    Entry{"CarExitButton", "Get out"},
    Entry{"transformButton", "Get in"},
    Entry{"kick", "Hold Fire: the gun aims itself"},
    Entry{"puch", "Rocket: it homes in"},
    Entry{"WinLevelBtn", "Win (test)"},
    Entry{"FailLevelBtn", "Fail (test)"},
    // Ads and promotion.
    Entry{"Accept", "Watch ad"},
    Entry{"Decline", "No thanks"},
    Entry{"btn_Get", "Get it"},
    Entry{"btn_Cross", "Close"},
    Entry{"clickableButton", "More games"},
    Entry{"downloadButton", "Download"},
};

constexpr std::array kTitles{
    Entry{"PauseDialog", "Paused"},
    Entry{"LevelComplete", "Level complete!"},
    Entry{"LevelFail", "Level failed"},
    Entry{"EpisodeSelectionPanel", "Choose a mode"},
    Entry{"LevelSelectPnl", "Choose a level"},
    Entry{"VahicleSelectPnl", "Choose your hero"},
    Entry{"settingPnl", "Settings"},
    Entry{"ExitPanel", "Quit the game?"},
    Entry{"RewardConfirmationPanel", "Free reward"},
    Entry{"WatchVideoToUnlockLevelPanel", "Unlock this level"},
};

// The views point at string literals, so the result outlives the call. An empty view is the sign
// for "no entry", which is why no entry should have an empty text.
std::string_view Find(const auto& table, std::string_view name) noexcept {
  for (const auto& [key, text] : table)
    if (key == name) return text;
  return {};
}

}  // namespace

std::string_view PlayerLabel(std::string_view objectName) noexcept { return Find(kLabels, objectName); }
std::string_view PanelTitle(std::string_view objectName) noexcept { return Find(kTitles, objectName); }

std::string NameInWords(std::string_view name) {
  // At most one ending goes, and only if something is left before it: "PlayBtn" gives "Play",
  // while a name that is just "Btn" stays whole.
  for (std::string_view suffix : {"Btn", "Button", "btn"})
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
      name.remove_suffix(suffix.size());
      break;
    }
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool upper = c >= 'A' && c <= 'Z';
    // A space needs a lower-case letter before the capital, so runs of capitals and digits stay
    // together: "RateUs" gives "Rate Us", but "HUDPanel" is left unsplit.
    const bool afterLower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
    if (upper && afterLower) out += ' ';
    // The capital after an underscore gets no second space, because the character before it is not
    // lower case: "btn_Get" ends up as "Btn Get".
    out += c == '_' ? ' ' : c;
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string ShownText(std::string_view objectName, const std::string& text) {
  // all_of is true for empty text, so without the first test an empty reward would read "+ coins".
  // Text with a sign or comma, such as "1,000", is no bare figure and passes unchanged.
  const bool figure =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (figure && objectName == "LevelWinReward") return "+" + text + " coins";
  return text;
}

std::string ButtonLabel(const GameObject& button, bool inWords) {
  const Text* face = button.GetComponent<Text>();
  if (!face || face->text.empty()) {
    face = nullptr;
    for (std::size_t i = 0; i < button.ChildCount(); ++i) {
      const GameObject* child = button.Child(i);
      // Only direct children that are active and have no RectTransform are candidates; the first
      // of them with non-empty text wins.
      if (!child->ActiveSelf() || child->GetComponent<RectTransform>()) continue;
      if (const auto* t = child->GetComponent<Text>(); t && !t->text.empty()) {
        face = t;
        break;
      }
    }
  }
  // The content's own words first: they change as the game goes ("REWARD IN 5s").
  if (face) return face->text;
  // With `inWords` false, a button with neither text nor entry gives an empty string, so a caller
  // can tell that it has no label.
  if (const std::string_view table = PlayerLabel(button.Name()); !table.empty()) return std::string(table);
  return inWords ? NameInWords(button.Name()) : std::string();
}

}  // namespace zorv
