#ifndef FRAMEWORK_FILES_JAVA_PREFERENCES_H_
#define FRAMEWORK_FILES_JAVA_PREFERENCES_H_

// The per-user preferences tree that a Java runtime on the same account reads
// with java.util.prefs.Preferences.userRoot(), in the runtime's own
// file-system store:
//
//   <base>/.java/.userPrefs/            the tree; <base> is the runtime property
//                                       java.util.prefs.userRoot, else user.home
//     .user.lock.<user.name>            the tree's lock (framework/java_preferences_lock.h)
//     .userRootModFile.<user.name>      the runtime's own stamp, never touched here
//     com/bv/library/analyticscore/     one directory per node, named as in
//       prefs.xml                       framework/java_preferences_xml.h; its keys
//
// Writers take the lock, read the node's prefs.xml, write the new text to
// prefs.tmp beside it and rename it over prefs.xml: readers never see half a
// file and need no lock. A runtime that has the node cached re-reads it at its
// next sync when the file's modification time (in milliseconds) differs from
// the one it last saw; each write here therefore gives prefs.xml a time that
// no earlier version of the file had (see the .cc).

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "framework/base/system_properties.h"
#include "framework/files/java_preferences_xml.h"

namespace tarvenix {

class JavaUserPreferences {
 public:
  // `base` is the directory above ".java/.userPrefs"; `user_name` names the
  // lock file (the runtime's user.name). Directories and files are written
  // through `fs`, which must outlive this object.
  JavaUserPreferences(std::string base, std::string user_name, FileSystem& fs = RealFileSystem());

  // The tree a runtime started with `properties` uses: java.util.prefs.userRoot
  // or user.home, and user.name; a missing user.home or user.name is taken from
  // the account's passwd entry, as the runtime does (it never reads $HOME).
  static JavaUserPreferences FromProperties(const SystemProperties& properties,
                                            FileSystem& fs = RealFileSystem());

  // "<base>/.java/.userPrefs" and its lock file.
  const std::string& tree() const { return tree_; }
  const std::string& lock_file() const { return lock_file_; }

  // How long a writer waits for the lock (default 10 s).
  void set_lock_timeout(std::chrono::milliseconds timeout) { lock_timeout_ = timeout; }

  // The directory of node `node`, an absolute path such as
  // "/com/bv/library/analyticscore" ("/" is the root). False with *err for a
  // path the runtime refuses: not starting with "/", an empty name ("//", a
  // trailing "/"), a name longer than 80 characters, not UTF-8 or holding a
  // control character.
  bool NodeDirectory(std::string_view node, std::string* dir, std::string* err) const;

  // The value of `key` in `node`. A missing key, node or tree gives nullopt
  // with *err cleared; a failure gives nullopt with *err set.
  std::optional<std::string> Get(std::string_view node, std::string_view key,
                                 std::string* err) const;
  // Every key of `node` (empty for a missing node).
  bool Read(std::string_view node, PreferenceEntries* entries, std::string* err) const;

  // Stores `value` under `key`, keeping the node's other keys. Creates the
  // tree and the node when missing. Booleans are stored as "true" / "false".
  // Keys are at most 80, values at most 8192 characters, without U+0000 and
  // without control characters other than TAB, LF and CR.
  bool Put(std::string_view node, std::string_view key, std::string_view value, std::string* err);
  // Removes `key` from `node`; true when it is absent afterwards.
  bool Remove(std::string_view node, std::string_view key, std::string* err);

  // One read-modify-write of `node` under the tree's lock: `change` receives
  // the node's current entries and may edit them; the node is written when
  // they differ afterwards. `change` runs with the lock held: it must be quick
  // (a runtime's flush gives up after about 1.5 s). False with *err when the
  // node cannot be read (a prefs.xml the runtime could not read either is left
  // as it is), the edited entries break the limits above, or writing fails.
  bool Update(std::string_view node, const std::function<void(PreferenceEntries&)>& change,
              std::string* err);

 private:
  bool EnsureTree(std::string* err) const;

  std::string tree_;
  std::string lock_file_;
  std::chrono::milliseconds lock_timeout_{10000};
  FileSystem* fs_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_FILES_JAVA_PREFERENCES_H_
