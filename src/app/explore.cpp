/*
 * Plays many seeded sessions in drawn worlds and reports which promises broke, as text or JSON.
 * RunExplore either merges the results of earlier shards or deals its seeds out to forked workers,
 * which send each result back over a pipe as one line of JSON. A worker writes the files of a
 * failing session itself, so the pipe carries just the figures for the summary. The parent notices
 * a dead worker by the end of its pipe and starts another for the seeds left. Both the pipe and
 * --merge rely on ResultToJson and ResultFromJson naming the same members.
 */
#include "app/explore.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/explore_session.h"
#include "app/world_setup.h"
#include "platform/services/world.h"

namespace zorv {

namespace {

using json = nlohmann::json;

// Kept apart from 1, which means a broken promise or a merge short of sessions; 2 says the command
// could not do its work.
constexpr int kUsageExit = 2;
// Both limits apply to each invariant separately.
constexpr std::size_t kReproductionsShown = 3;
constexpr std::size_t kSeedsListed = 20;

// The session writing its files and the summary printing replay commands both take the name from
// here, so the paths agree.
std::string FolderOf(std::uint64_t seed) { return "seed-" + std::to_string(seed); }

bool WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// The paths are built on the folder as it was given, so with a relative --out the command has to
// be run from the directory the exploration was started in.
std::string ReplayCommand(std::uint64_t seed, const std::filesystem::path& folder, const char* world,
                          const char* script) {
  return fmt::format("zorv play --fresh --seed {} --world {} --script {}", seed, (folder / world).string(),
                     (folder / script).string());
}

// The base document: the built-in world, with the members of --world replacing its own.
bool BaseWorld(const std::filesystem::path& file, json& base, std::string& error) {
  // Loaded just to have the file checked and a message made; the loaded world is dropped, because
  // the drawing works on the JSON document.
  World check;
  if (!LoadWorld(file, {}, check, error)) return false;
  base = json::parse(DefaultWorldText());
  if (file.empty()) return true;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, text that does not parse gives a discarded value, which the object test
  // below refuses as well.
  const json doc = json::parse(text.str(), nullptr, false);
  if (!doc.is_object()) {
    error = file.string() + ": not a JSON object";
    return false;
  }
  // A member is replaced whole, not merged in depth: a file giving an object with one entry drops
  // the other entries the built-in world had under that key.
  for (const auto& [key, value] : doc.items()) base[key] = value;
  return true;
}

}  // namespace

// An empty invariant means the session kept its promises, and then there is no "violation" member;
// readers test for the member instead of for an empty name.
json ResultToJson(const ExploreResult& r) {
  json j{{"seed", r.seed}, {"simulated", r.simulated}, {"drawn", r.drawn}, {"actions", r.actions}};
  if (!r.invariant.empty())
    j["violation"] = json{{"invariant", r.invariant},     {"time", r.time},
                          {"detail", r.detail},           {"lines", r.lines},
                          {"shrunkLines", r.shrunkLines}, {"shrunkMembers", r.shrunkMembers}};
  return j;
}

// at() throws when a member is missing, so a member added here must be written by ResultToJson
// too, and results.json files saved before the change no longer load.
ExploreResult ResultFromJson(const json& j) {
  ExploreResult r;
  r.seed = j.at("seed").get<std::uint64_t>();
  r.simulated = j.at("simulated").get<double>();
  r.drawn = j.at("drawn").get<std::vector<std::size_t>>();
  r.actions = j.at("actions").get<std::map<std::string, int>>();
  if (j.contains("violation")) {
    const json& v = j["violation"];
    r.invariant = v.at("invariant").get<std::string>();
    r.time = v.at("time").get<double>();
    r.detail = v.at("detail").get<std::string>();
    r.lines = v.at("lines").get<std::size_t>();
    r.shrunkLines = v.at("shrunkLines").get<std::size_t>();
    r.shrunkMembers = v.at("shrunkMembers").get<std::size_t>();
  }
  return r;
}

// Draws the world from the seed, plays it and, when a promise breaks, writes the original failure,
// shrinks it and writes the smaller one beside it. It finishes its files before returning, so a
// result that reaches the parent has its folder work behind it.
ExploreResult RunExploreSession(const json& base, std::uint64_t seed, const ExploreOptions& options) {
  const DrawnWorld world = DrawWorld(base, seed);
  ExploreRun run = ExploreSession(world, options.seconds);
  ExploreResult r;
  r.seed = seed;
  r.simulated = run.simulated;
  r.drawn = world.choices;
  r.actions = run.actions;
  // A session that cannot start is counted as a broken promise under a name of its own, so it
  // shows up in the summary.
  if (!run.error.empty()) {
    r.invariant = "session-start";
    r.detail = run.error;
    return r;
  }
  if (!run.violation) return r;
  r.invariant = run.violation->name;
  r.time = run.violation->time;
  r.detail = run.violation->detail;
  r.lines = run.lines.size();

  // Written down before shrinking, so a shrink that goes wrong still leaves the original.
  const std::filesystem::path folder = options.out / FolderOf(seed);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string header = fmt::format("# zorv explore: seed {}, invariant {} broken at {:.3f} s: {}\n", seed,
                                         r.invariant, r.time, r.detail);
  (void)WriteText(folder / "world.json", world.Document().dump(2) + "\n");
  (void)WriteText(folder / "switches.json", world.Switches().dump(2) + "\n");
  (void)WriteText(
      folder / "actions.scn",
      ScenarioText(run.lines, header + "# " + ReplayCommand(seed, folder, "world.json", "actions.scn") + "\n"));
  // Kept as a variable because the file is written twice: now with the original failure, and again
  // with a "shrunk" member once shrinking is done.
  json failure{{"seed", seed},
               {"invariant", r.invariant},
               {"time", r.time},
               {"detail", r.detail},
               {"seconds", options.seconds},
               {"replay", ReplayCommand(seed, folder, "world.json", "actions.scn")}};
  (void)WriteText(folder / "failure.json", failure.dump(2) + "\n");

  const ShrunkRun shrunk = ShrinkSession(world, run, options.shrinkReplays);
  r.shrunkLines = shrunk.lines.size();
  // keep holds one flag for each world member, in the order of WorldMembers(); the loop below
  // relies on that order to turn the flags into paths.
  r.shrunkMembers = static_cast<std::size_t>(std::count(shrunk.keep.begin(), shrunk.keep.end(), true));
  json members = json::array();
  for (std::size_t i = 0; i < shrunk.keep.size(); ++i)
    if (shrunk.keep[i]) members.push_back(WorldMembers()[i].path);
  (void)WriteText(folder / "shrunk-world.json", world.Document(shrunk.keep).dump(2) + "\n");
  (void)WriteText(folder / "shrunk-switches.json", world.Switches(shrunk.keep).dump(2) + "\n");
  // When shrinking brings no violation of its own, the original one supplies the time and detail,
  // so the header and failure.json have them either way.
  const InvariantViolation& small = shrunk.violation ? *shrunk.violation : *run.violation;
  (void)WriteText(
      folder / "shrunk-actions.scn",
      ScenarioText(shrunk.lines, fmt::format("# zorv explore: seed {}, invariant {} broken at {:.3f} s: {}\n", seed,
                                             small.name, small.time, small.detail) +
                                     "# shrunk in " + std::to_string(shrunk.replays) + " replays; " +
                                     ReplayCommand(seed, folder, "shrunk-world.json", "shrunk-actions.scn") + "\n"));
  failure["shrunk"] = json{{"lines", r.shrunkLines},
                           {"members", members},
                           {"time", small.time},
                           {"detail", small.detail},
                           {"replay", ReplayCommand(seed, folder, "shrunk-world.json", "shrunk-actions.scn")}};
  (void)WriteText(folder / "failure.json", failure.dump(2) + "\n");
  return r;
}

// Takes the results by value to sort its own copy. The lists below hold pointers into that copy,
// so the sort has to come first and the vector must not change afterwards.
json SummaryJson(std::vector<ExploreResult> results, const ExploreOptions& options, const json& timing) {
  std::sort(results.begin(), results.end(),
            [](const ExploreResult& a, const ExploreResult& b) { return a.seed < b.seed; });
  double simulated = 0;
  std::map<std::string, std::vector<const ExploreResult*>> broken;
  std::map<std::string, int> actions;
  const auto& members = WorldMembers();
  // One count for each world member: how many sessions drew each of its values, keyed by the
  // value's text.
  std::vector<std::map<std::string, int>> drawn(members.size());
  for (const ExploreResult& r : results) {
    simulated += r.simulated;
    if (!r.invariant.empty()) broken[r.invariant].push_back(&r);
    for (const auto& [kind, n] : r.actions) actions[kind] += n;
    // Both bounds are checked because the results may have been read from a file by --merge; a
    // choice that does not fit the member table is left out of the counts.
    for (std::size_t i = 0; i < r.drawn.size() && i < members.size(); ++i)
      if (r.drawn[i] < members[i].values.size()) ++drawn[i][MemberValueText(members[i].values[r.drawn[i]])];
  }
  json violations = json::object();
  for (auto& [name, list] : broken) {
    json seeds = json::array();
    for (std::size_t i = 0; i < list.size() && i < kSeedsListed; ++i) seeds.push_back(list[i]->seed);
    std::vector<const ExploreResult*> smallest = list;
    // The size of a reproduction is its lines plus its members: 3 lines and 2 members (5) come
    // before 4 lines and 4 members (8). The sort is stable, so equal sizes stay in seed order and
    // the output does not vary.
    std::stable_sort(smallest.begin(), smallest.end(), [](const ExploreResult* a, const ExploreResult* b) {
      return a->shrunkLines + a->shrunkMembers < b->shrunkLines + b->shrunkMembers;
    });
    json repro = json::array();
    for (std::size_t i = 0; i < smallest.size() && i < kReproductionsShown; ++i) {
      const ExploreResult& r = *smallest[i];
      repro.push_back(json{{"seed", r.seed},
                           {"lines", r.shrunkLines},
                           {"members", r.shrunkMembers},
                           {"originalLines", r.lines},
                           {"detail", r.detail},
                           {"folder", FolderOf(r.seed)}});
    }
    // The count covers the whole list even where the seeds are cut: 50 failing sessions give
    // "sessions" 50 with 20 seeds.
    violations[name] = json{{"sessions", list.size()}, {"seeds", seeds}, {"reproductions", repro}};
  }
  json drawnJson = json::object();
  for (std::size_t i = 0; i < members.size(); ++i) drawnJson[members[i].path] = drawn[i];
  // A result names at most one invariant, so adding up the lists counts no session twice.
  std::size_t failing = 0;
  for (const auto& [name, list] : broken) failing += list.size();
  json summary{{"sessions", results.size()}, {"seed", options.seed},
               {"seconds", options.seconds}, {"simulatedHours", simulated / 3600.0},
               {"failingSessions", failing}, {"violations", violations},
               {"drawn", drawnJson},         {"actions", actions}};
  // Merge passes null here, as it ran no sessions that could be timed.
  if (!timing.is_null()) summary["timing"] = timing;
  return summary;
}

// Works from the summary document rather than the results, so the text and --json show the same
// figures. The folders map is filled after a merge; otherwise it is empty and the paths start at
// out.
std::string SummaryText(const json& s, const std::filesystem::path& out,
                        const std::map<std::uint64_t, std::filesystem::path>& folders) {
  std::string text =
      fmt::format("Explored {} sessions of {} s from seed {}: {:.2f} simulated hours", s["sessions"].get<std::size_t>(),
                  s["seconds"].get<double>(), s["seed"].get<std::uint64_t>(), s["simulatedHours"].get<double>());
  if (s.contains("timing") && s["timing"].contains("wallSeconds"))
    text += fmt::format(" in {:.1f} s, {:.1f} sessions/s on {} jobs", s["timing"]["wallSeconds"].get<double>(),
                        s["timing"]["sessionsPerSecond"].get<double>(), s["timing"]["jobs"].get<int>());
  text += ".\n";
  const json& v = s["violations"];
  if (v.empty()) {
    text += "Every promise held.\n";
  } else {
    text += fmt::format("Violations in {} sessions:\n", s["failingSessions"].get<std::size_t>());
    for (const auto& [name, entry] : v.items()) {
      text += fmt::format("  {}: {} sessions\n", name, entry["sessions"].get<std::size_t>());
      for (const json& r : entry["reproductions"]) {
        const std::uint64_t seed = r["seed"].get<std::uint64_t>();
        // After a merge the failure's files lie in the folder of the shard that ran the seed, not
        // in one common folder.
        const auto shard = folders.find(seed);
        const std::filesystem::path folder =
            (shard != folders.end() ? shard->second : out) / r["folder"].get<std::string>();
        text += fmt::format("    seed {}: {} lines and {} world members (from {} lines): {}\n", seed,
                            r["lines"].get<std::size_t>(), r["members"].get<std::size_t>(),
                            r["originalLines"].get<std::size_t>(), r["detail"].get<std::string>());
        text += "      " + ReplayCommand(seed, folder, "shrunk-world.json", "shrunk-actions.scn") + "\n";
      }
    }
  }
  text += "Player actions:";
  for (const auto& [kind, n] : s["actions"].items()) text += fmt::format(" {} {},", kind, n.get<int>());
  // Each kind leaves a comma behind it; with no actions at all the text ends in the colon, which
  // has to stay.
  if (text.back() == ',') text.pop_back();
  text += "\nDrawn worlds:\n";
  for (const auto& [member, counts] : s["drawn"].items()) {
    text += "  " + member + ":";
    for (const auto& [value, n] : counts.items()) text += fmt::format(" {} {},", value, n.get<int>());
    text.pop_back();
    text += "\n";
  }
  return text;
}

namespace {

// The seeds of this run: all of them, or the shard's slice.
std::vector<std::uint64_t> SeedsOf(const ExploreOptions& o) {
  // Slice k runs from N*k/M up to N*(k+1)/M, so neighbours share a bound and the slices cover the
  // seeds without gap or overlap. Ten sessions in 3 shards give indexes 0-2, 3-5 and 6-9.
  // Multiplying before dividing is what spreads the remainder.
  std::size_t from = 0, to = static_cast<std::size_t>(o.sessions);
  if (o.shard) {
    const auto [k, m] = *o.shard;
    from = static_cast<std::size_t>(o.sessions) * static_cast<std::size_t>(k) / static_cast<std::size_t>(m);
    to = static_cast<std::size_t>(o.sessions) * static_cast<std::size_t>(k + 1) / static_cast<std::size_t>(m);
  }
  std::vector<std::uint64_t> seeds;
  for (std::size_t i = from; i < to; ++i) seeds.push_back(o.seed + i);
  return seeds;
}

// A single status line redrawn in place while the workers run. It has to be cleared before
// anything else is printed, or the next text lands on the same terminal line.
class ProgressLine {
 public:
  // The terminal test is made on the process's standard output, whichever stream out is; with
  // output sent to a file or pipe nothing is drawn.
  explicit ProgressLine(std::ostream& out) : out_(out), on_(isatty(STDOUT_FILENO) == 1) {}
  void Show(std::size_t done, std::size_t total, std::size_t failing) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    // At most five redraws a second, but the last one, with done equal to total, is let through so
    // that the final count appears.
    if (now - last_ < std::chrono::milliseconds(200) && done < total) return;
    last_ = now;
    const double wall = std::chrono::duration<double>(now - start_).count();
    // The carriage return goes back to the start of the line and the escape sequence erases what a
    // longer earlier text left at its end.
    out_ << fmt::format("\r  explored {}/{} sessions, {} failing, {:.1f} sessions/s \x1b[K", done, total, failing,
                        wall > 0 ? static_cast<double>(done) / wall : 0.0)
         << std::flush;
    shown_ = true;
  }
  void Clear() {
    if (shown_) out_ << "\r\x1b[K" << std::flush;
  }

 private:
  std::ostream& out_;
  bool on_;
  bool shown_ = false;
  // The rate is counted from construction, so the object should be made right before the work
  // begins.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

// A worker process running its seeds in order, sending each result as a JSON line.
struct Worker {
  pid_t pid = -1;
  // The parent's reading end of the pipe; -1 before the start and after the worker has ended,
  // which is how the loop in RunSeeds tells who is still running.
  int fd = -1;
  // Bytes received after the last newline, waiting for the rest of their line.
  std::string pending;
  // The front is the session being run now, which is how a crash is matched to its seed.
  std::vector<std::uint64_t> seeds;  // still to come back, in order
};

// The child works from the copy of w.seeds it has at the fork, so the list must be filled before
// the call; later changes by the parent do not reach it. On success the parent holds the reading
// end and owes the child a waitpid.
bool StartWorker(const json& base, const ExploreOptions& o, Worker& w) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    for (std::uint64_t seed : w.seeds) {
      // The line is sent once the session is over, so the first seed without a line is the one
      // that was running when a worker died.
      const std::string line = ResultToJson(RunExploreSession(base, seed, o)).dump() + "\n";
      // A write to a pipe may take part of the line or be interrupted by a signal; the loop goes
      // on from the first byte not yet taken.
      for (std::size_t at = 0; at < line.size();) {
        const ssize_t n = write(fds[1], line.data() + at, line.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(3);
        at += static_cast<std::size_t>(n);
      }
    }
    close(fds[1]);
    // _exit leaves out exit handlers and the flushing of stdio buffers copied by the fork, which
    // could otherwise print the parent's text a second time.
    _exit(0);
  }
  // The parent has to drop its writing end: while it is open, read would not see the end of the
  // pipe when the child dies, and workers forked later would inherit it and hold it open too.
  close(fds[1]);
  w.pid = pid;
  w.fd = fds[0];
  // Half a line left by a worker that died would otherwise be glued to the first line of its
  // successor.
  w.pending.clear();
  return true;
}

// A session that took its process down: the promise every other one keeps.
ExploreResult Crashed(const json& base, std::uint64_t seed, int status, const ExploreOptions& o) {
  ExploreResult r;
  r.seed = seed;
  // The dead process sent nothing back, so the parent draws the world again from the same base and
  // seed.
  r.drawn = DrawWorld(base, seed).choices;
  r.invariant = "no-crash";
  // The signal number has a meaning just for a process ended by a signal, and the exit code just
  // for one that exited, so the kind is asked first.
  r.detail = WIFSIGNALED(status) ? fmt::format("the session's process ended by signal {}", WTERMSIG(status))
                                 : fmt::format("the session's process exited with {}", WEXITSTATUS(status));
  // The world and the failure are all the parent can write here; the session's actions were held
  // in the process that ended.
  const std::filesystem::path folder = o.out / FolderOf(seed);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  (void)WriteText(folder / "world.json", DrawWorld(base, seed).Document().dump(2) + "\n");
  (void)WriteText(folder / "failure.json",
                  json{{"seed", seed}, {"invariant", r.invariant}, {"detail", r.detail}}.dump(2) + "\n");
  return r;
}

// Runs the seeds in `jobs` processes, each taking every jobs-th seed; results come back as
// JSON lines over a pipe. A worker that dies costs the session it was running (reported as
// "no-crash") and a new worker goes on with the rest of its seeds.
bool RunSeeds(const json& base, const std::vector<std::uint64_t>& seeds, const ExploreOptions& o, int jobs,
              std::vector<ExploreResult>& results, ProgressLine& progress, std::string& error) {
  std::size_t failing = 0;
  // Results are stored in the order they arrive, which mixes the workers' seeds; callers that need
  // seed order sort them afterwards.
  auto got = [&](ExploreResult r) {
    if (!r.invariant.empty()) ++failing;
    results.push_back(std::move(r));
    progress.Show(results.size(), seeds.size(), failing);
  };
  std::vector<Worker> workers(static_cast<std::size_t>(std::max(1, jobs)));
  // Dealt out in turn: with 7 seeds and 3 workers the first gets the 1st, 4th and 7th.
  // Neighbouring seeds go to different processes, and the lists differ in length by one at most.
  for (std::size_t i = 0; i < seeds.size(); ++i) workers[i % workers.size()].seeds.push_back(seeds[i]);
  for (Worker& w : workers) {
    if (w.seeds.empty()) continue;
    // The workers already started are still read to their end and waited for below; the error
    // makes the whole run return false.
    if (!StartWorker(base, o, w)) {
      error = "cannot start a worker process";
      break;
    }
  }
  for (;;) {
    // Built anew each round, since ended workers drop out and a restarted one has a new
    // descriptor. An empty list means no worker is left.
    std::vector<pollfd> polls;
    for (const Worker& w : workers)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (polls.empty()) break;
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      error = "waiting for the workers failed";
      break;
    }
    for (Worker& w : workers) {
      if (w.fd < 0) continue;
      char buffer[65536];
      const ssize_t n = read(w.fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n > 0) {
        w.pending.append(buffer, static_cast<std::size_t>(n));
        // One read may bring several lines and the start of another; the complete ones are handled
        // here and the rest stays in pending for the next read.
        for (std::size_t nl = w.pending.find('\n'); nl != std::string::npos; nl = w.pending.find('\n')) {
          const json j = json::parse(w.pending.substr(0, nl), nullptr, false);
          w.pending.erase(0, nl + 1);
          if (j.is_discarded() || w.seeds.empty()) continue;
          got(ResultFromJson(j));
          // A worker answers in the order of its list, so the result just taken belongs to the
          // front seed.
          w.seeds.erase(w.seeds.begin());
        }
        continue;
      }
      // Reached when read reports the end of the pipe or an error other than an interruption: this
      // worker sends no more.
      close(w.fd);
      w.fd = -1;
      int status = 0;
      // Waiting collects the exit status for the report and keeps the ended child from staying
      // behind as a zombie.
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (w.seeds.empty()) continue;
      // The crashed seed is reported and removed before the restart, or the new worker would run
      // into it again. With 5, 8 and 11 left, 5 becomes "no-crash" and the new process runs 8 and
      // 11.
      got(Crashed(base, w.seeds.front(), status, o));
      w.seeds.erase(w.seeds.begin());
      if (!w.seeds.empty() && !StartWorker(base, o, w)) error = "cannot start a worker process";
    }
  }
  // Catches sessions that got lost without another error; an earlier message is kept, being nearer
  // to the cause.
  if (error.empty() && results.size() != seeds.size())
    error = fmt::format("{} of {} sessions came back", results.size(), seeds.size());
  return error.empty();
}

// What the shards of one run must have in common for Merge to accept them. Jobs and the shard
// itself stay out, as they may differ. The world is compared by its path text, so the same file
// named in two ways counts as two runs.
json OptionsJson(const ExploreOptions& o) {
  return json{{"sessions", o.sessions}, {"seconds", o.seconds}, {"seed", o.seed}, {"world", o.world.string()}};
}

// Reads results.json from each folder, insists on equal options and sums up as if one process had
// run it all. A file that does not read or belongs to another run ends the merge before anything
// is printed to out.
int Merge(const ExploreOptions& o, std::ostream& out, std::ostream& err) {
  std::vector<ExploreResult> results;
  std::set<std::uint64_t> seen;
  json options;
  ExploreOptions merged = o;
  std::map<std::uint64_t, std::filesystem::path> folderOf;
  for (const std::filesystem::path& dir : o.merge) {
    std::ifstream in(dir / "results.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const json doc = json::parse(text.str(), nullptr, false);
    if (!in || !doc.is_object() || !doc.contains("options") || !doc.contains("results")) {
      err << "zorv: explore --merge: " << (dir / "results.json").string() << " is missing or does not read\n";
      return kUsageExit;
    }
    // The first folder sets the options the others are compared with.
    if (options.is_null()) {
      options = doc["options"];
    } else if (options != doc["options"]) {
      err << "zorv: explore --merge: " << (dir / "results.json").string() << " comes from another run ("
          << doc["options"].dump() << ", not " << options.dump() << ")\n";
      return kUsageExit;
    }
    for (const json& r : doc["results"]) {
      ExploreResult result = ResultFromJson(r);
      if (!seen.insert(result.seed).second) continue;  // two shards that overlap count a seed once
      folderOf[result.seed] = dir;
      results.push_back(std::move(result));
    }
  }
  // The run's figures come from the files, because the command line of a merge holds just the
  // defaults for them.
  merged.sessions = options.value("sessions", 0);
  merged.seconds = options.value("seconds", 0.0);
  merged.seed = options.value("seed", std::uint64_t{0});
  const json summary = SummaryJson(results, merged, json());
  if (o.json) {
    out << summary.dump(2) << "\n";
  } else {
    out << SummaryText(summary, o.merge.front(), folderOf);
  }
  // Each shard records the session count of the whole run, so a gap shows: shards 0, 1 and 3 of 4
  // for 100 sessions give 75 of 100. The summary has been printed by then, and the exit code is 1
  // even if no promise broke.
  if (results.size() != static_cast<std::size_t>(merged.sessions)) {
    err << fmt::format("zorv: explore --merge: {} of {} sessions found; a shard is missing\n", results.size(),
                       merged.sessions);
    return 1;
  }
  return summary["violations"].empty() ? 0 : 1;
}

}  // namespace

// Returns 0 when the promises held, 1 when one broke and 2 when the run could not be done. The
// arguments, the world file and the output folder are checked before the first fork, so a mistake
// is reported once instead of by each worker.
int RunExplore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Explores many seeded sessions in drawn worlds with the game's promises checked live.", "zorv explore"};
  ExploreOptions o;
  std::string shard, outFolder, world;
  std::vector<std::string> merge;
  app.add_option("--sessions", o.sessions, "Sessions to run (seeds BASE .. BASE+N-1)")
      ->check(CLI::Range(1, 100000000))
      ->capture_default_str();
  app.add_option("--seconds", o.seconds, "Simulated seconds per session")
      ->check(CLI::Range(1.0, 86400.0))
      ->capture_default_str();
  app.add_option("--seed", o.seed, "The first session's seed")
      ->check([](const std::string& text) {
        // The unsigned conversion would wrap "-3" around.
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos
                   ? std::string()
                   : "must be a whole number, 0 or more, not " + text;
      })
      ->capture_default_str();
  app.add_option("--jobs", o.jobs, "Parallel processes (default: the cores)")->check(CLI::Range(1, 1024));
  app.add_option("--out", outFolder, "Folder for failures and results.json (default zorv-explore)")->type_name("DIR");
  app.add_option("--world", world, "World file drawn over (default: the built-in world)")->type_name("FILE");
  app.add_option("--shard", shard, "Run the K-th (from 0) of M slices of the seeds and write DIR/results.json")
      ->type_name("K/M");
  app.add_option("--merge", merge, "Combine the results.json of these shard folders")
      ->type_name("DIR...")
      ->expected(1, -1);
  app.add_option("--shrink-replays", o.shrinkReplays, "The most replays shrinking one failure takes")
      ->capture_default_str();
  app.add_flag("--json", o.json, "Print the summary as JSON");
  // CLI11 takes the arguments of a vector from its back, so they are handed over in reverse.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // CLI11 throws the call for help as a kind of ParseError, so its handler must stand first; the
  // other way round, --help would end as a usage error.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "zorv explore: " << e.what() << "\nRun 'zorv explore --help' for the options.\n";
    return kUsageExit;
  }
  if (!outFolder.empty()) o.out = outFolder;
  o.world = world;
  // A merge plays nothing, so it leaves before the world is loaded or the output folder made.
  if (!merge.empty()) {
    for (const std::string& m : merge) o.merge.emplace_back(m);
    return Merge(o, out, err);
  }
  if (!shard.empty()) {
    int k = -1, m = 0;
    char slash = 0, rest = 0;
    // The fourth conversion is there to catch trailing text: "1/4" fills three fields and passes,
    // "1/4x" fills four and is refused, and "1-4" fails on the slash.
    if (std::sscanf(shard.c_str(), "%d%c%d%c", &k, &slash, &m, &rest) != 3 || slash != '/' || m < 1 || k < 0 ||
        k >= m) {
      err << "zorv explore: --shard: K/M with 0 <= K < M expected, not " << shard << "\n";
      return kUsageExit;
    }
    o.shard = std::make_pair(k, m);
  }
  json base;
  std::string error;
  if (!BaseWorld(o.world, base, error)) {
    err << "zorv: " << error << "\n";
    return kUsageExit;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  if (ec) {
    err << "zorv explore: cannot make the folder " << o.out.string() << ": " << ec.message() << "\n";
    return kUsageExit;
  }
  const std::vector<std::uint64_t> seeds = SeedsOf(o);
  // hardware_concurrency() may return 0 when the number is not known, hence the minimum of 1.
  const int cores = o.jobs > 0 ? o.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  // No more processes than seeds. A slice can be empty, as shard 0 of 4 is for 2 sessions (2*1/4
  // is 0); then one job is counted, no worker starts and an empty result list is saved.
  const int jobs = std::max(1, std::min(cores, static_cast<int>(seeds.size())));
  const auto start = std::chrono::steady_clock::now();
  std::vector<ExploreResult> results;
  ProgressLine progress(out);
  const bool ran = RunSeeds(base, seeds, o, jobs, results, progress, error);
  // Done before the error check so that neither a message nor the summary is appended to the
  // progress line.
  progress.Clear();
  if (!ran) {
    err << "zorv explore: " << error << "\n";
    return kUsageExit;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const json timing{{"wallSeconds", wall},
                    {"jobs", jobs},
                    {"sessionsPerSecond", wall > 0 ? static_cast<double>(seeds.size()) / wall : 0.0},
                    {"sessionsPerSecondPerJob", wall > 0 ? static_cast<double>(seeds.size()) / wall / jobs : 0.0}};
  // Puts the saved results in seed order, whatever order the workers finished in.
  std::sort(results.begin(), results.end(),
            [](const ExploreResult& a, const ExploreResult& b) { return a.seed < b.seed; });
  // Saved for whole runs as well as shards, so either can be given to --merge, which reads
  // "options" and "results".
  json saved{{"options", OptionsJson(o)}, {"timing", timing}, {"results", json::array()}};
  if (o.shard) saved["shard"] = json::array({o.shard->first, o.shard->second});
  for (const ExploreResult& r : results) saved["results"].push_back(ResultToJson(r));
  if (!WriteText(o.out / "results.json", saved.dump() + "\n")) {
    err << "zorv explore: cannot write " << (o.out / "results.json").string() << "\n";
    return kUsageExit;
  }
  // A shard returns 0 even when promises broke in it; the violations are in its file, and the
  // merge gives the verdict for the run.
  if (o.shard) {
    out << fmt::format("Shard {}/{}: {} sessions written to {}\n", o.shard->first, o.shard->second, results.size(),
                       (o.out / "results.json").string());
    return 0;
  }
  const json summary = SummaryJson(results, o, timing);
  out << (o.json ? summary.dump(2) + "\n" : SummaryText(summary, o.out));
  return summary["violations"].empty() ? 0 : 1;
}

}  // namespace zorv
