/*
 * Carries out the convert command: the arguments are checked in full before anything is read, then
 * the inputs go into one GPX document or into one file each in a folder. The first way uses a
 * single workspace whose lists grow from input to input; the second gives every input its own
 * workspace on a worker thread. There the workers and the printing thread share the results and
 * counters under one mutex. Both ways count a failed input as refused, go on with the rest, and
 * end with the same summary and exit status.
 */
#include "ConvertCommand.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_set>

#include "CliCommon.h"
#include "ConvertInputs.h"
#include "PrintedMessages.h"
#include "TerminalProgress.h"
#include "common/AsciiText.h"
#include "common/TaskMessage.h"
#include "common/WildcardArguments.h"
#include "gpx/ConvertAll.h"
#include "gpx/GpxWriter.h"
#include "platform/Folders.h"
#include "platform/ProgramArguments.h"
#include "workspace/Workspace.h"

namespace marovel {

namespace {

// After a successful parse exactly one of HasOut and HasDir is true, and the string beside it is
// not empty.
struct TConvertArgs {
  std::vector<std::string> Inputs;
  bool HasOut = false;
  std::string Out;
  bool HasDir = false;
  std::string Dir;
  unsigned Jobs = 0;  // 0: one per core
  bool Json = false;
  TConvertAllOptions Options;
};

int ConvertUsage(const std::string& why) {
  return UsageError("convert: " + why);
}

// A count of at most 4 digits, from 1 on.
bool ParseJobs(const std::string& text, unsigned& jobs) {
  // Four digits keep the value at 9999 or less, so neither stoul nor the cast can overflow. "0"
  // and "0000" pass here and are refused by the last line.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  jobs = static_cast<unsigned>(std::stoul(text));
  return jobs > 0;
}

// Reads the command line into a; answers ExitOk, or the status of the
// usage error it printed.
int ParseConvertArgs(const std::vector<std::string>& args, TConvertArgs& a) {
  bool optionsDone = false, stdinTaken = false;
  bool paths = false, jobs = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Finds an option's value either after "=" in the same argument or in the next argument, which
    // it uses up by advancing i. The next argument is taken even when it begins with a dash, so
    // "-o -" works. False means that nothing follows.
    auto value = [&](const char* name, std::string& out) {
      const std::string prefix = std::string(name) + "=";
      if (arg.rfind(prefix, 0) == 0) {
        out = arg.substr(prefix.size());
        return true;
      }
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    // A long option matches alone or with "=" after it; "--pathsX" does not match and ends as an
    // unexpected argument.
    auto is = [&](const char* name) {
      return arg == name || (name[1] == '-' && arg.rfind(std::string(name) + "=", 0) == 0);
    };
    // A lone "-" is an input here, and stays standard input even after "--", which turns only
    // other dashed arguments into names.
    if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
      if (arg == "-") {
        if (stdinTaken) return ConvertUsage("standard input (-) given twice");
        stdinTaken = true;
        a.Inputs.push_back(arg);
      } else if (ProgramExpandsWildcards()) {
        for (std::string& name : ExpandWildcardArgument(arg)) a.Inputs.push_back(std::move(name));
      } else {
        a.Inputs.push_back(arg);
      }
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "-o" || arg == "-d") {
      const bool out = arg == "-o";
      if (out ? a.HasOut : a.HasDir) return ConvertUsage(arg + " given twice");
      if (!value(arg.c_str(), out ? a.Out : a.Dir) || (out ? a.Out : a.Dir).empty())
        return ConvertUsage(arg + " needs " + (out ? "OUT" : "DIR"));
      (out ? a.HasOut : a.HasDir) = true;
    } else if (arg.rfind("-j", 0) == 0) {
      // Both "-j4" and "-j 4" are read; a last "-j" with nothing after it leaves n empty, which
      // ParseJobs refuses.
      std::string n = arg.substr(2);
      if (n.empty() && i + 1 < args.size()) n = args[++i];
      if (jobs || !ParseJobs(n, a.Jobs)) return ConvertUsage("-j needs a number of workers from 1");
      jobs = true;
    } else if (is("--paths")) {
      std::string role;
      if (paths || !value("--paths", role))
        return ConvertUsage("--paths needs track, route or waypoints");
      if (role == "track")
        a.Options.Paths = TPathRole::Track;
      else if (role == "route")
        a.Options.Paths = TPathRole::Route;
      else if (role == "waypoints")
        a.Options.Paths = TPathRole::Waypoints;
      else
        return ConvertUsage("--paths " + role + ": not track, route or waypoints");
      paths = true;
    } else if (is("--select")) {
      std::string pattern;
      if (!value("--select", pattern) || pattern.empty())
        return ConvertUsage("--select needs a PATTERN");
      // Unlike --paths, this option may be repeated, and each pattern is added to the list.
      a.Options.Select.push_back(pattern);
    } else if (arg == "--no-waypoints") {
      a.Options.AddPoints = false;
    } else if (arg == "--no-paths") {
      a.Options.AddPaths = false;
    } else if (arg == "--json") {
      a.Json = true;
    } else {
      return ConvertUsage("unexpected argument: " + arg);
    }
  }
  if (a.Inputs.empty()) return ConvertUsage("no INPUT given");
  // Equal flags mean both options or neither, and HasOut tells which message fits.
  if (a.HasOut == a.HasDir)
    return ConvertUsage(a.HasOut ? "-o and -d exclude each other" : "-o OUT or -d DIR is needed");
  if (a.Json && a.HasOut && a.Out == "-")
    return ConvertUsage("--json and -o - both write standard output");
  return ExitOk;
}

// ---- The summary ----

struct TRunTotals {
  // Files counts every input, refused ones included, while Tally holds only what the accepted
  // inputs gave.
  size_t Files = 0;
  size_t Refused = 0;
  TConvertTally Tally;
};

std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// JSON goes to standard output and the plain line to standard error, so a script can read the
// first apart from the messages. A plain line reads "2 files: 1 waypoint, 0 routes, 3 tracks, 1
// point left out, 0 files refused".
void PrintSummary(const TRunTotals& t, bool json) {
  if (json) {
    std::printf(
        "{\"files\": %zu, \"waypoints\": %zu, \"routes\": %zu, \"tracks\": %zu, "
        "\"points_left_out\": %zu, \"files_refused\": %zu}\n",
        t.Files, t.Tally.Waypoints, t.Tally.Routes, t.Tally.Tracks, t.Tally.PointsLeftOut,
        t.Refused);
    std::fflush(stdout);
    return;
  }
  const std::string line = Counted(t.Files, "file", "files") + ": " +
                           Counted(t.Tally.Waypoints, "waypoint", "waypoints") + ", " +
                           Counted(t.Tally.Routes, "route", "routes") + ", " +
                           Counted(t.Tally.Tracks, "track", "tracks") + ", " +
                           Counted(t.Tally.PointsLeftOut, "point", "points") + " left out, " +
                           Counted(t.Refused, "file", "files") + " refused";
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// ---- -o: every input into one file ----

// Takes back what the lists got since the sizes given.
void RemoveAddedSince(TGpxLists& lists, size_t waypoints, size_t routes, size_t tracks) {
  while (lists.Waypoints.size() > waypoints) lists.Waypoints.Remove(lists.Waypoints.size() - 1);
  while (lists.Routes.size() > routes) lists.Routes.Remove(lists.Routes.size() - 1);
  while (lists.Tracks.size() > tracks) lists.Tracks.Remove(lists.Tracks.size() - 1);
}

// The messages object appends to lines, which is printed and emptied after each input and again
// after writing. The lists keep their records when the tree is replaced, which is what gathers all
// inputs into one document.
int ConvertIntoOne(const TConvertArgs& a, TConvertInputs& inputs, const TTimeContext& time) {
  std::string lines;
  TPrintedMessages messages(lines, "");
  TTerminalProgress progress;  // a big file's reading, at a terminal
  TWorkspace workspace(messages, progress);
  workspace.LoadSettings.Time = time;
  const TConvertAll all(a.Options);
  const bool several = a.Inputs.size() > 1;
  TRunTotals totals;
  totals.Files = a.Inputs.size();
  for (const std::string& input : a.Inputs) {
    messages.SetPrefix(several ? OneLine(input) + ": " : "");
    workspace.ReplaceTree(nullptr);
    const TGpxLists& lists = workspace.Lists;
    // These sizes mark where the input's records begin. If it fails after taking 5 tracks to 7,
    // RemoveAddedSince cuts the list back to 5.
    const size_t w = lists.Waypoints.size(), r = lists.Routes.size(), t = lists.Tracks.size();
    // Counted apart from the totals, so that the partial counts of a failed conversion are dropped
    // with its records.
    TConvertTally tally;
    progress.SetName(input);
    bool ok = inputs.Load(workspace, input, messages);
    // The progress must be off the terminal line before the messages are printed there.
    progress.Clear();
    if (ok) {
      const std::vector<TConvertStep> steps = all.Plan(workspace.Tree());
      ok = workspace.Convert([&](TConvertContext& c) { TConvertAll::Run(c, steps, tally); });
    }
    if (ok) {
      totals.Tally += tally;
    } else {
      ++totals.Refused;
      RemoveAddedSince(workspace.Lists, w, r, t);
    }
    std::fputs(lines.c_str(), stderr);
    std::fflush(stderr);
    lines.clear();
  }
  workspace.ReplaceTree(nullptr);
  // One refused input fails the whole run although the others are still written: with 1 of 3
  // refused, OUT holds two inputs and the status is 1.
  int status = totals.Refused > 0 ? ExitFailed : ExitOk;
  // Nothing is written when no input could be read.
  if (totals.Refused < totals.Files) {
    // An error from here on concerns the output, so it must not carry the last input's name.
    messages.SetPrefix("");
    bool written;
    if (a.Out == "-") {
      written = WriteGpxDocument(workspace.Lists, GpxWriteTime(time), std::cout);
      // Flushing first brings buffered write errors into the stream's state, which the next line
      // then checks.
      std::cout.flush();
      written = written && std::cout.good();
    } else {
      written = WriteGpxFile(a.Out, workspace.Lists, GpxWriteTime(time));
    }
    if (!written) {
      ShowMessage(messages, kErrorSavingGpx, IconError);
      status = ExitFailed;
    }
    std::fputs(lines.c_str(), stderr);
    lines.clear();
  }
  PrintSummary(totals, a.Json);
  return status;
}

// ---- -d: each input into a file of its own, on several threads ----

// The file names in DIR: each input's name with its extension replaced by
// .gpx; a name given before gets " (2)", " (3)"... Names are compared
// without regard to case, so that they stay apart on every system.
std::vector<std::string> OutputNames(const std::vector<std::string>& inputs) {
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  for (const std::string& input : inputs) {
    std::string base = "stdin";
    if (input != "-") {
      size_t start = input.size();
      while (start > 0 && !IsPathSeparator(input[start - 1])) --start;
      // Only the last extension goes: "maps/a.b.kml" gives "a.b". A name whose only dot comes
      // first, such as ".kml", is kept whole and becomes ".kml.gpx".
      base = input.substr(start);
      const size_t dot = base.rfind('.');
      if (dot != std::string::npos && dot > 0) base.resize(dot);
    }
    std::string name = base + ".gpx";
    // The insert both tests and reserves the name. Inputs a.kml and A.kmz give "a.gpx" and "A
    // (2).gpx"; a later "A (2).kml" finds that taken too and becomes "A (2) (2).gpx".
    for (int k = 2; !taken.insert(AsciiLowerCase(name)).second; ++k)
      name = base + " (" + std::to_string(k) + ").gpx";
    names.push_back(name);
  }
  return names;
}

// What converting one input gave.
struct TFileRun {
  // Set under the lock just before the result is stored; the printing thread waits for it.
  bool Done = false;
  bool Refused = false;
  TConvertTally Tally;
  std::string Lines;  // its messages, each line prefixed when there are several inputs
};

// Runs on a worker thread without the lock. It writes only to run and its output file, but inputs
// is shared, so Load must bear calls from several threads at once.
void ConvertOneFile(const TConvertArgs& a, TConvertInputs& inputs, const TTimeContext& time,
                    size_t index, const std::string& outPath, TFileRun& run) {
  const std::string& input = a.Inputs[index];
  // Declared outside the try so that the handler can still report through it, by which time
  // unwinding has destroyed the workspace.
  TPrintedMessages messages(run.Lines, a.Inputs.size() > 1 ? OneLine(input) + ": " : "");
  try {
    TWorkspace workspace(messages);
    workspace.LoadSettings.Time = time;
    bool ok = inputs.Load(workspace, input, messages);
    if (ok) {
      const std::vector<TConvertStep> steps = TConvertAll(a.Options).Plan(workspace.Tree());
      ok = workspace.Convert([&](TConvertContext& c) { TConvertAll::Run(c, steps, run.Tally); });
    }
    if (ok) {
      // The tree's memory goes before writing.
      workspace.ReplaceTree(nullptr);
      if (!WriteGpxFile(outPath, workspace.Lists, GpxWriteTime(time))) {
        ShowMessage(messages, kErrorSavingGpx, IconError);
        ok = false;
      }
    }
    run.Refused = !ok;
  } catch (const std::bad_alloc&) {
    // Running out of memory refuses this input alone; let out of the thread's function, the
    // exception would end the program.
    ShowMessage(messages, kNoMemoryForCommand, IconError);
    run.Refused = true;
  }
  // A file may be counted in full and then fail to be written, so its tally is emptied to keep it
  // out of the totals.
  if (run.Refused) run.Tally = {};
}

// The progress line on a terminal: shown once a run has lasted a second,
// taken back before other lines and at the end.
class TProgressLine {
 public:
  explicit TProgressLine(size_t files)
      : Files_(files),
        Shown_(false),
        Start_(std::chrono::steady_clock::now()),
        Enabled_(StandardErrorIsTerminal()) {}

  void Update(size_t done, size_t points) {
    if (!Enabled_ || std::chrono::steady_clock::now() - Start_ < std::chrono::seconds(1)) return;
    const std::string text = std::to_string(done) + "/" + std::to_string(Files_) + " files, " +
                             std::to_string(points) + " points";
    std::string line = "\r" + text;
    // Spaces cover what a longer text left behind: after 30 characters, a text of 28 gets 2
    // spaces.
    if (text.size() < Width_) line += std::string(Width_ - text.size(), ' ');
    Width_ = text.size() > Width_ ? text.size() : Width_;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    Shown_ = true;
  }

  void Clear() {
    if (!Shown_) return;
    std::fputs(("\r" + std::string(Width_, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
    Shown_ = false;
    Width_ = 0;
  }

 private:
  size_t Files_;
  bool Shown_;
  // The widest text drawn since the last Clear, which is how much Clear must blank out.
  size_t Width_ = 0;
  std::chrono::steady_clock::time_point Start_;
  bool Enabled_;
};

int ConvertIntoFolder(const TConvertArgs& a, TConvertInputs& inputs, const TTimeContext& time) {
  if (!CreateFolder(a.Dir)) {
    std::fprintf(stderr, "marovel-cli: convert: %s: the folder cannot be made\n",
                 OneLine(a.Dir).c_str());
    return ExitFailed;
  }
  // All names are settled before the threads start, so the numbering follows the input order and
  // not which file is done first.
  const std::vector<std::string> names = OutputNames(a.Inputs);
  std::string dir = a.Dir;
  // The parser refuses an empty DIR, so back() has a character to look at.
  if (!IsPathSeparator(dir.back())) dir += '/';
  const size_t n = a.Inputs.size();
  unsigned jobs = a.Jobs ? a.Jobs : std::thread::hardware_concurrency();
  // hardware_concurrency may answer 0, and without a worker the loop below would wait for ever.
  // The next line avoids idle threads: 8 jobs for 3 inputs become 3.
  if (jobs == 0) jobs = 1;
  if (jobs > n) jobs = static_cast<unsigned>(n);

  // Workers take the inputs in order; this thread prints each file's lines
  // in input order as soon as it and those before it are done.
  std::vector<TFileRun> runs(n);
  std::mutex lock;
  std::condition_variable finished;
  // All three are read and changed under the lock once the workers run.
  size_t next = 0, doneCount = 0, points = 0;
  auto work = [&] {
    while (true) {
      size_t i;
      {
        const std::lock_guard<std::mutex> guard(lock);
        if (next >= n) return;
        i = next++;
      }
      // Filled outside the lock so that conversions overlap, then moved into its slot in one step
      // under it.
      TFileRun run;
      ConvertOneFile(a, inputs, time, i, dir + names[i], run);
      {
        const std::lock_guard<std::mutex> guard(lock);
        run.Done = true;
        points += run.Tally.Points;
        ++doneCount;
        runs[i] = std::move(run);
      }
      // Only the printing thread waits on this condition, so waking one is enough.
      finished.notify_one();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned k = 0; k < jobs; ++k) workers.emplace_back(work);

  TProgressLine progress(n);
  TRunTotals totals;
  totals.Files = n;
  size_t printed = 0;
  {
    std::unique_lock<std::mutex> guard(lock);
    while (printed < n) {
      // The wait releases the lock so that workers can store results. It ends when the next file
      // in order is done, or after 200 ms so that the progress line moves during a long one.
      finished.wait_for(guard, std::chrono::milliseconds(200), [&] { return runs[printed].Done; });
      bool cleared = false;
      // Prints every finished run that is next in order: if files 1 and 2 are done before file 0,
      // they wait, and all three are printed together.
      while (printed < n && runs[printed].Done) {
        TFileRun& run = runs[printed];
        if (!run.Lines.empty()) {
          if (!cleared) progress.Clear();
          cleared = true;
          std::fputs(run.Lines.c_str(), stderr);
          std::fflush(stderr);
        }
        if (run.Refused) ++totals.Refused;
        totals.Tally += run.Tally;
        // Drops the messages and counts already used while keeping Done and Refused.
        run = TFileRun{true, run.Refused, {}, {}};
        ++printed;
      }
      if (printed < n) progress.Update(doneCount, points);
    }
  }
  // Joined only after the guard above is gone: each worker takes the lock once more to see that no
  // input is left, and would otherwise never end.
  for (std::thread& worker : workers) worker.join();
  progress.Clear();
  PrintSummary(totals, a.Json);
  return totals.Refused > 0 ? ExitFailed : ExitOk;
}

}  // namespace

int ConvertCommand(const std::vector<std::string>& args) {
  TConvertArgs a;
  if (const int status = ParseConvertArgs(args, a); status != ExitOk) return status;
  TConvertInputs inputs;
  // Standard input is read here, on the main thread, before any Load can ask for it.
  for (const std::string& input : a.Inputs)
    if (input == "-") inputs.ReadStandardInput();
  // Taken once, so that all files of a run are written with the same clock.
  const TTimeContext time = CliTimeContext();
  return a.HasOut ? ConvertIntoOne(a, inputs, time) : ConvertIntoFolder(a, inputs, time);
}

}  // namespace marovel
