// Sanitizer builds: libraries that the graphical module's toolkit loads keep
// memory until the process ends and never free it (the font library's
// configuration cache, the names the accessibility bridge registers, through
// GLib's allocator); a leak report about them would turn every graphical
// run's status into a failure. GLib is built without frame pointers, so such
// a report shows no frame beyond GLib's allocator and cannot be told apart
// from another: memory GLib allocated is left out, while what our own code
// allocates stays reported. The engine carries this (its libraries are linked
// whole), so it is in force when the module is loaded; the list of what was
// suppressed is not printed over the run's own error stream.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
