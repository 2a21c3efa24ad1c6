// Sanitizer builds: what the host's libraries allocate once and keep for the
// life of the process is no leak of ours, and only that is left out of the
// leak report. Compiled into every program and test program itself (not read
// from a file), so that a program started with an environment of its own, or
// from an installed tree away from the sources, knows it too.
//
// - fontconfig: Qt loads the font configuration once, and the parse of its
//   XML files leaves blocks behind that only FcFini would free, which Qt
//   never calls.
// - libdbus: the bus connection Qt opens for the desktop's services keeps
//   its message buffers until dbus_shutdown, which no program calls.
//
// Anything else, also a leak below a call from Qt, is reported.
#ifdef __SANITIZE_ADDRESS__
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
#endif
