#include "framework/files/java_preferences.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "common/atomic_file.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"
#include "framework/files/java_preferences_lock.h"

namespace tarvenix {
namespace {

constexpr char kPrefsFile[] = "prefs.xml";
constexpr char kTempFile[] = "prefs.tmp";

std::string PasswdField(bool home) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return home ? "" : "?";  // the runtime's own fallback for user.name
  }
  return home ? entry.pw_dir : entry.pw_name;
}

int64_t MillisOf(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Reads `path` into *text; a missing file (or a missing directory on the way)
// sets *exists to false and is no error.
bool ReadIfExists(const std::string& path, std::string* text, bool* exists, std::string* err) {
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    *exists = false;
    if (errno == ENOENT || errno == ENOTDIR) return true;
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  *exists = true;
  text->clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = path + ": " + ErrnoText(errno);
      return false;
    }
    text->append(buffer, static_cast<size_t>(n));
  }
}

bool ReadNodeFile(const std::string& path, PreferenceEntries* entries, bool* exists,
                  std::string* err) {
  std::string text;
  if (!ReadIfExists(path, &text, exists, err)) return false;
  entries->clear();
  if (!*exists) return true;
  std::string parse_err;
  if (!DecodePreferencesXml(text, entries, &parse_err)) {
    *err = path + ": not a preferences file the Java runtime can read: " + parse_err;
    return false;
  }
  return true;
}

// The runtime's own writer also goes through prefs.tmp, and only while
// holding the lock, as we do; like it, we create prefs.xml anew each time.
bool WriteNodeFile(FileSystem& fs, const std::string& dir, const std::string& text,
                   std::string* err) {
  return ReplaceFile(fs, dir + "/" + kPrefsFile, text, err,
                     {.temp_name = kTempFile, .keep_mode = false});
}

// A runtime that cached a node re-reads it only when prefs.xml's time in
// milliseconds differs from the one it recorded, which is always a time the
// file had before: one it read, or one it set itself, at most 1000 ms after
// its own write. A time later than all of those cannot be mistaken for an
// old version; that is now + 1001 ms, raised above the file's current time
// and above our own previous stamp for clocks that step back.
//
// The tree's .userRootModFile is deliberately left alone: a JDK 17 runtime
// compares that file's time with the one it last gave it and looks at the
// nodes' times only while the two are equal; touching it would make the
// runtime write its cache over our keys.
bool StampNodeFile(const std::string& dir, int64_t previous_millis, std::string* err) {
  static int64_t last_stamp = 0;  // guarded by the lock's process mutex
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  int64_t stamp = std::max({MillisOf(now) + 1001, previous_millis + 1, last_stamp + 1});
  last_stamp = stamp;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(stamp / 1000);
  times[1].tv_nsec = static_cast<long>(stamp % 1000) * 1000000;
  std::string target = dir + "/" + kPrefsFile;
  if (::utimensat(AT_FDCWD, target.c_str(), times, 0) != 0) {
    *err = target + ": cannot set its modification time: " + ErrnoText(errno);
    return false;
  }
  return true;
}

bool MakeDirectory(FileSystem& fs, const std::string& path, bool* created, std::string* err) {
  *created = false;
  if (fs.Mkdir(path, 0777) == 0) {
    *created = true;
    return true;
  }
  struct stat st {};
  if (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  *err = path + ": cannot create the directory: " + ErrnoText(errno == EEXIST ? ENOTDIR : errno);
  return false;
}

// The directories of node `node` below the tree, outermost first.
bool NodeDirectoryNames(std::string_view node, std::vector<std::string>* names, std::string* err) {
  names->clear();
  if (node.empty() || node.front() != '/') {
    *err = "preferences node \"" + std::string(node) + "\" is not an absolute path";
    return false;
  }
  if (node == "/") return true;
  size_t start = 1;
  for (;;) {
    size_t slash = node.find('/', start);
    std::string_view name = node.substr(start, slash - start);
    if (name.empty()) {
      *err = "preferences node \"" + std::string(node) + "\" has an empty name in it";
      return false;
    }
    std::string name_err;
    if (!CheckPreferenceText(name, kMaxPreferenceNodeNameLength, "a node name", &name_err)) {
      *err = "preferences node \"" + std::string(node) + "\": " + name_err;
      return false;
    }
    names->push_back(PreferencesDirectoryName(name));
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

JavaUserPreferences::JavaUserPreferences(std::string base, std::string user_name, FileSystem& fs)
    : tree_(std::move(base) + "/.java/.userPrefs"),
      lock_file_(tree_ + "/.user.lock." + user_name),
      fs_(&fs) {}

JavaUserPreferences JavaUserPreferences::FromProperties(const SystemProperties& properties,
                                                        FileSystem& fs) {
  std::string home = properties.GetOr("user.home", "");
  if (home.empty()) home = PasswdField(true);
  std::string user = properties.GetOr("user.name", "");
  if (user.empty()) user = PasswdField(false);
  std::string base = properties.GetOr("java.util.prefs.userRoot", home);
  return JavaUserPreferences(base, user, fs);
}

bool JavaUserPreferences::NodeDirectory(std::string_view node, std::string* dir,
                                        std::string* err) const {
  std::vector<std::string> names;
  if (!NodeDirectoryNames(node, &names, err)) return false;
  *dir = tree_;
  for (const std::string& name : names) *dir += "/" + name;
  return true;
}

bool JavaUserPreferences::Read(std::string_view node, PreferenceEntries* entries,
                               std::string* err) const {
  std::string dir;
  if (!NodeDirectory(node, &dir, err)) return false;
  bool exists = false;
  return ReadNodeFile(dir + "/" + kPrefsFile, entries, &exists, err);
}

std::optional<std::string> JavaUserPreferences::Get(std::string_view node, std::string_view key,
                                                    std::string* err) const {
  err->clear();
  PreferenceEntries entries;
  if (!Read(node, &entries, err)) return std::nullopt;
  auto it = entries.find(std::string(key));
  if (it == entries.end()) return std::nullopt;
  return it->second;
}

bool JavaUserPreferences::Put(std::string_view node, std::string_view key, std::string_view value,
                              std::string* err) {
  return Update(
      node, [&](PreferenceEntries& entries) { entries[std::string(key)] = std::string(value); },
      err);
}

bool JavaUserPreferences::Remove(std::string_view node, std::string_view key, std::string* err) {
  return Update(
      node, [&](PreferenceEntries& entries) { entries.erase(std::string(key)); }, err);
}

bool JavaUserPreferences::EnsureTree(std::string* err) const {
  // The runtime makes the tree private when it creates it; the directories
  // above it are left to the umask, as its mkdirs leaves them.
  struct stat st {};
  if (::stat(tree_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  std::string path;
  size_t pos = 0;
  bool created = false;
  while (pos != std::string::npos) {
    pos = tree_.find('/', pos + 1);
    path = tree_.substr(0, pos);
    if (!MakeDirectory(*fs_, path, &created, err)) return false;
  }
  if (created && ::chmod(tree_.c_str(), 0700) != 0) {
    *err = tree_ + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

bool JavaUserPreferences::Update(std::string_view node,
                                 const std::function<void(PreferenceEntries&)>& change,
                                 std::string* err) {
  std::vector<std::string> names;
  if (!NodeDirectoryNames(node, &names, err)) return false;
  std::string dir = tree_;
  for (const std::string& name : names) dir += "/" + name;
  if (!EnsureTree(err)) return false;

  JavaPreferencesLock lock;
  if (!lock.Acquire(lock_file_, lock_timeout_, err)) return false;

  std::string prefs_file = dir + "/" + kPrefsFile;
  PreferenceEntries before;
  bool exists = false;
  if (!ReadNodeFile(prefs_file, &before, &exists, err)) return false;
  PreferenceEntries after = before;
  change(after);
  if (exists && after == before) return true;

  for (const auto& [key, value] : after) {
    auto old = before.find(key);
    if (old != before.end() && old->second == value) continue;
    std::string text_err;
    if (!CheckPreferenceText(key, kMaxPreferenceKeyLength, "the key", &text_err) ||
        !CheckPreferenceText(value, kMaxPreferenceValueLength, "the value of " + Quoted(key),
                             &text_err)) {
      *err = prefs_file + ": cannot store key " + Quoted(key) + ": " + text_err;
      return false;
    }
  }

  // A node the runtime creates gets a prefs.xml, and so does each new
  // ancestor: a directory without one makes the runtime log a warning when it
  // reads that node's keys.
  std::string path = tree_;
  for (size_t i = 0; i < names.size(); ++i) {
    path += "/" + names[i];
    bool created = false;
    if (!MakeDirectory(*fs_, path, &created, err)) return false;
    if (created && i + 1 < names.size() &&
        !WriteNodeFile(*fs_, path, EncodePreferencesXml({}), err)) {
      return false;
    }
  }

  int64_t previous_millis = 0;
  struct stat st {};
  if (exists && ::stat(prefs_file.c_str(), &st) == 0) previous_millis = MillisOf(st.st_mtim);
  return WriteNodeFile(*fs_, dir, EncodePreferencesXml(after), err) &&
         StampNodeFile(dir, previous_millis, err);
}

}  // namespace tarvenix
