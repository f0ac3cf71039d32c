// Linked into every program. LeakSanitizer asks for this hook at exit; it
// lists leaks inside system libraries that the program cannot free.

extern "C" const char* __lsan_default_suppressions() {
    // fontconfig 2.14 loses a few hundred bytes once per process while parsing its
    // own configuration files.
    return "leak:libfontconfig.so\n";
}
