/*
 * Keeps an installation directory's information file up to date across repeated installations.
 * Writing first reads what is already there, merges its packs behind the new ones, encodes the
 * result and only then touches the disk.
 */
#include "framework/files/installation_information_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/atomic_file.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"

namespace tarvenix {

std::string InstallationInformationPath(const std::string& install_dir) {
  return install_dir + "/" + std::string(kInstallationInformationFileName);
}

bool ReadInstallationInformationFile(const std::string& install_dir, InstallationInformation* out,
                                     bool* exists, std::string* err) {
  const std::string path = InstallationInformationPath(install_dir);
  *exists = false;
  struct stat st;
  // Only ENOENT counts as missing; after any other stat failure the read below decides, so an
  // inaccessible file is not taken for a first installation.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
  *exists = true;
  std::string data;
  return ReadFileToString(path, &data, err) && DecodeInstallationInformation(data, out, err);
}

bool WriteInstallationInformationFile(const std::string& install_dir,
                                      const std::vector<PackRecord>& packs,
                                      const Variables& variables, std::string* err,
                                      FileSystem& fs) {
  InstallationInformation info;
  info.packs = packs;
  InstallationInformation earlier;
  bool exists = false;
  std::string read_err;
  // An unreadable earlier file stops the write, since replacing it would lose its pack records.
  if (!ReadInstallationInformationFile(install_dir, &earlier, &exists, &read_err)) {
    *err = "Failed to read previous installation information";
    return false;
  }
  info.packs.insert(info.packs.end(), earlier.packs.begin(), earlier.packs.end());
  // Only packs carry over: earlier variables are dropped in favour of the current snapshot.
  for (auto& [name, value] : variables.Snapshot()) info.variables.emplace_back(name, value);

  std::string bytes;
  // Encoding comes before the directory is made, so a failure here leaves nothing behind.
  if (!EncodeInstallationInformation(info, &bytes, err)) return false;

  std::error_code ec;
  std::filesystem::create_directories(install_dir, ec);
  struct stat st;
  // This check, not `ec`, decides success; stat follows links, so a link to a directory passes.
  if (::stat(install_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *err = "Failed to create directory: " + install_dir;
    return false;
  }
  const std::string path = InstallationInformationPath(install_dir);
  std::string why;
  if (!ReplaceFile(fs, path, bytes, &why)) {
    *err = "Failed to create file: " + path;
    return false;
  }
  return true;
}

}  // namespace tarvenix
