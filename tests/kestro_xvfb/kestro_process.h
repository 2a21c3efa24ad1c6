// The real kestro program run as a separate process on an X display, with a
// drive map, home and data directories of its own in a fresh temporary
// directory, so that nothing touches the user's files.
//
//   KestroProcess run;                      // makes <tmp>/C, H, R, P, queues, home
//   run.WriteProfile({{"InfoZIP", "1"}});   // P:\Kestro.ini (no first-start dialogs)
//   run.Start(KESTRO_PROGRAM, {run.HostDir('H') + "/x.zip"}, server.Display(), error);
//   run.WaitListed(deadline, error);        // the archive's list is in the list box
//   ... close its window (XClient::RequestClose) ...
//   run.WaitExit(deadline, info);           // exit status and resource use
//
// "Listed" is watched through the list and capture files on C:: the
// archiver writes c:\fv.cap, the listing reader then writes c:\fv.lst, and
// the main window deletes the list file and then the capture file right
// after the list box has taken the list, in the same handler that sets the
// status "Ready" and the title. Nothing else deletes them, so the capture
// file's deletion marks the list loaded. Two ways to watch them:
// - Watch::Events (tests): inotify on C:'s folder, which misses no file
//   however short its life;
// - Watch::Polling (benchmarks): stat() every millisecond. A watch on the
//   folder makes every write the archiver does into it dearer (about 7% of
//   an "unzip -v" of 100,000 members here), which polling does not; it
//   needs a listing that lasts longer than a few milliseconds.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestro_xvfb {

using Clock = std::chrono::steady_clock;

// When each step of a listing was seen, counted from Start(); negative: not seen.
struct ListingTimes {
  double captureCreated = -1;  // the archiver's output file opened
  double captureWritten = -1;  // ... and closed after writing (Events only)
  double listCreated = -1;     // the listing reader began writing the list file
  double listWritten = -1;     // ... and finished (Events only)
  double listLoaded = -1;      // both files deleted: the list box holds the list
};

struct ExitInfo {
  bool exited = false;      // ended by itself (exit status in status)
  int status = 0;           // waitpid status
  bool closedByUs = false;  // had to be ended with a signal
  long maxRssKiB = 0;       // peak resident size of the program (or its largest child)
  double seconds = 0;       // from Start() to its end
  double cpuSeconds = 0;    // user and system time of the program and the archivers it ran
};

enum class Watch { Events, Polling };

class KestroProcess {
 public:
  explicit KestroProcess(Watch watch = Watch::Events);
  // Another program of the same user as first, running beside it: the same
  // drive map, queue folder, home and profile (first makes them and removes
  // them), with standard output and error files of its own. Both see each
  // other's list files on C:, so "listed" is to be watched otherwise.
  KestroProcess(const KestroProcess& first, Watch watch);
  ~KestroProcess();
  KestroProcess(const KestroProcess&) = delete;
  KestroProcess& operator=(const KestroProcess&) = delete;

  const std::string& Root() const { return root_; }
  std::string HostDir(char letter) const;

  // Runs the program without a drive map of its own, as a user starts it:
  // the program works the map out from this run's home and data
  // directories, which start empty. HostDir then names the folders of that
  // map (C: and the writable copy of P: below the data directory, H: the
  // home); the list files on C: cannot be watched, since C: does not exist
  // before the program makes it.
  void UseDefaultDriveMap() { defaultMap_ = true; }

  // Writes the program's profile P:\Kestro.ini, application "Kestro".
  bool WriteProfile(const std::vector<std::pair<std::string, std::string>>& keys) const;

  // Starts the program (one at a time; a later Start begins a new run).
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::string& display, std::string& error);
  pid_t Pid() const { return pid_; }
  bool Running();

  // Waits until the list is loaded, the program ends or the deadline passes.
  bool WaitListed(Clock::duration deadline, std::string& error);
  const ListingTimes& Times() const { return times_; }
  double SecondsSinceStart() const;

  // Waits for the program to end by itself within the deadline; false if it did not.
  bool WaitExit(Clock::duration deadline, ExitInfo& info);
  // Ends it with SIGTERM (then SIGKILL after 5 s) and collects it.
  void Kill(ExitInfo& info);

  // The environment of a program of this run: the drive map (P: is
  // programDir), home and data directories, the display.
  std::vector<std::string> Environment(const std::string& programDir,
                                       const std::string& display) const;

  // The text of the program's standard error so far.
  std::string ErrorOutput() const;

 private:
  void WatchListFiles();
  void ReadWatchEvents();
  void PollFiles();
  void Collect(int status, const rusage& usage, ExitInfo& info);

  std::string OutputFile(const char* name) const;

  std::string root_;
  bool ownsRoot_ = true;
  std::string outputTag_;  // tells a second program's output files from the first's
  bool defaultMap_ = false;
  Watch mode_;
  int watch_ = -1;
  bool captureSeen_ = false;
  pid_t pid_ = 0;
  Clock::time_point started_{};
  ListingTimes times_;
  bool listDeleted_ = false, captureDeleted_ = false;
};

// "<seconds> s" with three decimals, for reports.
std::string Seconds(double seconds);

}  // namespace kestro_xvfb
