#pragma once
// Static settings helpers of the alternative menu. None of them flushes.
namespace zorv {

class Constant {
 public:
  [[nodiscard]] static bool GetMusicStatus();  // true when "MenuMusic" is 1
  static void SetMusicStatus(bool off);
  [[nodiscard]] static bool GetSoundStatus();  // true when "Sound" is 1
  static void SetSoundStatus(bool off);
};

}  // namespace zorv
