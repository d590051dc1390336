/*
 * Parses JSON text into a value under a depth limit, then offers readers that check and take out
 * its members. ReadJson follows nlohmann's parse events with a stack of open containers, so a
 * document nested too deep is refused in mid-parse with the path where it happened. Syntax and
 * depth failures come back as false with a message. The member readers throw JsonMemberError
 * instead, built in FailMember from the path the caller passes in.
 */
#include "platform/services/json_reader.h"

#include <cmath>
#include <cstddef>
#include <sstream>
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

// Joins the open levels into a path: a member "a" holding an array whose second element is being
// read gives "a[1]". From 13 levels on, the first 12 are named and "..." stands for the rest.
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
  // An element counts once it is complete, be it a plain value or a closed container. In [5,[ the
  // value 5 moves index from 0 to 1, so the inner array is named [1].
  const auto next = [&levels] {
    if (!levels.empty() && levels.back().array) ++levels.back().index;
  };
  const json::parser_callback_t follow = [&](int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // depth is the number of containers already open, 0 for the outermost, so a limit of 64
        // lets 64 nest and refuses the 65th. Checking before the push makes the path name the
        // refused container itself.
        if (depth >= maxDepth) throw TooDeep{PathOf(levels)};
        levels.push_back({event == json::parse_event_t::array_start, {}, 0});
        break;
      case json::parse_event_t::key:
        if (!levels.empty() && parsed.is_string()) levels.back().key = parsed.get<std::string>();
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        // The pop comes first because the finished container counts as an element of its parent,
        // not of itself.
        if (!levels.empty()) levels.pop_back();
        next();
        break;
      case json::parse_event_t::value: next(); break;
    }
    return true;
  };
  try {
    // Parsing into a local keeps a half-built value out of the caller's hands when an exception
    // ends the parse.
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

void FailMember(std::string_view path, std::string_view what) {
  throw JsonMemberError(std::string(path) + ": " + std::string(what));
}

std::string MemberPath(std::string_view parent, std::string_view member) {
  return parent.empty() ? std::string(member) : std::string(parent) + "." + std::string(member);
}

const json& JsonObject(const json& v, std::string_view path) {
  if (!v.is_object()) FailMember(path, std::string("expected an object, found ") + v.type_name());
  return v;
}

const json& JsonArray(const json& v, std::string_view path) {
  if (!v.is_array()) FailMember(path, std::string("expected an array, found ") + v.type_name());
  return v;
}

// Call it on an object: items() would also walk an array, with the indexes as keys. The first
// unknown member ends the check; missing members are not noticed here.
void OnlyMembers(const json& object, std::string_view path, std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || k == key;
    if (!found) FailMember(MemberPath(path, key), "unknown member");
  }
}

std::string JsonText(const json& v, std::string_view path) {
  if (!v.is_string()) FailMember(path, std::string("expected a string, found ") + v.type_name());
  return v.get<std::string>();
}

bool JsonBool(const json& v, std::string_view path) {
  if (!v.is_boolean()) FailMember(path, std::string("expected true or false, found ") + v.type_name());
  return v.get<bool>();
}

double JsonNumber(const json& v, std::string_view path, double lo, double hi) {
  if (!v.is_number()) FailMember(path, std::string("expected a number, found ") + v.type_name());
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) {
    std::ostringstream os;
    os << "expected a number from " << lo << " to " << hi << ", found " << v.dump();
    FailMember(path, os.str());
  }
  return d;
}

// A number written with a fraction, such as 3.0, is refused even though it is whole, because the
// parser holds it as a double. With lo -10 and hi 100, 18446744073709551615 stops at the unsigned
// check; read as long long it would become -1 and pass.
long long JsonInteger(const json& v, std::string_view path, long long lo, long long hi) {
  if (!v.is_number_integer())
    FailMember(path, "expected an integer, found " + (v.is_number() ? v.dump() : std::string(v.type_name())));
  const std::string range = "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found ";
  // Unsigned values above the signed range read as out of range, not wrapped.
  if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
    FailMember(path, range + v.dump());
  const long long n = v.get<long long>();
  if (n < lo || n > hi) FailMember(path, range + v.dump());
  return n;
}

}  // namespace zorv
