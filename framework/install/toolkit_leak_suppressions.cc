// Sanitizer builds: the font library that the graphical module's toolkit
// loads keeps its configuration cache until the process ends and never frees
// it; a leak report about it would turn every graphical run's status into a
// failure. The engine carries this (its libraries are linked whole), so the
// suppression is in force when the module is loaded; it names only that
// library, so leaks of our own code stay reported, and the list of what was
// suppressed is not printed over the run's own error stream.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
