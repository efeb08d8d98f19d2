/*
 * Lets a test run a program as if chosen shared libraries could not be loaded. The listing of
 * `ldconfig -p` becomes a map from real file to names, from which files are picked by name prefix;
 * ldd output is read line by line in the same way. A caller passes picked files to PrivateMounts,
 * which gathers helper options until Command puts them in front of the program to run.
 */
#include "tests/unloadable_libraries.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace tarvenix::e2e {
namespace {

namespace fs = std::filesystem;

bool StartsWithAny(const std::string& name, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& p) { return name.starts_with(p); });
}

// Every file of the dynamic loader's cache with the names that lead to it.
std::map<std::string, std::set<std::string>> LoaderCache() {
  // Lines of `ldconfig -p`: "\tlibz.so.1 (libc6,x86-64) => /lib/x86_64-linux-gnu/libz.so.1".
  test::ProcessResult cache = test::RunProcess({"/sbin/ldconfig", "-p"});
  std::map<std::string, std::set<std::string>> names_of_file;
  std::istringstream lines(cache.out);
  for (std::string line; std::getline(lines, line);) {
    size_t arrow = line.find(" => ");
    if (arrow == std::string::npos) continue;
    // Cuts at the first space after the name, then drops the indentation: "\tlibz.so.1 (libc6" is
    // cut at 10 to "\tlibz.so.1", and the next line removes the tab.
    std::string name = line.substr(0, line.find(' ', line.find_first_not_of(" \t")));
    name.erase(0, name.find_first_not_of(" \t"));
    std::error_code ec;
    // Resolves symbolic links, so that names leading to one file share one entry. A stale cache
    // entry sets `ec` and is skipped instead of throwing.
    fs::path file = fs::canonical(line.substr(arrow + 4), ec);
    if (ec || !fs::is_regular_file(file)) continue;
    names_of_file[file].insert(name);
    names_of_file[file].insert(file.filename());
  }
  return names_of_file;
}

// The files of the loader's cache of which some name starts with one of
// `prefixes` (or, with `matching` false, of which none does).
std::vector<std::string> LoaderLibraries(const std::vector<std::string>& prefixes, bool matching) {
  std::vector<std::string> libraries;
  for (const auto& [file, names] : LoaderCache()) {
    bool named = std::any_of(names.begin(), names.end(),
                             [&](const std::string& n) { return StartsWithAny(n, prefixes); });
    // With no prefixes `named` is false for each file: the Except variant then returns the whole
    // map and the Named one nothing.
    if (named == matching) libraries.push_back(file);
  }
  return libraries;
}

}  // namespace

bool PrivateMountsAvailable(std::string* why) {
  if (::geteuid() != 0) {
    *why = "private mount namespaces need root";
    return false;
  }
  // Being root may not be enough, in a container for instance, so the helper is tried with no
  // mounts and a harmless command.
  test::ProcessResult r = test::RunProcess({TARVENIX_PRIVATE_MOUNTS, "--", "true"});
  if (r.exit_code != 0) {
    *why = "no private mount namespace here: " + r.err;
    return false;
  }
  return true;
}

std::vector<std::string> LoaderLibrariesExcept(const std::vector<std::string>& keep) {
  return LoaderLibraries(keep, /*matching=*/false);
}

std::vector<std::string> LoaderLibrariesNamed(const std::vector<std::string>& prefixes) {
  return LoaderLibraries(prefixes, /*matching=*/true);
}

std::vector<std::string> LibrariesOf(const std::string& program) {
  // Lines of ldd: "\tlibtinfo.so.6 => /lib/x86_64-linux-gnu/libtinfo.so.6 (0x...)".
  test::ProcessResult r = test::RunProcess({"ldd", program});
  std::vector<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    // ldd lists the loader itself by its full path, so "/lib64/ld-linux-x86-64.so.2" is cut to its
    // last part.
    if (!name.empty()) names.push_back(fs::path(name).filename());
  }
  return names;
}

PrivateMounts::PrivateMounts() : empty_file_(dir_.Path("empty")) {
  test::WriteFile(empty_file_, "");
}

void PrivateMounts::MakeUnloadable(const std::string& library) {
  mounts_.insert(mounts_.end(), {"--cover", empty_file_, library});
}

void PrivateMounts::MountNoexec(const std::string& dir) {
  mounts_.insert(mounts_.end(), {"--noexec-tmpfs", dir});
}

// Mounts keep the order they were asked for and end at "--". After MakeUnloadable("/l/a.so"),
// {"prog"} becomes the helper, "--cover", the empty file, "/l/a.so", "--", "prog".
std::vector<std::string> PrivateMounts::Command(const std::vector<std::string>& argv) const {
  std::vector<std::string> command = {TARVENIX_PRIVATE_MOUNTS};
  command.insert(command.end(), mounts_.begin(), mounts_.end());
  command.push_back("--");
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

}  // namespace tarvenix::e2e
