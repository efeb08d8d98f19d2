/*
 * Interprets paths typed at a location prompt, both when submitted and while being completed.
 * Completion splits the text at its last slash, lists the directory before it and returns the
 * entry names that continue the rest; CommonPrefix tells how far those names agree. Both paths use
 * ExpandHome, so "~" means the same in each.
 */
#include "framework/console/location_answer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace tarvenix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string ExpandHome(const std::string& path, const std::string& home) {
  if (path == "~") return home;
  // Dropping only the "~" keeps the slash: "~/inst" with home "/home/u" gives "/home/u/inst".
  if (path.rfind("~/", 0) == 0) return home + path.substr(1);
  return path;
}

}  // namespace

std::string NormalizeLocationAnswer(std::string_view answer, const std::string& default_value,
                                    const std::string& home) {
  size_t begin = 0, end = answer.size();
  while (begin < end && IsBlank(answer[begin])) ++begin;
  while (end > begin && IsBlank(answer[end - 1])) --end;
  std::string path(answer.substr(begin, end - begin));
  // The default is returned as given, with no expansion or slash removal.
  if (path.empty()) return default_value;
  path = ExpandHome(path, home);
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string> FileNameCandidates(const std::string& typed, const std::string& home) {
  size_t slash = typed.rfind('/');
  // The slash stays with the directory part: "~/Pro" splits into "~/" and "Pro".
  std::string dir_part = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
  std::string prefix = slash == std::string::npos ? typed : typed.substr(slash + 1);
  if (dir_part.empty() && prefix == "~") return {"~/"};
  std::string dir = dir_part.empty() ? "." : ExpandHome(dir_part, home);

  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return names;
  while (const dirent* e = ::readdir(d.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (name[0] == '.' && (prefix.empty() || prefix[0] != '.')) continue;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st;
    std::string full = dir + (dir.back() == '/' ? "" : "/") + name;
    // stat follows symbolic links, so a link to a directory gets the slash too; if stat fails, the
    // name is offered without one.
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) name += '/';
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string CommonPrefix(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  std::string prefix = names[0];
  // Each name can only shorten the prefix: "inst-a/" followed by "inst-b" leaves "inst-".
  for (const std::string& n : names) {
    size_t i = 0;
    while (i < prefix.size() && i < n.size() && prefix[i] == n[i]) ++i;
    prefix.resize(i);
  }
  return prefix;
}

}  // namespace tarvenix
