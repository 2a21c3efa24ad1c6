/*
 * Turns one VdmPlan into the three texts behind a DOSBox run and reads back the loader's answer.
 * DosboxConfig mounts the drives and calls the batch; RunBatch sets the environment and directory,
 * then starts the loader; LoaderRequest names the program and the result file, whose text
 * ParseLoaderResult decodes. The texts meet only through the run letter and the shared file names,
 * so they must be built from the same plan.
 */
#include "dosboxconf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace os2p::dos {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Cuts at the first '=', so "A=B=C" gives "A" and "B=C". A missing or leading '=' is refused and
// leaves both outputs untouched.
bool Split(const std::string& setting, std::string& name, std::string& value) {
  const size_t eq = setting.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  name = Upper(setting.substr(0, eq));
  value = setting.substr(eq + 1);
  return true;
}

// Whatever is not OFF, 0 or NO counts as on, an empty value included.
std::string OnOff(const std::string& value) {
  const std::string v = Upper(value);
  return (v == "OFF" || v == "0" || v == "NO") ? "false" : "true";
}

// Only the sign of the number matters: "2048" gives true, while "0", "-1" and text that starts
// with no number give false.
std::string NonZero(const std::string& value) {
  return std::strtol(value.c_str(), nullptr, 10) > 0 ? "true" : "false";
}

// The defaults of a run: no window, no sound, no devices that could wait on
// the host, and the whole host processor for the program.
const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>&
BaseSections() {
  static const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
      sections = {
          {"sdl", {{"fullscreen", "false"}, {"output", "surface"}, {"autolock", "false"},
                   {"waitonerror", "false"}, {"usescancodes", "false"}}},
          {"dosbox", {{"machine", "svga_s3"}, {"memsize", "16"}, {"captures", "."}}},
          {"render", {{"frameskip", "10"}, {"aspect", "false"}, {"scaler", "none"}}},
          {"cpu", {{"core", "auto"}, {"cputype", "auto"}, {"cycles", "max"}}},
          {"mixer", {{"nosound", "true"}}},
          {"midi", {{"mpu401", "none"}, {"mididevice", "none"}}},
          {"sblaster", {{"sbtype", "none"}}},
          {"gus", {{"gus", "false"}}},
          {"speaker", {{"pcspeaker", "false"}, {"tandy", "off"}, {"disney", "false"}}},
          {"joystick", {{"joysticktype", "none"}}},
          {"serial", {{"serial1", "disabled"}, {"serial2", "disabled"},
                      {"serial3", "disabled"}, {"serial4", "disabled"}}},
          {"dos", {{"xms", "true"}, {"ems", "true"}, {"umb", "true"},
                   {"keyboardlayout", "none"}}},
          {"ipx", {{"ipx", "false"}}},
      };
  return sections;
}

// Refuses characters the DOS shell would expand or redirect, the quote that would end a mounted
// path, and control characters such as line breaks. The cast lets bytes from 128 up pass; as
// negative chars they would fall below 32.
bool SafeBatchText(const std::string& text) {
  for (char c : text)
    if (c == '%' || c == '<' || c == '>' || c == '|' || c == '"' ||
        static_cast<unsigned char>(c) < 32)
      return false;
  return true;
}

}  // namespace

// OS/2's DOS settings and DOSBox's nearest equivalents. Those without one:
// IDLE_SECONDS and IDLE_SENSITIVITY (DOSBox does not detect an idle DOS
// program; a run gets the host processor and ends with its program), and
// DPMI_DOS_API and the other DPMI_ settings (DOSBox has no DPMI host of its
// own: DPMI programs bring their extender, which finds XMS there).
MappedSettings MapDosSettings(const std::vector<std::string>& settings) {
  MappedSettings mapped;
  for (const std::string& setting : settings) {
    std::string name, value;
    // Dropped without an entry in ignored, since there is no name to list.
    if (!Split(setting, name, value)) continue;
    if (name == "XMS_MEMORY_LIMIT")
      mapped.dosboxValues.push_back({"dos.xms", NonZero(value)});
    else if (name == "EMS_MEMORY_LIMIT")
      mapped.dosboxValues.push_back({"dos.ems", NonZero(value)});
    else if (name == "DOS_UMB")
      mapped.dosboxValues.push_back({"dos.umb", OnOff(value)});
    else
      mapped.ignored.push_back(name);
  }
  return mapped;
}

// Tries Y down to D: with C and Y mounted it gives X. A result of 0 must be caught before
// DosboxConfig, which writes the letter as it is.
char FreeRunLetter(const std::vector<VdmMount>& mounts) {
  for (char letter = 'Y'; letter >= 'D'; --letter) {
    bool used = std::any_of(mounts.begin(), mounts.end(), [&](const VdmMount& m) {
      return std::toupper(static_cast<unsigned char>(m.letter)) == letter;
    });
    if (!used) return letter;
  }
  return 0;
}

bool MountableHostDir(const std::string& hostDir) {
  return !hostDir.empty() && hostDir[0] == '/' && SafeBatchText(hostDir);
}

std::string DosboxConfig(const VdmPlan& plan) {
  const MappedSettings mapped = MapDosSettings(plan.settings);
  std::ostringstream out;
  out << "# Generated for one DOS session; DOSBox reads no other configuration.\n";
  if (!mapped.ignored.empty()) {
    out << "# DOS settings without a DOSBox equivalent, not applied:";
    for (const std::string& name : mapped.ignored) out << " " << name;
    out << "\n";
  }
  for (const auto& [section, values] : BaseSections()) {
    out << "[" << section << "]\n";
    for (const auto& [key, value] : values) {
      std::string chosen = value;
      // There is no break, so the last of repeated settings wins. XMS_MEMORY_LIMIT=0 arrives as
      // "dos.xms" and turns xms=true into xms=false; a key absent from BaseSections would have no
      // effect.
      for (const auto& [dotted, mappedValue] : mapped.dosboxValues)
        if (dotted == section + "." + key) chosen = mappedValue;
      out << key << "=" << chosen << "\n";
    }
  }
  // Lines from here on are commands run in order, so the mounts must come before the switch to the
  // run drive.
  out << "[autoexec]\n@echo off\n";
  for (const VdmMount& mount : plan.mounts)
    out << "mount " << mount.letter << " \"" << mount.hostDir << "\"\n";
  out << "mount " << plan.runLetter << " \"" << plan.runHostDir << "\"\n";
  out << plan.runLetter << ":\n";
  // Without CALL the batch would not come back; without EXIT DOSBox would
  // wait at its prompt.
  out << "call " << plan.runLetter << ":\\" << kBatchName << "\n";
  out << "exit\n";
  return out.str();
}

std::string RunBatch(const VdmPlan& plan) {
  std::ostringstream out;
  out << "@echo off\r\n";
  for (const std::string& entry : plan.environment)
    if (entry.find('=') != std::string::npos && entry[0] != '=' && SafeBatchText(entry))
      out << "set " << entry << "\r\n";
  std::string dir = plan.directory;
  if (dir.size() < 2 || dir[1] != ':' || !SafeBatchText(dir)) dir = "C:\\";
  // CD does not change the drive, so the path is split: "C:\WORK" gives "C:" and "cd \WORK", a
  // bare "D:" gives "D:" and "cd \".
  out << dir.substr(0, 2) << "\r\n";
  out << "cd " << (dir.size() > 2 ? dir.substr(2) : std::string("\\")) << "\r\n";
  // Both paths carry the run letter because the current drive is now the program's.
  out << plan.runLetter << ":\\" << kLoaderName << " " << plan.runLetter << ":\\"
      << kRequestName << "\r\n";
  return out.str();
}

// The order of the four lines is fixed; an empty tail still writes its blank line, so the result
// and input paths keep their places.
std::string LoaderRequest(const VdmPlan& plan) {
  std::ostringstream out;
  out << plan.program << "\r\n" << plan.tail << "\r\n"
      << plan.runLetter << ":\\" << kResultName << "\r\n"
      << plan.runLetter << ":\\" << kInputName << "\r\n";
  return out.str();
}

int ParseLoaderResult(const std::string& text, int& loadError) {
  loadError = 0;
  auto number = [&](size_t at) { return std::atoi(text.c_str() + at); };
  // Searching back from position 0 tests for a prefix; "EXIT=3" is then read from offset 5 and
  // gives 3.
  if (text.rfind("EXIT=", 0) == 0) return number(5);
  if (text.rfind("LOADERR=", 0) == 0) loadError = number(8);
  return -1;
}

}  // namespace os2p::dos
