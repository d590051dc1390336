/*
 * Turns scenario text into commands without running any of them. ParseScenario cuts a whole text
 * into lines, while ReadScenarioLine takes one line at a time from a stream; ParseScenarioLine
 * splits a line into words, takes the first as the verb and hands the rest to ParseCommand, which
 * passes "expect" on to ParseExpect. The parsers share one Words object, which holds the read
 * position and the error text: a parser that fails returns false, and ParseScenarioLine then
 * collects the message from it. A command is handed on only when its whole line was understood.
 */
#include "app/scenario.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

#include "app/play_options.h"
#include "app/read_decimal.h"

namespace zorv {

namespace {

// A fixed set, unlike std::isspace, whose answer depends on the locale and which must not be given
// a negative char such as a UTF-8 byte. Counting '\r' as space lets files with CRLF line ends
// parse.
bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads a whole word as a number of type T; anything left over makes it not a number.
template <class T>
std::optional<T> ReadNumber(const std::string& word) {
  T value{};
  const char* first = word.data();
  const char* last = first + word.size();
  if constexpr (std::is_floating_point_v<T>) {
    // Infinity and NaN are turned away here, so the range checks in the callers only meet finite
    // numbers.
    if (ReadDecimal(first, last, value) != last || !std::isfinite(value)) return std::nullopt;
  } else {
    // from_chars skips no spaces and takes no leading "+", and for unsigned types no "-" either.
    // "12x" stops at the x and is refused; a value too large for T comes back as an error code.
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return std::nullopt;
  }
  return value;
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
  // Reads the first byte unchecked, so `text` must not be empty; the loop in Quoted sees to that.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = b(0);
  // Lead bytes C0 and C1 could only start overlong forms, and F5 and up would lie beyond U+10FFFF,
  // so they get 0 like stray continuation bytes. E2 82 AC starts with E2 and gives 3.
  std::size_t size = lead < 0x80                    ? 1
                     : lead >= 0xC2 && lead <= 0xDF ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
  if (size == 0 || size > text.size()) return 0;
  for (std::size_t i = 1; i < size; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  if (size == 3 && ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) > 0x9F))) return 0;  // overlong, surrogate
  // F0 followed by less than 90 is overlong; F4 followed by more than 8F is past U+10FFFF.
  if (size == 4 && ((lead == 0xF0 && b(1) < 0x90) || (lead == 0xF4 && b(1) > 0x8F))) return 0;
  return size;
}

// An echoed word must not move the cursor, ring the bell or break the terminal's UTF-8.
std::string Quoted(std::string_view word) {
  std::string out = "'";
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t size = Utf8Length(word.substr(i));
    const auto c = static_cast<unsigned char>(word[i]);
    // Only one byte is consumed here, so valid text after a broken byte is still shown as it is.
    // An escape byte, 0x1B, splits into 1 and 11 and prints as \x1b.
    if (size == 0 || c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      ++i;
    } else {
      out.append(word.substr(i, size));
      i += size;
    }
  }
  return out + "'";
}

// Walks the words of one line, producing "needs X" and "unexpected Y" messages.
class Words {
 public:
  // Takes the words after the verb; the verb reaches the messages through SetUsage.
  explicit Words(std::vector<std::string> words) : words_(std::move(words)) {}

  // Takes the next word, or fails with a message built from the usage, such as "wait needs
  // SECONDS". `out` is left alone on failure.
  [[nodiscard]] bool Next(std::string& out, std::string_view what) {
    if (pos_ >= words_.size()) {
      error_ = usage_ + " needs " + std::string(what);
      return false;
    }
    out = words_[pos_++];
    return true;
  }
  // A missing word is no error here, so nothing is written to error_.
  [[nodiscard]] bool Optional(std::string& out) {
    if (pos_ >= words_.size()) return false;
    out = words_[pos_++];
    return true;
  }
  [[nodiscard]] bool PeekIs(std::string_view word) const { return pos_ < words_.size() && words_[pos_] == word; }
  // Does no bounds check: call it only after PeekIs has returned true.
  void Skip() { ++pos_; }
  // Call once the command has read what it takes.
  [[nodiscard]] bool End() {
    // Only the first surplus word is named: "quit now" gives "unexpected 'now' after quit".
    if (pos_ < words_.size()) {
      error_ = "unexpected " + Quoted(words_[pos_]) + " after " + usage_;
      return false;
    }
    return true;
  }
  // Set this before calling Next or End, which both put it in their messages. Parsers set it again
  // as they learn more, from "expect" to "expect ad".
  void SetUsage(std::string usage) { usage_ = std::move(usage); }
  // Returns false in every case, so a parser can store its message and give up in one return
  // statement.
  [[nodiscard]] bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  [[nodiscard]] const std::string& Error() const noexcept { return error_; }

 private:
  std::vector<std::string> words_;
  std::size_t pos_ = 0;
  std::string usage_;
  std::string error_;
};

// Reads the switch and also ends the line, so callers must not expect further words. `on` may
// already have changed when a surplus word makes this return false.
bool ReadSwitch(Words& w, bool& on) {
  std::string word;
  if (!w.Next(word, "on or off")) return false;
  if (word == "on") {
    on = true;
  } else if (word == "off") {
    on = false;
  } else {
    return w.Fail("expected on or off, got " + Quoted(word));
  }
  return w.End();
}

// Does not call End, because "slide" and "move" use it in the middle of their own checks; the
// caller has to end the line.
bool ReadFloat(Words& w, std::string_view what, float& out) {
  std::string word;
  if (!w.Next(word, what)) return false;
  auto v = ReadNumber<float>(word);
  if (!v) return w.Fail(Quoted(word) + " is not a number");
  out = *v;
  return true;
}

// "int|float|string KEY VALUE", shared by set and expect.
bool ReadTypedValue(Words& w, const std::string& kind, std::string& key, StoreValue& value) {
  // `kind` must have passed IsValueKind first, as anything other than int or float is stored as a
  // string. An int must fit 32 bits: 2147483648 is refused.
  std::string word;
  if (!w.Next(key, "KEY VALUE") || !w.Next(word, "VALUE")) return false;
  if (kind == "int") {
    auto v = ReadNumber<std::int32_t>(word);
    if (!v) return w.Fail(Quoted(word) + " is not a whole number in the int range");
    value = StoreValue::Int(*v);
  } else if (kind == "float") {
    auto v = ReadNumber<float>(word);
    if (!v) return w.Fail(Quoted(word) + " is not a number");
    value = StoreValue::Float(*v);
  } else {
    value = StoreValue::String(word);
  }
  return w.End();
}

bool IsValueKind(const std::string& word) { return word == "int" || word == "float" || word == "string"; }

bool ParseExpect(Words& w, ScenarioCommand& out) {
  std::string kind;
  w.SetUsage("expect");
  if (!w.Next(kind,
              "what to check (scene, shown, hidden, text, int, float, string, log, no log, timescale, ad, "
              "event, banner, overlay)"))
    return false;
  // From here on messages name the kind as well, as in "expect scene needs NAME".
  w.SetUsage("expect " + kind);
  if (kind == "scene" || kind == "shown" || kind == "hidden") {
    std::string name;
    if (!w.Next(name, "NAME") || !w.End()) return false;
    if (kind == "scene") out = cmd::ExpectScene{name};
    if (kind == "shown") out = cmd::ExpectShown{name};
    if (kind == "hidden") out = cmd::ExpectHidden{name};
    return true;
  }
  if (kind == "text") {
    cmd::ExpectText e;
    if (!w.Next(e.name, "NAME \"TEXT\"") || !w.Next(e.text, "\"TEXT\"") || !w.End()) return false;
    out = std::move(e);
    return true;
  }
  if (IsValueKind(kind)) {
    cmd::ExpectValue e;
    if (!ReadTypedValue(w, kind, e.key, e.value)) return false;
    out = std::move(e);
    return true;
  }
  // "no" is only accepted before "log". It clears `present` and renames the kind, so that the log
  // branch below handles both forms.
  bool present = true;
  if (kind == "no") {
    if (!w.PeekIs("log")) return w.Fail("expect no needs log \"TEXT\"");
    w.Skip();
    present = false;
    kind = "log";
    w.SetUsage("expect no log");
  }
  if (kind == "log") {
    cmd::ExpectLog e;
    e.present = present;
    if (!w.Next(e.text, "\"TEXT\"") || !w.End()) return false;
    out = std::move(e);
    return true;
  }
  if (kind == "timescale") {
    std::string word;
    if (!w.Next(word, "VALUE")) return false;
    auto v = ReadNumber<double>(word);
    if (!v) return w.Fail(Quoted(word) + " is not a number");
    if (!w.End()) return false;
    out = cmd::ExpectTimescale{*v};
    return true;
  }
  if (kind == "ad") {
    cmd::ExpectAd e;
    std::string state;
    if (!w.Next(e.format, "FORMAT shown|loaded|none")) return false;
    // The format may be typed in any case: "rewarded" is compared and stored as "REWARDED". The
    // cast is needed because toupper is undefined for negative char values.
    for (char& c : e.format) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (e.format != "STATIC" && e.format != "INTERSTITIAL" && e.format != "REWARDED" &&
        e.format != "REWARDED_INTERSTITIAL" && e.format != "OPEN_AD")
      return w.Fail("expect ad needs STATIC, INTERSTITIAL, REWARDED, REWARDED_INTERSTITIAL or OPEN_AD, got " +
                    Quoted(e.format));
    if (!w.Next(state, "shown, loaded or none")) return false;
    if (state == "shown") {
      e.state = cmd::ExpectAd::State::Shown;
    } else if (state == "loaded") {
      e.state = cmd::ExpectAd::State::Loaded;
    } else if (state == "none") {
      e.state = cmd::ExpectAd::State::None;
    } else {
      return w.Fail("expect ad needs shown, loaded or none, got " + Quoted(state));
    }
    if (!w.End()) return false;
    out = std::move(e);
    return true;
  }
  if (kind == "event") {
    cmd::ExpectEvent e;
    if (!w.Next(e.name, "\"NAME\"") || !w.End()) return false;
    out = std::move(e);
    return true;
  }
  if (kind == "banner") {
    cmd::ExpectBanner e;
    std::string state;
    if (!w.Next(e.kind, "KIND shown|hidden|none")) return false;
    // Unlike the ad formats, these kinds are matched exactly as typed, in lower case.
    if (e.kind != "banner" && e.kind != "adaptive" && e.kind != "native")
      return w.Fail("expect banner needs banner, adaptive or native, got " + Quoted(e.kind));
    if (!w.Next(state, "shown, hidden or none")) return false;
    if (state == "shown") {
      e.state = cmd::ExpectBanner::State::Shown;
    } else if (state == "hidden") {
      e.state = cmd::ExpectBanner::State::Hidden;
    } else if (state == "none") {
      e.state = cmd::ExpectBanner::State::None;
    } else {
      return w.Fail("expect banner needs shown, hidden or none, got " + Quoted(state));
    }
    if (!w.End()) return false;
    out = std::move(e);
    return true;
  }
  if (kind == "overlay") {
    cmd::ExpectOverlay e;
    if (!w.Next(e.label, "\"LABEL\"") || !w.End()) return false;
    out = std::move(e);
    return true;
  }
  return w.Fail("unknown expectation " + Quoted(kind) +
                " (scene, shown, hidden, text, int, float, string, log, no log, timescale, ad, event, banner, "
                "overlay)");
}

// Picks the branch for the verb. Each one that succeeds has checked for surplus words, directly or
// through ReadSwitch, ReadTypedValue or ParseExpect, before it sets `out`. A new verb should do
// the same, or words left on its line would be ignored silently.
bool ParseCommand(Words& w, const std::string& verb, ScenarioCommand& out) {
  w.SetUsage(verb);
  if (verb == "wait") {
    std::string word;
    if (!w.Next(word, "SECONDS")) return false;
    auto v = ReadNumber<double>(word);
    if (!v || *v < 0) return w.Fail(Quoted(word) + " is not a number of seconds (0 or more)");
    // The message spells the limit out, ten years of 365.25 days (10 * 365.25 * 86400 =
    // 315576000), so change it together with kMaxSimulatedSeconds.
    if (*v > kMaxSimulatedSeconds) return w.Fail(Quoted(word) + " is more than 10 simulated years (315576000 s)");
    if (!w.End()) return false;
    out = cmd::Wait{*v};
    return true;
  }
  if (verb == "frames") {
    std::string word;
    if (!w.Next(word, "N")) return false;
    // Being unsigned, this refuses "-1" while reading, so no range check is needed.
    auto v = ReadNumber<std::uint64_t>(word);
    if (!v) return w.Fail(Quoted(word) + " is not a number of frames (0 or more)");
    if (!w.End()) return false;
    out = cmd::Frames{*v};
    return true;
  }
  if (verb == "press") {
    // The argument may be absent, in which case p.arg keeps its initial value; a second argument
    // is caught by End.
    cmd::Press p;
    if (!w.Next(p.op, "OPERATION [ARG]")) return false;
    (void)w.Optional(p.arg);
    if (!w.End()) return false;
    out = std::move(p);
    return true;
  }
  if (verb == "hold" || verb == "release") {
    std::string name;
    if (!w.Next(name, "NAME") || !w.End()) return false;
    if (verb == "hold") out = cmd::Hold{name};
    if (verb == "release") out = cmd::Release{name};
    return true;
  }
  if (verb == "skill") {
    std::string word;
    if (!w.Next(word, "careless, perfect or a number from 0 to 1")) return false;
    // Shares ParseSkill's names and range, so the message here has to match what that function
    // accepts.
    auto v = ParseSkill(word);
    if (!v) return w.Fail("expected careless, perfect or a number from 0 to 1, got " + Quoted(word));
    if (!w.End()) return false;
    out = cmd::Skill{*v};
    return true;
  }
  if (verb == "slide") {
    cmd::Slide s;
    if (!w.Next(s.name, "NAME VALUE") || !ReadFloat(w, "VALUE", s.value) || !w.End()) return false;
    out = std::move(s);
    return true;
  }
  if (verb == "set") {
    std::string kind;
    if (!w.Next(kind, "int|float|string KEY VALUE")) return false;
    // Checked before ReadTypedValue, which would take an unknown kind for a string.
    if (!IsValueKind(kind)) return w.Fail("set needs int, float or string, got " + Quoted(kind));
    w.SetUsage("set " + kind);
    cmd::Set s;
    if (!ReadTypedValue(w, kind, s.key, s.value)) return false;
    out = std::move(s);
    return true;
  }
  if (verb == "expect") return ParseExpect(w, out);
  if (verb == "focus" || verb == "pause" || verb == "autoplay" || verb == "network" || verb == "invariants") {
    // These five verbs have the same form, so the switch is read once and exactly one of the lines
    // below stores it.
    bool on = true;
    if (!ReadSwitch(w, on)) return false;
    if (verb == "invariants") out = cmd::Invariants{on};
    if (verb == "network") out = cmd::Network{on};
    if (verb == "focus") out = cmd::Focus{on};
    if (verb == "pause") out = cmd::Pause{on};
    if (verb == "autoplay") out = cmd::Autoplay{on};
    return true;
  }
  if (verb == "remote") {
    cmd::Remote r;
    // The value stays text whatever it looks like; a value with spaces has to be quoted to count
    // as one word.
    if (!w.Next(r.key, "KEY VALUE") || !w.Next(r.value, "KEY VALUE") || !w.End()) return false;
    out = std::move(r);
    return true;
  }
  if (verb == "ad") {
    std::string word;
    if (!w.Next(word, "close, earn or fail [load|show]")) return false;
    cmd::Ad a;
    if (word == "close") {
      a.action = cmd::Ad::Action::Close;
    } else if (word == "earn") {
      a.action = cmd::Ad::Action::Earn;
    } else if (word == "fail") {
      // A bare "ad fail" means a failed load, the same as "ad fail load"; only "show" changes the
      // action.
      a.action = cmd::Ad::Action::FailLoad;
      std::string which;
      if (w.Optional(which)) {
        if (which == "show") {
          a.action = cmd::Ad::Action::FailShow;
        } else if (which != "load") {
          return w.Fail("ad fail takes load or show, got " + Quoted(which));
        }
      }
    } else {
      return w.Fail("ad needs close, earn or fail, got " + Quoted(word));
    }
    if (!w.End()) return false;
    out = a;
    return true;
  }
  if (verb == "rate") {
    std::string word;
    if (!w.Next(word, "N (1 to 5 stars)")) return false;
    auto v = ReadNumber<int>(word);
    if (!v || *v < 1 || *v > 5) return w.Fail("rate takes 1 to 5 stars, got " + Quoted(word));
    if (!w.End()) return false;
    out = cmd::Rate{*v};
    return true;
  }
  // The window's picture; a separate verb, so the rest of the language is untouched.
  if (verb == "screenshot") {
    cmd::Screenshot shot;
    if (!w.Next(shot.file, "FILE.png") || !w.End()) return false;
    out = std::move(shot);
    return true;
  }
  if (verb == "quit") {
    if (!w.End()) return false;
    out = cmd::Quit{};
    return true;
  }
  if (verb == "move") {
    std::string word;
    if (!w.Next(word, "forward, back, left, right, stop or X Z")) return false;
    // Named directions are looked up before the word is tried as a number. "back" gives x 0, z -1,
    // and "stop" gives 0, 0.
    static constexpr struct {
      const char* name;
      float x, z;
    } kDirections[] = {{"forward", 0, 1}, {"back", 0, -1}, {"left", -1, 0}, {"right", 1, 0}, {"stop", 0, 0}};
    for (const auto& d : kDirections) {
      if (word != d.name) continue;
      if (!w.End()) return false;
      out = cmd::Move{d.x, d.z};
      return true;
    }
    cmd::Move m;
    auto x = ReadNumber<float>(word);
    if (!x) return w.Fail("move needs forward, back, left, right, stop or X Z, got " + Quoted(word));
    m.x = *x;
    if (!ReadFloat(w, "Z", m.z) || !w.End()) return false;
    // Each axis is limited on its own, so "move 1 1" is accepted while "move 1.5 0" is not. The
    // test comes after End, so a surplus word is reported first.
    if (std::fabs(m.x) > 1 || std::fabs(m.z) > 1) return w.Fail("move X Z takes values from -1 to 1");
    out = m;
    return true;
  }
  if (verb == "turn") {
    cmd::Turn t;
    if (!ReadFloat(w, "DEGREES", t.degrees) || !w.End()) return false;
    out = t;
    return true;
  }
  if (verb == "aim" || verb == "rocket" || verb == "enter" || verb == "leave") {
    if (!w.End()) return false;
    if (verb == "aim") out = cmd::Aim{};
    if (verb == "rocket") out = cmd::Rocket{};
    // Entering and leaving are one command type told apart by its flag.
    if (verb == "enter") out = cmd::Vehicle{true};
    if (verb == "leave") out = cmd::Vehicle{false};
    return true;
  }
  if (verb == "fire") {
    bool on = true;
    if (!ReadSwitch(w, on)) return false;
    out = cmd::Fire{on};
    return true;
  }
  return w.Fail("unknown command " + Quoted(verb) +
                " (wait, frames, press, hold, release, slide, set, expect, focus, pause, autoplay, skill, network, "
                "remote, quit, move, turn, aim, fire, rocket, enter, leave, ad, rate, invariants)");
}

}  // namespace

// Splits at spaces, with double quotes around words that hold spaces or "#". On failure `words`
// may hold the words read so far, so use it only when this returns true.
bool SplitScenarioWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    // Outside quotes "#" starts a comment even directly after a word, as the word loop below stops
    // there too: "wait 5#half" gives "wait" and "5".
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char q = line[i++];
        if (q == '"') {
          closed = true;
          break;
        }
        if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) q = line[i++];
        word.push_back(q);
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
      // Refuses "a"b, which could be meant as one word or two; a comment may follow the quote at
      // once.
      if (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        error = "closing quote must be followed by a space";
        return false;
      }
    } else {
      while (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        if (line[i] == '"') {
          error = "a quote inside a word; quote the whole word";
          return false;
        }
        word.push_back(line[i++]);
      }
    }
    // A quoted word is kept even when empty, so "" can be passed as a value.
    words.push_back(std::move(word));
  }
  return true;
}

// The reverse of SplitScenarioWords: the result splits back into the same single word. A plain
// word is returned unchanged, an empty one becomes "", and say "hi" becomes "say \"hi\"".
std::string QuoteScenarioWord(std::string_view word) {
  bool plain = !word.empty();
  for (char c : word)
    if (IsSpace(c) || c == '"' || c == '#' || c == '\\') plain = false;
  if (plain) return std::string(word);
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::optional<float> ParseSkill(std::string_view word) {
  if (word == "careless") return 0.0f;
  if (word == "perfect") return 1.0f;
  auto v = ReadNumber<float>(std::string(word));
  if (!v || *v < 0 || *v > 1) return std::nullopt;
  return v;
}

std::string ScenarioLineTooLong() {
  return "line longer than " + std::to_string(kMaxScenarioLineBytes) + " bytes, not read";
}

// Has three outcomes: a command, an error, or neither for a blank line or a comment. Callers must
// therefore test for a command even when there is no error.
LineParse ParseScenarioLine(std::string_view line) {
  LineParse result;
  // A line of exactly the limit is still read, which agrees with ReadScenarioLine.
  if (line.size() > kMaxScenarioLineBytes) {
    result.error = ScenarioLineTooLong();
    return result;
  }
  std::vector<std::string> split;
  if (!SplitScenarioWords(line, split, result.error)) return result;
  if (split.empty()) return result;
  // The verb is copied out before it is erased, so that Words starts at the first argument.
  std::string verb = split.front();
  split.erase(split.begin());
  Words words(std::move(split));
  ScenarioCommand command;
  if (ParseCommand(words, verb, command)) {
    result.command = std::move(command);
  } else {
    result.error = words.Error();
  }
  return result;
}

// Reads up to a newline or the end of input, storing no more than kMaxScenarioLineBytes however
// long the line is. The newline is consumed but not returned.
LineRead ReadScenarioLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool tooLong = false;
  // Tells an empty line, where a newline was read, from the end of input, where nothing was. A
  // last line without a newline is thus returned as a line, and the next call gives End.
  bool any = false;
  for (;;) {
    const auto c = buffer != nullptr ? buffer->sbumpc() : std::char_traits<char>::eof();
    if (c == std::char_traits<char>::eof()) {
      // Reading from the buffer directly leaves the stream's state untouched, so the end has to be
      // marked by hand.
      in.setstate(std::ios::eofbit);
      if (!any) return LineRead::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxScenarioLineBytes) {
      line.push_back(static_cast<char>(c));
    } else {
      // The rest of the line is still read and dropped; stopping here would make the next call
      // take the tail for a line of its own.
      tooLong = true;
    }
  }
  // Cleared so that the cut-off beginning of a long line cannot be run as a command.
  if (tooLong) line.clear();
  return tooLong ? LineRead::TooLong : LineRead::Line;
}

ScenarioParse ParseScenario(std::string_view text, std::string file) {
  ScenarioParse result;
  result.scenario.file = std::move(file);
  // Some editors start a UTF-8 file with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  // The second condition lets an empty text through once, as one blank line. A newline at the very
  // end adds no further line.
  while (!text.empty() || lineNumber == 0) {
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without another newline the line is all that remains, and the emptied text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    LineParse parsed = ParseScenarioLine(line);
    if (!parsed.Ok()) {
      // Parsing goes on after a bad line, so one pass reports every faulty line, in the form
      // "demo.txt:3: wait needs SECONDS". Callers should look at `errors` before using the steps,
      // which hold the good lines regardless.
      result.errors.push_back(result.scenario.file + ":" + std::to_string(lineNumber) + ": " + parsed.error);
    } else if (parsed.command) {
      // Blank lines and comments add no step but are counted, so the stored number is the line's
      // place in the file, starting at 1.
      result.scenario.steps.push_back({lineNumber, std::move(*parsed.command)});
    }
  }
  return result;
}

}  // namespace zorv
