// Stands in for libFuzzer where clang is absent: runs every seed, then seeded mutations of
// them (bit flips, byte edits, splices, JSON tokens, deep nesting) until the time is up.
// Inputs grow up to -max_len bytes (1 MiB unless given), so a document can be deep.
//   fuzz_x [-max_total_time=S] [-seed=N] [-max_len=N] DIR_OR_FILE...
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The result is not looked at: a target reports a broken promise by aborting, which ends this
// process too.
void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Binary mode keeps each byte as stored. A file that cannot be opened gives an empty string, which
// then runs as an ordinary input.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Structure, key names and awkward values that random bytes would rarely form. 1e309 is beyond a
// double, the twenty-digit number is 2^64 and so one past the largest 64-bit integer, and the last
// entry is the six-character escape, not a zero byte.
const char* const kTokens[] = {"{",
                               "}",
                               "[",
                               "]",
                               ":",
                               ",",
                               "\"",
                               "null",
                               "true",
                               "false",
                               "-1",
                               "1e309",
                               "0.5",
                               "18446744073709551616",
                               "\"network\"",
                               "\"remote\"",
                               "\"values\"",
                               "\"outcome\"",
                               "\"device\"",
                               "\"screen\"",
                               "\"safeArea\"",
                               "\"websites\"",
                               "\"ads\"",
                               "\\u0000"};

// Applies one to four edits to its own copy of a seed. The random numbers come from the caller's
// generator, so the same -seed, seeds in the same order and -max_len give the same series of
// inputs.
std::string Mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937_64& rng, std::size_t maxLen) {
  auto pick = [&rng](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(rng() % n); };
  const int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits; ++e) {
    switch (pick(7)) {
      case 6: {
        // A value wrapped in arrays or objects, a few levels or many thousands.
        const std::size_t levels = pick(8) == 0 ? 1 + pick(200000) : 1 + pick(100);
        // Both picks may reach the end of the text, so the wrapped part can be empty. With
        // "[1,2]", at 1, len 1 and two array levels, the result is "[[[1]],2]".
        const std::size_t at = pick(s.size() + 1);
        const std::size_t len = pick(s.size() - at + 1);
        const bool objects = pick(2) == 0;
        std::string open, close;
        for (std::size_t i = 0; i < levels; ++i) {
          open += objects ? "{\"a\":" : "[";
          close += objects ? '}' : ']';
        }
        s = s.substr(0, at) + open + s.substr(at, len) + close + s.substr(at + len);
        break;
      }
      case 0:
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(s[pick(s.size())] ^ (1 << pick(8)));
        break;
      case 1: s.insert(pick(s.size() + 1), 1, static_cast<char>(pick(256))); break;
      case 2:
        // The count may run past the end; erase then stops at the end of the string.
        if (!s.empty()) s.erase(pick(s.size()), 1 + pick(8));
        break;
      case 3: s.insert(pick(s.size() + 1), kTokens[pick(std::size(kTokens))]); break;
      case 4: {
        // Needs at least one seed, which main guarantees by adding "{}" to an empty list.
        const std::string& other = seeds[pick(seeds.size())];
        if (!other.empty()) s = s.substr(0, pick(s.size() + 1)) + other.substr(pick(other.size()));
        break;
      }
      default:
        if (!s.empty()) {
          const std::size_t at = pick(s.size());
          // Repeats a run of up to 16 bytes right where it stands, which tends to give duplicate
          // keys or values.
          s.insert(at, s.substr(at, 1 + pick(16)));
        }
    }
  }
  // Cut after the edits, so the text may be longer in between. 200000 object levels take about 1.2
  // million bytes, over the default limit, so such an input loses closing braces.
  if (s.size() > maxLen) s.resize(maxLen);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::uint64_t seed = 1;
  std::size_t maxLen = 1 << 20;
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-max_total_time=", 0) == 0) {
      seconds = std::atof(arg.c_str() + 16);
    } else if (arg.rfind("-seed=", 0) == 0) {
      seed = std::strtoull(arg.c_str() + 6, nullptr, 10);
    } else if (arg.rfind("-max_len=", 0) == 0) {
      maxLen = std::strtoull(arg.c_str() + 9, nullptr, 10);
    } else if (arg[0] == '-') {
      continue;  // other libFuzzer flags mean nothing here
    } else if (std::filesystem::is_directory(arg)) {
      // Subdirectories are not entered. The order of entries is up to the file system, and a
      // repeated -seed matches an earlier run only if that order is the same.
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) seeds.push_back(ReadAll(entry.path()));
    } else {
      seeds.push_back(ReadAll(arg));
    }
  }
  if (seeds.empty()) seeds.emplace_back("{}");
  // Each seed runs once unchanged, whatever -max_len says and before the clock starts.
  for (const std::string& s : seeds) Run(s);
  std::mt19937_64 rng(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::uint64_t runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    // The clock is read once per 256 runs to keep its cost low, so the run can go over its time by
    // up to one batch.
    for (int i = 0; i < 256; ++i, ++runs) Run(Mutate(seeds[rng() % seeds.size()], seeds, rng, maxLen));
  }
  std::printf("Done %llu runs of seeded mutations in %.0f s\n", static_cast<unsigned long long>(runs), seconds);
  return 0;
}
