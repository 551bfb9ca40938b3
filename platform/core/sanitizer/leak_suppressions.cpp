// Compiled into every program and test under the sanitizers: the leak checker's suppressions,
// read by the sanitizer runtime at exit, so a program started directly needs no options. Only
// system libraries whose leaks are theirs belong here, never our own code.

// libdbus keeps buffers it allocated while Qt asked the session bus for the desktop's services
// after the leak check has run.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// A suppressed system leak is no news: a normal close writes nothing on standard error.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
