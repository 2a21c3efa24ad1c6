/*
 * Answers the launcher's DOS calls from the FakeDos that fakeDos points to and logs the handle and
 * program calls in order. The pointer starts null and every call but DosClose's result depends on
 * it, so a test must set it first.
 */
#include "fakedos.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "vxdos.h"

FakeDos* fakeDos = nullptr;

namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

extern "C" {

int DosGetAttr(const char* path, unsigned* attr) {
  // Lookup is by upper-case name, while probes keeps the spelling that was asked for.
  const std::string name = Upper(path);
  fakeDos->probes.push_back(path);
  if (fakeDos->files.count(name)) {
    *attr = 0x20;
    return 0;
  }
  if (fakeDos->directories.count(name)) {
    *attr = ATTR_DIRECTORY;
    return 0;
  }
  return -1;
}

int DosCurrentDrive(void) { return fakeDos->drive; }

int DosCurrentDir(int drive, char* dir) {
  std::snprintf(dir, 64, "%s", fakeDos->cwd[drive].c_str());
  return 0;
}

char* DosGetEnv(const char* name, char* buf, int size) {
  auto it = fakeDos->env.find(name);
  if (it == fakeDos->env.end()) return nullptr;
  std::snprintf(buf, static_cast<size_t>(size), "%s", it->second.c_str());
  return buf;
}

int DosCreate(const char* path) {
  fakeDos->calls.push_back(std::string("create ") + path);
  // A failing call is logged too, but uses up no handle number.
  return fakeDos->createFails ? -1 : fakeDos->nextHandle++;
}

int DosDup(int handle) {
  fakeDos->calls.push_back("dup " + std::to_string(handle));
  return fakeDos->dupFails ? -1 : fakeDos->nextHandle++;
}

int DosForceDup(int handle, int target) {
  fakeDos->calls.push_back("force " + std::to_string(handle) + " " + std::to_string(target));
  if (fakeDos->forceFails) return -1;
  // Relies on the capture file getting the first handle: create gives 5, dup then 6, so "force 5
  // 1" sets the flag and "force 6 1" clears it.
  if (target == 1) fakeDos->handle1Redirected = handle == 5;  // 5: the capture file
  return target;
}

int DosClose(int handle) {
  fakeDos->calls.push_back("close " + std::to_string(handle));
  return 0;
}

void DosCommandTail(char* tail) { std::snprintf(tail, 128, "%s", fakeDos->tail.c_str()); }

void DosWriteOut(const char* text) {
  if (!fakeDos->handle1Redirected) fakeDos->screen += text;
}

unsigned DosExecWait(const char* path, const char* tail) {
  fakeDos->calls.push_back(std::string("exec ") + path + "|" + tail);
  // Copied now, because a later DosTakeVectors would overwrite the state.
  fakeDos->vectorsGivenDuringExec = fakeDos->vectorsGiven;
  return fakeDos->execStatus;
}

void DosTakeVectors(void) { fakeDos->vectorsGiven = false; }
void DosGiveVectors(void) { fakeDos->vectorsGiven = true; }

}  // extern "C"
