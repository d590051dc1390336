#include "platform/services/json_reader.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace zorv {

namespace {

using nlohmann::json;

// Where the parser is: one entry per open object or array.
struct Level {
  bool array = false;
  std::string key;        // the member being read, in an object
  std::size_t index = 0;  // the element being read, in an array
};

struct TooDeep {
  std::string member;
};

// A path of a hundred levels says no more than one of ten.
constexpr std::size_t kLevelsNamed = 12;

std::string PathOf(const std::vector<Level>& levels) {
  std::string path;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i == kLevelsNamed) {
      path += "...";
      break;
    }
    const Level& level = levels[i];
    if (level.array) {
      path += "[" + std::to_string(level.index) + "]";
    } else {
      if (!path.empty()) path += '.';
      path += level.key;
    }
  }
  return path.empty() ? std::string("(top)") : path;
}

}  // namespace

bool ReadJson(std::string_view text, json& out, std::string& error, int maxDepth) {
  std::vector<Level> levels;
  const auto next = [&levels] {
    if (!levels.empty() && levels.back().array) ++levels.back().index;
  };
  const json::parser_callback_t follow = [&](int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        if (depth >= maxDepth) throw TooDeep{PathOf(levels)};
        levels.push_back({event == json::parse_event_t::array_start, {}, 0});
        break;
      case json::parse_event_t::key:
        if (!levels.empty() && parsed.is_string()) levels.back().key = parsed.get<std::string>();
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!levels.empty()) levels.pop_back();
        next();
        break;
      case json::parse_event_t::value:
        next();
        break;
    }
    return true;
  };
  try {
    json parsed = json::parse(text.begin(), text.end(), follow);
    out = std::move(parsed);
    return true;
  } catch (const TooDeep& deep) {
    error = deep.member + ": nested deeper than " + std::to_string(maxDepth) + " levels";
  } catch (const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
  }
  return false;
}

}  // namespace zorv
