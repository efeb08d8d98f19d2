/*
 * Plans two utility packs as lists of files with fixed or seeded sizes, at full or small scale.
 * Each function names the pack, adds its files through a PackBuilder and remembers the index of
 * one file, the absorber. At full scale that file is first added with size 0, and Balance is given
 * its index and the pack's total once the other files are in the list. At small scale there is no
 * total to meet, so Balance is not called.
 */
#include "examples/tarvenix/utility_packs_plan.h"

#include <string_view>

#include "examples/tarvenix/stored_zip.h"

namespace tarvenix {
namespace {

// The comments in the header quote both totals, so change them together.
constexpr uint64_t kFullPackComposerBytes = 18016003;
constexpr uint64_t kFullSealKitBytes = 181816449;

struct TextFile {
  std::string_view path;
  TextKind kind;
  // Generate() requires at least the MinSize() of the dialect, so neither size may fall below it.
  uint64_t full_size, small_size;
};

// The jar's floor for Balance: the bytes it already holds plus what storing one more entry under
// entry_name costs, before that entry has any content.
uint64_t FillerJarMinimum(const PlannedFile& jar) {
  return jar.bytes.size() + StoredEntryOverhead(jar.entry_name);
}

}  // namespace

bool PlanPackComposerPack(const PlanContext& c, PackPlan* pack, std::string* err) {
  pack->name = "Additional utilities";
  pack->directory = "utilities";
  PackBuilder b(pack, /*tree=*/true);
  const std::string root = "utilities/PackComposer/";

  b.AddInline(root + "bin/packcomposer",
              ProgramScript("packcomposer", "2.4.1", "builds device packs from a description"),
              true);
  // Taken just before the jar is added, so it is the index that jar will get. Adding another file
  // between these two lines would make that file the absorber.
  const size_t absorber = pack->files.size();
  // The 0 is a placeholder for Balance. The other full sizes in this function add up to 8,629,285
  // bytes, which leaves 9,386,718 of the 18,016,003 for this jar and the start script.
  b.AddFillerJar(root + "lib/packcomposer.jar", "packcomposer", c.Pick(0, 16384));
  b.AddFillerJar(root + "lib/xmlkit-2.1.jar", "xmlkit", c.Pick(1843417, 6144));
  b.AddFillerJar(root + "lib/cli-opts-1.5.jar", "cli-opts", c.Pick(61873, 3072));
  b.AddFillerJar(root + "lib/logging-core-1.2.jar", "logging-core", c.Pick(412904, 4096));
  b.AddPdf(root + "doc/PackComposer_User_Guide.pdf", "PackComposer User Guide",
           c.Pick(5238117, 20480));
  static const TextFile kTexts[] = {
      {"doc/Release_Notes.txt", TextKind::kPlainText, 14327, 2048},
      {"schemas/pack-description-1.0.xsd", TextKind::kParameterXml, 38412, 3072},
      {"schemas/pack-index-1.0.xsd", TextKind::kParameterXml, 12003, 2048},
      {"schemas/license-1.0.xsd", TextKind::kParameterXml, 4415, 1024},
      {"examples/README.txt", TextKind::kPlainText, 3321, 1024},
      {"examples/basic/pack-description.xml", TextKind::kParameterXml, 9870, 2048},
      {"examples/basic/pack-index.xml", TextKind::kParameterXml, 2212, 1024},
      {"examples/basic/files/board.xml", TextKind::kDeviceXml, 48730, 3072},
      {"examples/basic/files/gpio_driver.c", TextKind::kCodeTemplate, 27541, 3072},
      {"examples/basic/files/gpio_driver.h", TextKind::kCodeTemplate, 6834, 1536},
      {"examples/extended/pack-description.xml", TextKind::kParameterXml, 21455, 2048},
      {"examples/extended/pack-index.xml", TextKind::kParameterXml, 3761, 1024},
      {"examples/extended/build.properties", TextKind::kPlainText, 1417, 1024},
      {"examples/extended/files/device.xml", TextKind::kDeviceXml, 812337, 4096},
      {"examples/extended/files/startup.s", TextKind::kCodeTemplate, 18212, 2048},
      {"examples/extended/files/system.c", TextKind::kCodeTemplate, 36770, 3072},
      {"examples/extended/licenses/LICENSE.txt", TextKind::kPlainText, 11357, 2048},
  };
  for (const TextFile& t : kTexts) {
    b.AddText(root + std::string(t.path), t.kind, c.Pick(t.full_size, t.small_size));
  }
  // At small scale the picked sizes are final, and the absorber keeps its 16384.
  if (!c.full()) return true;
  return Balance(pack, absorber, kFullPackComposerBytes, FillerJarMinimum(pack->files[absorber]),
                 err);
}

bool PlanSealKitPack(const PlanContext& c, PackPlan* pack, std::string* err) {
  pack->name = "Additional specific utilities";
  pack->directory = "specific-utilities";
  PackBuilder b(pack, /*tree=*/true);
  const std::string root = "utilities/SealKit/";

  b.AddInline(root + "bin/SealKitGui",
              ProgramScript("SealKitGui", "3.1.0", "graphical trusted-package editor"), true);
  b.AddInline(root + "bin/SealKitCli",
              ProgramScript("SealKitCli", "3.1.0", "command-line trusted-package builder"), true);
  b.AddInline(root + "bin/Utilities/Linux/imgtool",
              ProgramScript("imgtool", "3.1.0", "signs and encrypts firmware images"), true);

  // "core" must stay first: the absorber index is taken right before the loop over this table and
  // has to land on that library.
  static constexpr std::string_view kLibraries[] = {
      "core",     "crypto",  "asn1",   "x509",      "pkcs11",     "ui",      "widgets",  "imaging",
      "compress", "json",    "xml",    "net",       "tls",        "hsm",     "keystore", "policy",
      "audit",    "log",     "cli",    "scripting", "plugins",    "elf",     "hex",      "srec",
      "dfu",      "otp",     "fuse",   "isolation", "secureboot", "license", "signer",   "verifier",
      "manifest", "archive", "update", "device",    "probe",      "usb",     "serial",   "util"};
  static constexpr std::string_view kPlugins[] = {"bv32f4", "bv32h7", "bv32l5", "bv32u5",
                                                  "bv32wb", "bv32wl", "bv32g4", "bv32h5",
                                                  "bv32f7", "bv32l4", "bv32g0", "bv32mp"};
  // One random sequence serves the libraries, plug-ins, templates and keys in turn. Adding,
  // removing or moving a name therefore changes the sizes drawn after it.
  RandomSource sizes = c.Random("specific-utilities");
  const size_t absorber = pack->files.size();
  for (std::string_view lib : kLibraries) {
    // "core" is the absorber and draws no number; the other 39 libraries draw one each. Even if
    // each draw in this function hit its full-scale upper limit, the sized files would take
    // 142,524,195 bytes, leaving over 39 million for core and the three scripts.
    uint64_t size = lib == "core" ? 0
                    : c.full()    ? sizes.Between(96 << 10, 3 << 20)
                                  : sizes.Between(2 << 10, 8 << 10);
    b.AddBinary(root + "lib/libsk" + std::string(lib) + ".so.3", size);
  }
  for (std::string_view plugin : kPlugins) {
    b.AddBinary(root + "lib/plugins/libsk_" + std::string(plugin) + "_plugin.so",
                c.full() ? sizes.Between(64 << 10, 1 << 20) : sizes.Between(1 << 10, 4 << 10));
  }
  // The bound equals the number of kPlugins entries, so each plug-in gets one policy file. Change
  // both together, because a shorter table would be read past its end.
  for (size_t i = 0; i < 12; ++i) {
    b.AddText(root + "share/templates/" + std::string(kPlugins[i]) + "_policy.xml",
              TextKind::kParameterXml,
              c.full() ? sizes.Between(4 << 10, 64 << 10) : sizes.Between(1 << 10, 2 << 10));
  }
  static constexpr std::string_view kKeys[] = {"root_ca",        "intermediate_ca", "oem_signing",
                                               "oem_encryption", "debug_auth",      "test_device"};
  // Keys use the same size range at both scales, unlike the files above.
  for (std::string_view key : kKeys) {
    b.AddText(root + "share/keys/" + std::string(key) + ".pem", TextKind::kBase64,
              sizes.Between(1200, 4096));
  }
  b.AddPdf(root + "doc/SealKit_User_Guide.pdf", "SealKit User Guide", c.Pick(4915203, 16384));
  b.AddPdf(root + "doc/SealKit_CLI_Reference.pdf", "SealKit CLI Reference", c.Pick(1338771, 12288));
  b.AddText(root + "doc/Release_Notes.txt", TextKind::kPlainText, c.Pick(22115, 2048));
  b.AddText(root + "doc/Getting_Started.html", TextKind::kHtml, c.Pick(18004, 2048));
  b.AddText(root + "licenses/LICENSE.txt", TextKind::kPlainText, c.Pick(17092, 2048));
  b.AddText(root + "licenses/NOTICE.txt", TextKind::kPlainText, c.Pick(4211, 1024));
  b.AddText(root + "licenses/THIRD_PARTY_NOTICES.txt", TextKind::kPlainText, c.Pick(96340, 4096));
  b.AddText(root + "licenses/COPYING.txt", TextKind::kPlainText, c.Pick(35147, 2048));

  if (!c.full()) {
    // The absorber was added with size 0 at this scale too, so it gets its 24576 bytes here.
    pack->files[absorber].size = 24 << 10;
    return true;
  }
  // The floor is 1 because core is a plain binary, with no archive entry to make room for as in
  // the PackComposer jar.
  return Balance(pack, absorber, kFullSealKitBytes, 1, err);
}

}  // namespace tarvenix
