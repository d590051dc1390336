/*
 * Checks a key-value store that keeps its values in memory and writes them to a SQLite file on a
 * flush. The usual path is to set values, flush, let the store go and open a second one on the
 * same file to see what really arrived. The fixture gives each test a folder of its own and
 * collects the store's error messages, so a test can also demand silence. Damaged and foreign
 * files are built by hand or through plain SQLite calls. Cases about permissions and sudden death
 * run in child processes, which report back to the test through a pipe.
 */
#include "platform/services/progress_store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Passed to posix_spawn so the child gets this process's environment. POSIX leaves the declaration
// to the program.
extern char** environ;

namespace zorv {

// Readable failure output for value comparisons; static so it stays private to this file.
static void PrintTo(const StoreValue& value, std::ostream* os) {
  // Indexed by the numeric value of the kind, so the names must keep the order of
  // StoreValue::Kind, and a new kind needs a name here.
  static constexpr const char* kKindNames[] = {"Int", "Float", "String"};
  *os << kKindNames[static_cast<int>(value.kind)] << "(" << value.ToText() << ")";
}

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;
using Entries = std::vector<std::pair<std::string, StoreValue>>;

// A file that is missing or cannot be opened reads as an empty string, so callers check existence
// separately where the difference matters.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes by length rather than up to a terminator, so zero bytes inside the data reach the file.
void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The seed is fixed by the caller, so a failing case meets the same garbage on the next run.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(rng));
  return bytes;
}

// Builds a database the way some other program would, without going through the store.
void MakeDatabase(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  // The text belongs to the connection, so it is copied before the close. The assertion waits
  // until after the close so that a failure does not leave the database open.
  const std::string message = sqlite3_errmsg(db);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Matches any name with the marker in it, which includes moved -wal and -shm files. IsAsideName
// narrows the list to main files.
std::vector<std::string> AsideFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// True for "progress.db.corrupt-YYYYmmddTHHMMSSZ", the main file of a moved-aside store.
bool IsAsideName(std::string_view name) {
  constexpr std::string_view kPrefix = "progress.db.corrupt-";
  constexpr std::string_view kStamp = "########T######Z";  // # is a digit
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  // The stamp is 8 digits, T, 6 digits and Z, 16 characters. A side file's extra "-wal" makes 20
  // and is turned away here.
  if (name.size() != kStamp.size()) return false;
  for (std::size_t n = 0; n < name.size(); ++n) {
    // isdigit is undefined for negative values, which a plain char can hold, hence the cast.
    const bool ok = kStamp[n] == '#' ? std::isdigit(static_cast<unsigned char>(name[n])) != 0 : name[n] == kStamp[n];
    if (!ok) return false;
  }
  return true;
}

class ProgressStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep tests that run at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("zorv_progress_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "progress.db";
  }
  void TearDown() override {
    // With an error code, a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Records the store's error lines into `errors`.
  void Watch(ProgressStore& store) {
    // Set this before Open, or messages from the opening itself are missed. The lambda writes into
    // the fixture, so the store must not outlive it.
    store.onError = [this](const std::string& message) { errors.push_back(message); };
  }

  fs::path dir;
  fs::path file;
  std::vector<std::string> errors;
};

TEST_F(ProgressStoreTest, ReadsGiveTheDefaultForMissingKeysAndOtherKinds) {
  ProgressStore store;
  store.SetInt("i", 5);
  store.SetFloat("f", 1.5f);
  store.SetString("s", "text");
  // The defaults differ from the stored values and from the getters' own 0 and "", so a result
  // shows which of them was returned.
  const StoreValue intDef = StoreValue::Int(-7);
  const StoreValue floatDef = StoreValue::Float(-7.5f);
  const StoreValue stringDef = StoreValue::String("dflt");
  auto read = [&](std::string_view key, StoreValue::Kind kind) {
    switch (kind) {
      case StoreValue::Kind::Int: return StoreValue::Int(store.GetInt(key, intDef.i));
      case StoreValue::Kind::Float: return StoreValue::Float(store.GetFloat(key, floatDef.f));
      // Breaks out to the return after the switch, so the lambda returns a value on every path.
      case StoreValue::Kind::String: break;
    }
    return StoreValue::String(store.GetString(key, stringDef.s));
  };

  struct Case {
    std::string_view key;
    StoreValue::Kind asKind;
    StoreValue expected;
    // HasKey looks at the key alone, so it stays true when the value is read as the wrong kind.
    bool present;
  };
  using K = StoreValue::Kind;
  const Case cases[] = {
      {"i", K::Int, StoreValue::Int(5), true},
      {"i", K::Float, floatDef, true},
      {"i", K::String, stringDef, true},
      {"f", K::Float, StoreValue::Float(1.5f), true},
      {"f", K::Int, intDef, true},
      {"f", K::String, stringDef, true},
      {"s", K::String, StoreValue::String("text"), true},
      {"s", K::Int, intDef, true},
      {"s", K::Float, floatDef, true},
      {"missing", K::Int, intDef, false},
      {"missing", K::Float, floatDef, false},
      {"missing", K::String, stringDef, false},
      {"I", K::Int, intDef, false},   // keys are case-sensitive
      {"i ", K::Int, intDef, false},  // and exact
      {"", K::Int, intDef, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key '" + std::string(c.key) + "' read as kind " + std::to_string(static_cast<int>(c.asKind)));
    EXPECT_EQ(read(c.key, c.asKind), c.expected);
    EXPECT_EQ(store.HasKey(c.key), c.present);
  }
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetString("missing"), "");

  // Setting another kind replaces the old value outright.
  store.SetString("i", "now text");
  EXPECT_EQ(store.GetInt("i", -1), -1);
  EXPECT_EQ(store.GetString("i"), "now text");
}

TEST_F(ProgressStoreTest, SetsAreCountedAndReportedAndFlushWritesThemOnce) {
  ProgressStore store;
  Watch(store);
  ASSERT_TRUE(store.Open(file));
  std::vector<std::pair<std::string, StoreValue>> seen;
  int flushes = 0;
  // The key arrives as a view, so it is copied into a string before being kept.
  store.onSet = [&](std::string_view key, const StoreValue& value) { seen.emplace_back(std::string(key), value); };
  store.onFlush = [&] { ++flushes; };

  store.SetInt("gems", 1);
  store.SetInt("gems", 2);
  store.SetString("name", "Ana");
  EXPECT_EQ(seen,
            (Entries{{"gems", StoreValue::Int(1)}, {"gems", StoreValue::Int(2)}, {"name", StoreValue::String("Ana")}}));
  // Counts changed keys, not calls: three sets were reported, but gems was set twice, which leaves
  // 2.
  EXPECT_EQ(store.DirtyCount(), 2u);

  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(store.DirtyCount(), 0u);
  EXPECT_EQ(flushes, 1);
  EXPECT_TRUE(store.Flush());  // nothing to do is still a success
  // The callback marks a flush that had something to write, so the empty second one does not raise
  // the count.
  EXPECT_EQ(flushes, 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ProgressStoreTest, ValuesSurviveReopenOnlyOnceFlushed) {
  {
    ProgressStore store;
    Watch(store);
    ASSERT_TRUE(store.Open(file));
    EXPECT_TRUE(store.IsPersistent());
    store.SetInt("level", 3);
    store.SetString("name", "Ana");
    ASSERT_TRUE(store.Flush());
    // Going out of scope must not save by itself, so the file is expected to keep level 3 and no
    // volume.
    store.SetInt("level", 4);  // never flushed
    store.SetFloat("volume", 0.5f);
  }
  ProgressStore reopened;
  Watch(reopened);
  ASSERT_TRUE(reopened.Open(file));
  EXPECT_EQ(reopened.Entries(), (Entries{{"level", StoreValue::Int(3)}, {"name", StoreValue::String("Ana")}}));
  EXPECT_EQ(reopened.DirtyCount(), 0u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ProgressStoreTest, EdgeKeysAndValuesRoundTripThroughTheFile) {
  // Keys that look like SQL or parameter placeholders must come back as plain text. The sv suffix
  // keeps what follows an embedded zero byte, where an ordinary C string would end. The NaN entry
  // can match only because StoreValue's equality accepts two NaNs as equal.
  const Entries values = {
      {"a'; DROP TABLE prefs; --", StoreValue::Int(1)},
      {"x\"); DELETE FROM prefs WHERE (\"1", StoreValue::Int(2)},
      {"?1 ?2 :key @v $x", StoreValue::Int(3)},
      {"", StoreValue::String("empty key")},
      {std::string("nul\0inside"sv), StoreValue::String(std::string("a\0b"sv))},
      {"ключ/日本語", StoreValue::String("значение")},
      {"Case", StoreValue::Int(10)},
      {"case", StoreValue::Int(11)},
      {"int.min", StoreValue::Int(std::numeric_limits<int32_t>::min())},
      {"int.max", StoreValue::Int(std::numeric_limits<int32_t>::max())},
      {"float.tenth", StoreValue::Float(0.1f)},
      {"float.whole", StoreValue::Float(2.0f)},
      {"float.negzero", StoreValue::Float(-0.0f)},
      {"float.tiny", StoreValue::Float(std::numeric_limits<float>::denorm_min())},
      {"float.max", StoreValue::Float(std::numeric_limits<float>::max())},
      {"float.inf", StoreValue::Float(std::numeric_limits<float>::infinity())},
      {"float.-inf", StoreValue::Float(-std::numeric_limits<float>::infinity())},
      {"float.nan", StoreValue::Float(std::numeric_limits<float>::quiet_NaN())},
      {"str.empty", StoreValue::String("")},
      {"str.sql", StoreValue::String("'); DROP TABLE prefs; --")},
      {"str.long", StoreValue::String(std::string(100000, 'z'))},
  };
  {
    ProgressStore store;
    Watch(store);
    ASSERT_TRUE(store.Open(file));
    for (const auto& [key, value] : values) {
      switch (value.kind) {
        case StoreValue::Kind::Int: store.SetInt(key, value.i); break;
        case StoreValue::Kind::Float: store.SetFloat(key, value.f); break;
        case StoreValue::Kind::String: store.SetString(key, value.s); break;
      }
    }
    ASSERT_TRUE(store.Flush());
  }
  ProgressStore reopened;
  Watch(reopened);
  ASSERT_TRUE(reopened.Open(file));
  Entries expected = values;
  // Entries come back in key order, and std::string compares bytes as unsigned, so the Cyrillic
  // key sorts after the ASCII ones.
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  EXPECT_EQ(reopened.Entries(), expected);
  // Ordinary float comparison treats -0.0 and 0.0 as equal, so the sign is checked on its own.
  EXPECT_TRUE(std::signbit(reopened.GetFloat("float.negzero")));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ProgressStoreTest, EntriesAreSortedByKey) {
  ProgressStore store;
  for (const char* key : {"b", "B", "a10", "a2", "", "a", "~", "_"}) store.SetInt(key, 1);
  std::vector<std::string> keys;
  for (const auto& entry : store.Entries()) keys.push_back(entry.first);
  // Plain byte order: capitals, then the underscore, then small letters, with the tilde last.
  // "a10" precedes "a2" because '1' is below '2'.
  EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "_", "a", "a10", "a2", "b", "~"}));
}

TEST_F(ProgressStoreTest, ChangesMadeBeforeOpenWinOverTheFile) {
  {
    ProgressStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("gems", 1);
    store.SetInt("level", 2);
    ASSERT_TRUE(store.Flush());
  }
  ProgressStore store;
  // Set before the file is known. Open must keep 50 over the file's 1, still load level, and leave
  // just gems dirty, since loaded values need no writing.
  store.SetInt("gems", 50);
  ASSERT_TRUE(store.Open(file));
  EXPECT_EQ(store.GetInt("gems"), 50);
  EXPECT_EQ(store.GetInt("level"), 2);
  EXPECT_EQ(store.DirtyCount(), 1u);
  ASSERT_TRUE(store.Flush());

  ProgressStore reopened;
  ASSERT_TRUE(reopened.Open(file));
  EXPECT_EQ(reopened.GetInt("gems"), 50);
}

TEST_F(ProgressStoreTest, UnreadableFilesAreMovedAsideAndReplacedByAnEmptyStore) {
  struct Case {
    const char* name;
    // Leaves a file at the given path that Open must refuse to use, made fresh in a folder of its
    // own for each case.
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"random bytes", [](const fs::path& p) { WriteBytes(p, RandomBytes(8192, 7)); }},
      {"text", [](const fs::path& p) { WriteBytes(p, "level=3\nname=Ana\n"); }},
      {"sqlite header then garbage",
       [](const fs::path& p) { WriteBytes(p, "SQLite format 3"s + '\0' + RandomBytes(4000, 8)); }},
      {"garbage with side files",
       [](const fs::path& p) {
         WriteBytes(p, RandomBytes(4096, 9));
         WriteBytes(p.string() + "-wal", RandomBytes(1000, 10));
         WriteBytes(p.string() + "-shm", RandomBytes(1000, 11));
       }},
      {"another program's database",
       [](const fs::path& p) {
         MakeDatabase(p,
                      "CREATE TABLE players(id INTEGER PRIMARY KEY, name TEXT);"
                      "INSERT INTO players(name) VALUES('Ana');");
       }},
      {"unknown format version",
       [](const fs::path& p) {
         MakeDatabase(p,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
                      "PRAGMA user_version = 7;");
       }},
      {"prefs table of another layout",
       [](const fs::path& p) { MakeDatabase(p, "CREATE TABLE prefs(name TEXT, data BLOB);"); }},
      {"store with a damaged page",
       [](const fs::path& p) {
         {
           ProgressStore store;
           ASSERT_TRUE(store.Open(p));
           // Enough rows to spill beyond the first 4096 bytes: the keys and values alone take
           // 4690.
           for (int n = 0; n < 300; ++n) store.SetString("slot" + std::to_string(n), "save data");
           ASSERT_TRUE(store.Flush());
         }
         // The store above is already destroyed, so nothing else has the file in use. Opening for
         // both input and output keeps the existing bytes, where output alone would truncate them.
         std::fstream io(p, std::ios::binary | std::ios::in | std::ios::out);
         io.seekp(4096);  // page 2 onwards: the table itself, not the header
         const std::string junk = RandomBytes(4096, 12);
         io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path caseDir = dir / ("case" + std::to_string(index++));
    fs::create_directories(caseDir);
    const fs::path path = caseDir / "progress.db";
    c.make(path);
    // A failed assertion inside make returns from that function only, so the loop has to stop here
    // itself.
    if (HasFatalFailure()) return;
    // Read before Open, because afterwards this path holds the new, empty store.
    const std::string oldBytes = ReadBytes(path);
    std::map<std::string, std::string> oldSideFiles;
    for (const char* suffix : {"-wal", "-shm"}) {
      if (fs::exists(path.string() + suffix)) oldSideFiles[suffix] = ReadBytes(path.string() + suffix);
    }
    errors.clear();

    {
      ProgressStore store;
      Watch(store);
      // Replacing a bad file counts as success: the new store is persistent and takes a flush
      // straight away.
      EXPECT_TRUE(store.Open(path));
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_TRUE(store.Entries().empty());
      store.SetInt("fresh", 1);
      EXPECT_TRUE(store.Flush());
    }

    std::vector<std::string> aside;
    for (const std::string& name : AsideFiles(caseDir)) {
      if (IsAsideName(name)) aside.push_back(name);
    }
    // Exactly one main file moved, and below it must match the old bytes, so no data is lost by
    // the move.
    ASSERT_EQ(aside.size(), 1u) << "expected one moved-aside store";
    const fs::path asidePath = caseDir / aside[0];
    EXPECT_EQ(ReadBytes(asidePath), oldBytes);
    // The -shm is only an index SQLite rebuilds, so it just has to move along.
    for (const auto& [suffix, bytes] : oldSideFiles) {
      ASSERT_TRUE(fs::exists(asidePath.string() + suffix)) << suffix;
      if (suffix == "-wal") {
        EXPECT_EQ(ReadBytes(asidePath.string() + suffix), bytes);
      }
    }
    // One line for the whole event, naming both the store's path and the place its old contents
    // went.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(asidePath.string()), std::string::npos) << errors[0];

    errors.clear();
    // A second opening must find an ordinary store and stay silent, so the move happens once and
    // not on each start.
    ProgressStore reopened;
    Watch(reopened);
    EXPECT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.Entries(), (Entries{{"fresh", StoreValue::Int(1)}}));
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(ProgressStoreTest, BlankOrExtendedFilesAreKept) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Entries expected;
  };
  // The third file has the same prefs table as the unknown version case above, but its
  // user_version is 1, which is accepted. The extra table beside it is no reason to move the file.
  const Case cases[] = {
      {"empty file", [](const fs::path& p) { WriteBytes(p, ""); }, {}},
      {"database without tables", [](const fs::path& p) { MakeDatabase(p, "PRAGMA user_version = 0; VACUUM;"); }, {}},
      {"store with an extra table",
       [](const fs::path& p) {
         MakeDatabase(p,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
                      "INSERT INTO prefs VALUES('gems', 0, 12);"
                      "CREATE TABLE notes(text);"
                      "PRAGMA user_version = 1;");
       },
       {{"gems", StoreValue::Int(12)}}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path caseDir = dir / ("case" + std::to_string(index++));
    fs::create_directories(caseDir);
    const fs::path path = caseDir / "progress.db";
    c.make(path);
    errors.clear();
    ProgressStore store;
    Watch(store);
    EXPECT_TRUE(store.Open(path));
    EXPECT_EQ(store.Entries(), c.expected);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(AsideFiles(caseDir).empty());
  }
}

TEST_F(ProgressStoreTest, RowsOfUnknownKindAreSkippedWithOneErrorLine) {
  // One good row and four bad ones: kinds 9 and 42 are unknown, 'five' is text under the integer
  // kind, and 9999999999 is above the int32 limit of 2147483647.
  MakeDatabase(file,
               "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
               "INSERT INTO prefs VALUES('good', 0, 5), ('future', 9, 1), ('later', 42, 'x'),"
               "  ('int as text', 0, 'five'), ('too big', 0, 9999999999);"
               "PRAGMA user_version = 1;");
  ProgressStore store;
  Watch(store);
  ASSERT_TRUE(store.Open(file));
  EXPECT_EQ(store.Entries(), (Entries{{"good", StoreValue::Int(5)}}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("skipped 4"), std::string::npos) << errors[0];
  // Bad rows cost only themselves; the file stays in place.
  EXPECT_TRUE(AsideFiles(dir).empty());
}

TEST_F(ProgressStoreTest, UnwritableFolderFallsBackToMemoryWithOneError) {
  WriteBytes(dir / "blocker", "a regular file where a folder should be");
  // The path runs through a regular file, so the folder cannot be created even by root, whom
  // permission bits would not stop.
  const fs::path blocked = dir / "blocker" / "saves" / "progress.db";
  ProgressStore store;
  Watch(store);
  EXPECT_FALSE(store.Open(blocked));
  EXPECT_FALSE(store.IsPersistent());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(blocked.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("memory"), std::string::npos) << errors[0];

  store.SetInt("gems", 9);
  store.SetString("name", "Ana");
  EXPECT_EQ(store.GetInt("gems"), 9);
  EXPECT_EQ(store.GetString("name"), "Ana");
  // Without a file each flush fails, but the values stay readable and dirty, and the one error
  // from Open is not repeated.
  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(store.DirtyCount(), 2u);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ProgressStoreTest, AFrameFlushOnABusyStoreKeepsItsChangesForTheNextFrame) {
  ProgressStore store;
  Watch(store);
  ASSERT_TRUE(store.Open(file));
  sqlite3* other = nullptr;  // another program writing the file
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, before any write, so the store's flush is certain to
  // find the file locked.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.SetInt("Coins", 2000);
  EXPECT_FALSE(store.FrameFlush());
  EXPECT_FALSE(store.FrameFlush());
  EXPECT_EQ(store.DirtyCount(), 1u);
  // Two failed frame flushes leave one message, so a long lock does not fill the log with a line
  // per frame.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("will retry on the next flush"), std::string::npos) << errors[0];
  // Releases the lock without having changed anything. The pending value then goes out with the
  // next frame flush, without being set again.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(store.FrameFlush());
  EXPECT_EQ(store.DirtyCount(), 0u);
  ProgressStore again;
  ASSERT_TRUE(again.Open(file));
  EXPECT_EQ(again.GetInt("Coins"), 2000);
}

// Runs `body` in a forked child as a user who is not root (nobody, when the tests run as root:
// root writes read-only files, which hides the fault) and returns what it wrote to `report`.
std::string AsUserWhoIsNotRoot(const fs::path& dir, const std::function<void(std::string& report)>& body) {
  int fds[2];
  // The child works on a copy of this process's memory, so its report has to travel back through a
  // pipe. Failed gtest checks in the child would be lost the same way.
  if (pipe(fds) != 0) return "no pipe";
  uid_t uid = geteuid();
  gid_t gid = getegid();
  if (uid == 0) {
    const passwd* nobody = getpwnam("nobody");
    // The "skip: " prefix is an agreement with the callers, who cut off its six characters and
    // skip the test instead of failing it.
    if (nobody == nullptr) return "skip: no user nobody to drop to";
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    // The folder was made by root, so without this the child could not create files in it.
    if (chown(dir.c_str(), uid, gid) != 0) return "cannot hand the folder to nobody";
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string report;
    // Groups go first and the user last: after setuid the process no longer has the right to
    // change its groups.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      report = "cannot drop privileges";
    } else {
      body(report);
    }
    (void)!write(fds[1], report.data(), report.size());
    // Leaves without running exit handlers or flushing the stdio buffers copied from the parent,
    // which would repeat the test program's own output.
    _exit(0);
  }
  // While the parent holds this end open, the read loop below would never see the end of the
  // output.
  close(fds[1]);
  std::string report;
  char buffer[4096];
  // The pipe is drained before the wait, so a child with a long report cannot block on a full pipe
  // while the parent waits for it.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the child died: status " + std::to_string(status) + "; " + report;
  return report;
}

TEST_F(ProgressStoreTest, AReadOnlySessionDoesNotStopLaterSessionsFromSaving) {
  const std::string report = AsUserWhoIsNotRoot(dir, [this](std::string& out) {
    auto say = [&out](const std::string& what) { out += what + "\n"; };
    {
      ProgressStore store;
      if (!store.Open(file)) return say("session 1 did not open");
      store.SetInt("Coins", 1000);
      if (!store.Flush()) return say("session 1 did not save");
    }
    chmod(file.c_str(), 0444);  // the player's file goes read-only for a while
    {
      ProgressStore store;
      (void)store.Open(file);
      // The mode still allows reading, so the value from session 1 has to be there even though
      // nothing can be saved.
      if (!store.IsReadOnly() || store.GetInt("Coins") != 1000) say("session 2 did not load read-only");
    }
    chmod(file.c_str(), 0644);
    // Each session expects what the one before it saved: session 3 reads 1000 and writes 2000,
    // session 4 reads 2000 and writes 3000, session 5 reads 3000 and writes 4000.
    for (int session = 3; session <= 5; ++session) {
      ProgressStore store;
      // Any message ends up in the report, which must be empty, so a session that saves but
      // complains also fails.
      store.onError = [&](const std::string& message) { say("session " + std::to_string(session) + ": " + message); };
      if (!store.Open(file)) continue;
      if (store.GetInt("Coins") != 1000 * (session - 2)) say("session " + std::to_string(session) + " lost coins");
      store.SetInt("Coins", 1000 * (session - 1));
      if (!store.FinalFlush()) say("session " + std::to_string(session) + " did not save");
    }
  });
  if (report.starts_with("skip: ")) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report, "");
}

TEST_F(ProgressStoreTest, ARecoveredWriteAheadLogKeepsItsCommitsAndTheStoresMode) {
  const std::string report = AsUserWhoIsNotRoot(dir, [this](std::string& out) {
    auto say = [&out](const std::string& what) { out += what + "\n"; };
    // A commit still in the -wal when its session ended (killed before it could checkpoint).
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                 "value) WITHOUT ROWID; PRAGMA user_version = 1; PRAGMA wal_autocheckpoint = 0; "
                 "INSERT INTO prefs VALUES('Coins', 0, 7000)",
                 nullptr, nullptr, nullptr);
    // The last connection to close normally copies the log into the database and deletes it. This
    // setting, with automatic checkpoints turned off above, keeps the commit in the -wal alone.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    const fs::path wal = file.string() + "-wal";
    const fs::path shm = file.string() + "-shm";
    if (!fs::exists(wal)) return say("no -wal to recover");
    chmod(wal.c_str(), 0444);
    // A zeroed -shm holds no usable index, so it has to be rebuilt from the -wal, and both side
    // files are read-only when the store meets them.
    WriteBytes(shm, std::string(32768, '\0'));
    chmod(shm.c_str(), 0444);

    ProgressStore store;
    store.onError = [&](const std::string& message) { say(message); };
    if (!store.Open(file)) return say("did not open");
    if (store.GetInt("Coins") != 7000) say("the commit in the -wal was lost");
    store.SetInt("Coins", 8000);
    if (!store.Flush()) say("did not save");
    struct stat info {};
    // The mask keeps the permission bits and drops the file type. If the -wal is already gone,
    // stat fails and there is no mode to compare.
    if (stat(wal.c_str(), &info) == 0 && (info.st_mode & 0777) != 0644) say("the -wal is not of the store's mode");
  });
  if (report.starts_with("skip: ")) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report, "");
}

// Runs store_writer on a file and follows the rounds it reports as flushed.
class Writer {
 public:
  explicit Writer(const fs::path& file) {
    int fds[2];
    // Close-on-exec keeps the child from inheriting the pipe's own descriptors. The copy that dup2
    // puts on its standard output lacks the flag and stays open, so the output ends when the child
    // does.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    readFd = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // argv takes pointers to writable characters, so the program and its argument live in local
    // strings for the length of the call.
    std::string program = STORE_WRITER_PATH;
    std::string arg = file.string();
    char* argv[] = {program.data(), arg.data(), nullptr};
    // The pid is not dependable after a failed spawn, so it is set back to -1, which Started and
    // the destructor test for.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Kill reads until the end of the output with no timeout, and would hang if this process still
    // held a write end.
    close(fds[1]);
  }
  ~Writer() {
    // Kill still reads from the pipe, so it must come before the descriptor is closed.
    if (pid > 0) Kill();
    if (readFd >= 0) close(readFd);
  }
  // A copy would kill the same child and close the same descriptor a second time.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  [[nodiscard]] bool Started() const { return pid > 0 && readFd >= 0; }

  // Reads what the child printed; false at end of output or after the timeout.
  bool Read(int timeoutMs) {
    pollfd p{readFd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(readFd, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
    // Only whole lines count, and each must be a number. Given "12\n1", lastFlushed becomes 12 and
    // the "1" waits in pending for the rest of its line.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      lastFlushed = std::stoi(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
    return true;
  }

  // Kills the child and returns its wait status, after collecting all it printed.
  int Kill() {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Once waited for, the number may be given to another process, so the destructor must not
    // signal it again.
    pid = -1;
    // The dead child may have left lines in the pipe. They are needed, because lastFlushed has to
    // be the last round it reported before the file is judged.
    while (Read(-1)) {
    }
    return status;
  }

  // Stays 0 until the first complete line has been read.
  int32_t lastFlushed = 0;

 private:
  pid_t pid = -1;
  int readFd = -1;
  std::string pending;
};

TEST_F(ProgressStoreTest, FlushedValuesSurviveTheWriterBeingKilled) {
  constexpr int kRounds = 300;
  constexpr int kExtraKeys = 20;
  constexpr int kFirstFlushTimeoutMs = 5000;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(0, 15000);
  int32_t previous = 0;  // what the last killed writer left in the file

  // The file is kept from round to round, so each writer starts on what the last kill left. The
  // loop stops at the first failure, before another writer can change the evidence.
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Writer writer(file);
    ASSERT_TRUE(writer.Started());
    // Half the kills land anywhere, startup and open included; the rest land mid-flushing.
    if (round % 2 == 1) {
      while (writer.lastFlushed == 0 && writer.Read(kFirstFlushTimeoutMs)) {
      }
      ASSERT_GT(writer.lastFlushed, 0) << "the writer never reported a flush";
    }
    // Up to 15 milliseconds, so the kills spread over different points of the writer's work.
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    const int status = writer.Kill();
    // Any other ending means the writer failed or finished by itself, and the round would prove
    // nothing about being killed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, status " << status;

    ProgressStore store;
    Watch(store);
    ASSERT_TRUE(store.Open(file));
    ASSERT_TRUE(errors.empty()) << errors.front();
    const int32_t counter = store.GetInt("counter");
    const int32_t last = writer.lastFlushed;
    // The commit of round last+1 may have landed just before the kill, but never more.
    if (last == 0) {
      // No round was reported: either the file is as the previous writer left it, or the first
      // commit landed and its line did not get out.
      EXPECT_TRUE(counter == previous || counter == 1) << "counter " << counter;
    } else {
      // With 41 as the last reported round the file may hold 41 or 42. Less means a reported flush
      // was lost.
      EXPECT_TRUE(counter == last || counter == last + 1) << "counter " << counter << ", last reported " << last;
    }
    if (counter == 0) {
      EXPECT_TRUE(store.Entries().empty());
    } else {
      // Every key comes from the same transaction as the counter.
      EXPECT_EQ(store.GetString("text"), "value " + std::to_string(counter));
      // Halves of such small integers are exact in a float, so plain equality works: a counter of
      // 7 gives 3.5.
      EXPECT_EQ(store.GetFloat("half", -1.0f), static_cast<float>(counter) / 2.0f);
      for (int j = 0; j < kExtraKeys; ++j) {
        EXPECT_EQ(store.GetInt("k" + std::to_string(j), -1), counter) << "k" << j;
      }
      // The counter, text and half entries plus k0 to k19 make 23, so no stray or missing key goes
      // unnoticed.
      EXPECT_EQ(store.Entries().size(), 3u + kExtraKeys);
    }
    previous = counter;
  }
  // No kill may leave a file that a later opening takes for damaged and moves away.
  EXPECT_TRUE(AsideFiles(dir).empty());
}

}  // namespace
}  // namespace zorv
