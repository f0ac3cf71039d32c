// Linked into every program. LeakSanitizer asks for this hook at exit; it
// lists leaks inside system libraries that the program cannot free.

extern "C" const char* __lsan_default_suppressions() {
    // fontconfig 2.14 loses a few hundred bytes once per process while parsing its
    // own configuration files.
    return "leak:libfontconfig.so\n";
}

// ThreadSanitizer asks for this hook at start-up. The image library runs its
// pixel loops as OpenMP regions on libgomp's thread pool; libgomp is not built
// with the sanitizer, so its barriers are invisible and every hand-off between
// the pool's threads looks like a race. Only those outlined regions (GCC names
// them "<function>._omp_fn.<n>") and libgomp itself are silenced; a race with
// any of the program's own frames on both sides is still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "race:_omp_fn\n"
           "called_from_lib:libgomp.so.1\n";
}
