// Sanitizer builds: the font library that the graphical module's toolkit
// loads keeps its configuration cache until the process ends and never frees
// it; a leak report about it would turn every graphical run's status into a
// failure. The engine carries this (its libraries are linked whole), so the
// suppression is in force when the module is loaded; it names only that
// library, so leaks of our own code stay reported, and the list of what was
// suppressed is not printed over the run's own error stream.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();

// The same holds for the blocks the toolkit's base library allocates for its
// own tables from its constructor when the module is loaded, and keeps for
// the process's life. Its code has no frame pointers, so a report stops at
// its allocator and cannot be told apart by caller: the library is named.
// Our code allocates with new and malloc, whose leaks stay reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libglib-2.0.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
