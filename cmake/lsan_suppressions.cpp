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
// The image library also guards its own caches and registries (coder list,
// option and exception lists, memory of its linked lists) with OpenMP locks
// when it is built with OpenMP, as Debian's is; those locks are invisible in
// the same way, so the allocations and copies it makes itself are not
// followed either. Races in the program's memory keep being reported, because
// the program's own accesses are instrumented.
extern "C" const char* __tsan_default_suppressions() {
    return "race:_omp_fn\n"
           "called_from_lib:libgomp.so.1\n"
           "called_from_lib:libMagickCore-6.Q16.so.6\n"
           "called_from_lib:libMagickWand-6.Q16.so.6\n";
}
