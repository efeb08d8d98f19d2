/*
 * Works out the whole payload from the options and the sizes of the input files. MakePayloadPlan
 * collects those sizes in a PlanContext, lets one function per pack fill its slot, and finally
 * compares each planned file with the smallest size its content can have. The planners can
 * therefore use fixed sizes without checking each one themselves.
 */
#include "examples/tarvenix/payload_plan.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/file_util.h"
#include "examples/tarvenix/content_writer.h"
#include "examples/tarvenix/core_pack_plan.h"
#include "examples/tarvenix/icon_image.h"
#include "examples/tarvenix/pack_builder.h"
#include "examples/tarvenix/pdf_document.h"
#include "examples/tarvenix/stored_zip.h"
#include "examples/tarvenix/utility_packs_plan.h"

namespace tarvenix {
namespace {

constexpr uint64_t kFullOldDatabaseBytes = 61139730;
// The total of the whole Help pack, not of one file. Less the manual and the 52224 bytes of
// IOConfig.htm, it leaves 1003520 bytes for the icon and the licence together.
constexpr uint64_t kFullHelpBytes = 82086165;
constexpr uint64_t kFullManualBytes = 81030421;
constexpr uint64_t kFullThirdPartyBytes = 67024030;
constexpr std::string_view kBridgePadding = "com/brevalon/bridge/catalog/tools.bin";

// Leaves *size alone on failure. stat follows symbolic links, so a link to a regular file is
// accepted.
bool InputSize(const std::string& path, std::string_view option, uint64_t* size, std::string* err) {
  if (path.empty()) {
    *err = "missing input " + std::string(option);
    return false;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *err = path + ": not a regular file";
    return false;
  }
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

void PlanOldDatabases(const PlanContext& c, PackPlan* pack) {
  pack->name = "Old DataBases";
  pack->directory = "olddb";
  PackBuilder b(pack, /*tree=*/false);
  // Added as plain binary, then switched to bzip2 through the returned reference. The small size
  // is 64 << 10 = 65536 bytes.
  b.AddBinary("olddb/DB.6.0.18.tar.bz2", c.Pick(kFullOldDatabaseBytes, 64 << 10)).kind =
      ContentKind::kBzip2;
}

bool PlanHelp(const PlanContext& c, PackPlan* pack, std::string* err) {
  pack->name = "Help";
  pack->directory = "help";
  PackBuilder b(pack, /*tree=*/false);
  std::string png;
  // Made first because its natural size, known only after encoding, counts towards the pack's
  // total.
  if (!MakeIconPng(128, 0, &png, err)) return false;
  // The index the licence is about to get. A reference would not survive the files added after it.
  const size_t licence = pack->files.size();
  // The full-scale 0 is provisional: Balance replaces it below.
  b.AddPdf("help/software_license_agreement.pdf", "Software License Agreement",
           c.Pick(0, 24 << 10));
  b.AddInline("help/Tarvenix.png", std::move(png), false);
  b.AddText("help/IOConfig.htm", TextKind::kHtml, c.Pick(52224, 8 << 10));
  b.AddPdf("help/Tarvenix_User_Manual.pdf", "Tarvenix User Manual",
           c.Pick(kFullManualBytes, 256 << 10));
  if (!c.full()) return true;
  // A minimum of 1 is enough here, since MakePayloadPlan later checks the licence against the real
  // minimum of a PDF.
  return Balance(pack, licence, kFullHelpBytes, 1, err);
}

void PlanThirdParties(const PlanContext& c, PackPlan* pack) {
  pack->name = "Third Parties plugins";
  pack->directory = "thirdparty";
  PackBuilder b(pack, /*tree=*/false);
  // AddCopy records the source, then the kind changes so that the archive is grown to the planned
  // size instead of copied unchanged. That size has to cover the bridge archive plus the overhead
  // of the added entry.
  PlannedFile& jar = b.AddCopy("third_parties_plugins/devtools-bridge-1.4.2.jar",
                               c.inputs.bridge_jar, c.Pick(kFullThirdPartyBytes, 64 << 10), false);
  jar.kind = ContentKind::kPaddedJar;
  jar.entry_name = kBridgePadding;
}

void PlanJreBundle(const PlanContext& c, PackPlan* pack) {
  pack->name = "jreBundle";
  pack->directory = "jrebundle";
  PackBuilder b(pack, /*tree=*/false);
  // The size is the script's own at both scales, because a copy can't be padded.
  b.AddCopy("Uninstaller/copy_jre.sh", c.inputs.copy_jre, c.copy_jre_size, true);
}

// The smallest size that `f` can have, given its inputs' sizes.
uint64_t MinimumSize(const PlannedFile& f, const PlanContext& c) {
  switch (f.kind) {
    case ContentKind::kCopy:
    case ContentKind::kInline:
      return f.size;  // exact: checked against the input when written
    case ContentKind::kProduct:
      // The filler between launcher and archive may shrink to nothing.
      return c.launcher_size + c.app_jar_size;
    case ContentKind::kPaddedJar:
      // Without a source the archive is in `bytes`. With one it is measured as the bridge archive,
      // so a planner that pads another input needs its size handled here.
      return (f.source.empty() ? f.bytes.size() : c.bridge_jar_size) +
             StoredEntryOverhead(f.entry_name);
    case ContentKind::kText:
      return TextGenerator(f.text).MinSize();
    case ContentKind::kPdf:
      return PdfDocument(f.title).MinSize();
    case ContentKind::kBzip2:
      return kBzip2Signature.size();
    case ContentKind::kBinary:
      return 0;
  }
  // Reached only for a value outside the enum. With no default case, compilers can warn when a new
  // kind is not handled.
  return 0;
}

}  // namespace

uint64_t PackPlan::TotalBytes() const {
  uint64_t total = 0;
  for (const PlannedFile& f : files) total += f.size;
  return total;
}

// The name must match exactly. The pointer is into packs, so it holds only until that vector
// changes; null means no such pack.
const PackPlan* PayloadPlan::Find(const std::string& name) const {
  for (const PackPlan& p : packs) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// On failure *plan may be partly filled and must not be used.
bool MakePayloadPlan(const PayloadOptions& options, PayloadPlan* plan, std::string* err) {
  PlanContext c;
  c.scale = options.scale;
  c.seed = options.seed;
  c.inputs = options.inputs;
  const PayloadInputs& in = options.inputs;
  // || stops at the first failure, so *err describes the first bad input in this order.
  if (!InputSize(in.launcher, "--launcher", &c.launcher_size, err) ||
      !InputSize(in.app_jar, "--app-jar", &c.app_jar_size, err) ||
      !InputSize(in.filemanager_jar, "--filemanager-jar", &c.filemanager_jar_size, err) ||
      !InputSize(in.bridge_jar, "--bridge-jar", &c.bridge_jar_size, err) ||
      !InputSize(in.copy_jre, "--copy-jre", &c.copy_jre_size, err) ||
      !InputSize(in.setup_desktop_entry, "--setup-desktop-entry", &c.setup_desktop_entry_size,
                 err) ||
      !InputSize(in.uninstall_script, "--uninstall-script", &c.uninstall_script_size, err)) {
    return false;
  }

  plan->seed = options.seed;
  // Creates all slots up front, so the pointers passed below stay valid, and discards what an
  // earlier call left. The indices set the installation order.
  plan->packs.assign(7, PackPlan());
  if (!PlanCorePack(c, &plan->packs[0], err)) return false;
  PlanOldDatabases(c, &plan->packs[1]);
  if (!PlanHelp(c, &plan->packs[2], err)) return false;
  PlanThirdParties(c, &plan->packs[3]);
  if (!PlanPackComposerPack(c, &plan->packs[4], err)) return false;
  if (!PlanSealKitPack(c, &plan->packs[5], err)) return false;
  PlanJreBundle(c, &plan->packs[6]);

  for (const PackPlan& pack : plan->packs) {
    for (const PlannedFile& f : pack.files) {
      uint64_t min = MinimumSize(f, c);
      // Copies and inline files always pass, as their minimum is their own size. The check matters
      // for generated and padded content, such as a bridge archive too large for its planned size.
      if (f.size < min) {
        *err = pack.directory + "/" + f.path + ": " + std::to_string(f.size) +
               " bytes planned, at least " + std::to_string(min) + " needed";
        return false;
      }
    }
  }
  return true;
}

}  // namespace tarvenix
