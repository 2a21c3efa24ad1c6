// The files a DOSBox run is made of: its configuration, the batch file that
// starts the program, and the loader's request. Pure text, so it can be
// checked without running DOSBox.
#pragma once

#include <string>
#include <vector>

#include "vdm.h"

namespace os2p::dos {

// Everything about one run, resolved: mounts, the letter of the run's own
// folder, the program's full DOS path, tail and environment.
struct VdmPlan {
  std::vector<VdmMount> mounts;
  char runLetter = 0;           // the run's own folder (loader, batch, result)
  std::string runHostDir;
  std::string program;          // what the loader executes
  std::string tail;             // its command tail
  std::string directory;        // "C:\WORK"
  std::vector<std::string> environment;
  std::vector<std::string> settings;
};

// The DOS settings DOSBox has an equivalent for, as "[section]" and
// "name=value" pairs; the others are listed in ignored.
struct MappedSettings {
  std::vector<std::pair<std::string, std::string>> dosboxValues;  // "dos.xms" -> "false"
  std::vector<std::string> ignored;                               // setting names
};
MappedSettings MapDosSettings(const std::vector<std::string>& settings);

// The highest letter below Z: that no mount uses, or 0 when none is free.
char FreeRunLetter(const std::vector<VdmMount>& mounts);

// Whether a DOSBox mount line can carry this host directory (it is quoted,
// so it must hold no double quote and no line break).
bool MountableHostDir(const std::string& hostDir);

std::string DosboxConfig(const VdmPlan& plan);
std::string RunBatch(const VdmPlan& plan);
std::string LoaderRequest(const VdmPlan& plan);

// The loader's result line: "EXIT=<n>" gives n, "LOADERR=<n>" gives -1 with
// the DOS error in loadError. Anything else: -1, loadError 0.
int ParseLoaderResult(const std::string& text, int& loadError);

// The run folder's file names, as DOS and the host see them.
inline constexpr const char* kLoaderName = "VDMRUN.COM";
inline constexpr const char* kRequestName = "VDMRUN.IN";
inline constexpr const char* kResultName = "VDMRUN.OUT";
inline constexpr const char* kBatchName = "RUN.BAT";
inline constexpr const char* kInputName = "EMPTY.IN";  // the program's standard input

}  // namespace os2p::dos
