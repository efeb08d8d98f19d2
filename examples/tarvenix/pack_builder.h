#ifndef EXAMPLES_TARVENIX_PACK_BUILDER_H_
#define EXAMPLES_TARVENIX_PACK_BUILDER_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "examples/tarvenix/payload_plan.h"
#include "examples/tarvenix/random_source.h"

namespace tarvenix {

// What every pack's planning needs: the scale, the seed and the inputs with their sizes.
struct PlanContext {
  Scale scale = Scale::kSmall;
  uint64_t seed = 1;
  PayloadInputs inputs;
  uint64_t launcher_size = 0;
  uint64_t app_jar_size = 0;
  uint64_t filemanager_jar_size = 0;
  uint64_t bridge_jar_size = 0;
  uint64_t copy_jre_size = 0;
  uint64_t setup_desktop_entry_size = 0;
  uint64_t uninstall_script_size = 0;

  bool full() const { return scale == Scale::kFull; }
  // `full_size` at full scale, `small_size` otherwise.
  uint64_t Pick(uint64_t full_size, uint64_t small_size) const {
    return full() ? full_size : small_size;
  }
  // A pseudo-random source for the named part of the plan.
  RandomSource Random(std::string_view label) const {
    return RandomSource(DeriveSeed(seed, label));
  }
};

// Fills one PackPlan: files in the order added, directory entries parents first.
// REQUIRES: *pack outlives the builder; files are only added through it. A returned
// reference is valid until the next file is added.
class PackBuilder {
 public:
  // With `tree`, every directory above an added file becomes a directory entry too.
  PackBuilder(PackPlan* pack, bool tree) : pack_(pack), tree_(tree) {}

  // Adds the directory `path` and, missing, its parents.
  void AddDirectory(const std::string& path);

  PlannedFile& AddText(const std::string& path, TextKind kind, uint64_t size);
  PlannedFile& AddBinary(const std::string& path, uint64_t size);
  PlannedFile& AddPdf(const std::string& path, const std::string& title, uint64_t size);
  PlannedFile& AddInline(const std::string& path, std::string bytes, bool executable);
  PlannedFile& AddCopy(const std::string& path, const std::string& source, uint64_t size,
                       bool executable);
  // A JAR with a manifest naming `title` and one stored entry of pseudo-random bytes.
  PlannedFile& AddFillerJar(const std::string& path, const std::string& title, uint64_t size);

  PackPlan* pack() { return pack_; }

 private:
  PlannedFile& Add(const std::string& path, ContentKind kind, uint64_t size);

  PackPlan* pack_;
  bool tree_;
  std::set<std::string> known_;
};

// A small shell program that prints its name and version: the stand-in for the tools'
// native programs, which the installer only marks executable.
std::string ProgramScript(std::string_view name, std::string_view version,
                          std::string_view purpose);

// Shares `budget` bytes among the files of `pack` at the indices `files`, each getting at least
// `min_size` and a random weight's part of the rest (weights spread about 1:16000, as file sizes in
// real trees are); the first file also takes what integer division leaves. Fails, naming `label`,
// when the budget is below files.size() * min_size.
bool SpreadSizes(PackPlan* pack, const std::vector<size_t>& files, uint64_t budget,
                 uint64_t min_size, RandomSource* rng, std::string_view label, std::string* err);

// Sets `absorber`'s size so that the pack totals `total` bytes; fails when the other
// files already need more than total - min_size.
bool Balance(PackPlan* pack, size_t absorber, uint64_t total, uint64_t min_size, std::string* err);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_PACK_BUILDER_H_
