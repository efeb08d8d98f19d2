#ifndef EXAMPLES_TARVENIX_PAYLOAD_PLAN_H_
#define EXAMPLES_TARVENIX_PAYLOAD_PLAN_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "examples/tarvenix/text_generator.h"

namespace tarvenix {

// Every file and directory of the demo payload carries this modification time:
// 2024-03-15 12:00:00 UTC (1710504000000 in milliseconds).
constexpr time_t kPayloadMtime = 1710504000;

enum class Scale {
  kSmall,  // a few dozen files per pack, a few megabytes: builds and tests
  kFull,   // the product's real counts and sizes, about 1.2 GB: benchmarks
};

// Where a planned file's bytes come from.
enum class ContentKind {
  kCopy,       // the input file `source`, unchanged
  kProduct,    // the input `source` (launcher), pseudo-random filler, the input `jar`
  kPaddedJar,  // the archive `source` (an input file) or `bytes`, grown to `size` by one
               // stored entry `entry_name` of pseudo-random bytes
  kText,       // text in the dialect `text`
  kPdf,        // a one-page PDF showing `title`
  kBzip2,      // pseudo-random bytes behind a bzip2 stream signature
  kBinary,     // pseudo-random bytes
  kInline,     // exactly `bytes` (icons, small programs)
};

struct PlannedFile {
  std::string path;  // relative to the pack's directory, "/"-separated
  uint64_t size = 0;
  ContentKind kind = ContentKind::kBinary;
  TextKind text = TextKind::kPlainText;
  std::string source;       // an input file's path
  std::string jar;          // kProduct: the application archive
  std::string entry_name;   // kPaddedJar
  std::string title;        // kPdf
  std::string bytes;        // kInline, kPaddedJar without `source`
  bool executable = false;  // mode 0755 instead of 0644
};

struct PackPlan {
  std::string name;       // the pack's name in the installer, "Core"
  std::string directory;  // its directory under the output directory, "core"
  // The pack's directory entries, parents before children. In packs whose whole tree
  // is theirs (Core and the two utility packs) that is every directory below the pack's
  // directory; packs that name single files (Old DataBases, Help, Third Parties plugins,
  // jreBundle) have none, their files' parent directories being made on the way.
  std::vector<std::string> directories;
  std::vector<PlannedFile> files;

  uint64_t TotalBytes() const;
};

// The build products and scripts that the payload is made from.
struct PayloadInputs {
  std::string launcher;             // the native launcher
  std::string app_jar;              // the product's application archive
  std::string filemanager_jar;      // plugins/filemanager.jar
  std::string bridge_jar;           // the third-party plug-in
  std::string copy_jre;             // Uninstaller/copy_jre.sh
  std::string setup_desktop_entry;  // setup_desktop_entry.sh
  std::string uninstall_script;     // Uninstaller/uninstall.sh
};

struct PayloadOptions {
  Scale scale = Scale::kSmall;
  uint64_t seed = 1;
  PayloadInputs inputs;
};

// The complete list of what the generator writes, worked out without writing anything.
// Only the inputs' sizes are read (the product file and the pack totals depend on them).
struct PayloadPlan {
  uint64_t seed = 1;
  std::vector<PackPlan> packs;  // in installation order; the pack desktopfile, which has
                                // no files of its own, is not among them

  const PackPlan* Find(const std::string& name) const;
};

// The plan for `options`. Fails, naming the file, when an input is missing or when the
// inputs are too large for the full-scale sizes.
bool MakePayloadPlan(const PayloadOptions& options, PayloadPlan* plan, std::string* err);

}  // namespace tarvenix

#endif  // EXAMPLES_TARVENIX_PAYLOAD_PLAN_H_
