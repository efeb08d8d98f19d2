/*
 * Plans the files, directories and sizes of one pack without writing any content. Files whose
 * sizes are known are added first; the database folders are then laid out with empty files, and
 * last their sizes are filled in from what the known files leave. That order is what lets the
 * full-scale pack come out at a fixed total. The database table drives both the layout and the
 * sizing, and the position of its first entry matters to both.
 */
#include "examples/tarvenix/core_pack_plan.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "examples/tarvenix/icon_image.h"
#include "examples/tarvenix/stored_zip.h"

namespace tarvenix {
namespace {

constexpr uint64_t kFullCoreBytes = 801107997;
constexpr uint64_t kFullProductBytes = 113078149;
constexpr uint64_t kUninstallIconBytes = 15086;
// Lower bound handed on when a tree's budget is spread over its files, and also used for the early
// check that some room is left.
constexpr uint64_t kMinDatabaseFile = 512;

// One database folder below db/: how many directories and files it holds at each scale,
// how they are named and which text they hold.
struct DatabaseTree {
  std::string_view root;
  int full_dirs, full_files;
  int small_dirs, small_files;
  int root_percent;  // share of the files that lie directly in the root
  TextKind kind;
  std::string_view extension;
  bool device_names;  // files named after their folder, like device references
  std::vector<std::string_view> folders;
  std::vector<std::string_view> stems;
  uint64_t full_per_mille;  // share of the full-scale database budget (mcu takes the rest)
  uint64_t small_budget;
};

// The mcu entry must stay first, since the planner picks the families file and the remainder by
// index 0. The shares of the others add up to 420 per mille, which leaves mcu about 580.
const std::vector<DatabaseTree>& DatabaseTrees() {
  static const std::vector<DatabaseTree> trees = {
      {"db/mcu",
       140,
       6349,
       4,
       14,
       30,
       TextKind::kDeviceXml,
       ".xml",
       true,
       {"BV32F0", "BV32F1", "BV32F3", "BV32F4", "BV32F7", "BV32G0", "BV32G4", "BV32H5", "BV32H7",
        "BV32L0", "BV32L4", "BV32L5", "BV32U5", "BV32WB", "BV32WL"},
       {},
       0,
       480 * 1024},
      {"db/templates",
       40,
       2201,
       2,
       6,
       10,
       TextKind::kCodeTemplate,
       ".ftl",
       false,
       {"Src", "Inc", "Middlewares", "Drivers", "Startup", "Projects", "Utilities"},
       {"main", "init", "it", "msp", "config", "callbacks", "dma", "gpio", "clock", "power"},
       210,
       160 * 1024},
      {"db/plugins",
       25,
       1431,
       2,
       5,
       8,
       TextKind::kParameterXml,
       ".xml",
       false,
       {"clock", "pinout", "power", "ddr", "middleware", "boards", "security", "tools"},
       {"parameters", "modes", "constraints", "defaults", "limits", "mapping", "rules"},
       130,
       96 * 1024},
      {"db/contextual",
       8,
       374,
       1,
       4,
       20,
       TextKind::kHtml,
       ".html",
       false,
       {"peripherals", "middlewares", "clocks", "power", "pinout", "project", "tools", "faq"},
       {"help", "tips", "overview", "reference", "howto"},
       75,
       48 * 1024},
      {"db/packageViews",
       1,
       6,
       1,
       2,
       50,
       TextKind::kDeviceXml,
       ".xml",
       false,
       {"resources"},
       {"LQFP48", "LQFP64", "LQFP100", "UFQFPN48", "WLCSP49", "TFBGA100"},
       5,
       12 * 1024},
  };
  return trees;
}

// Keeps names distinct once a list has been used up, by adding the number of completed rounds.
// With the ten template stems, index 3 gives "msp", index 13 "msp1" and index 23 "msp2".
std::string Numbered(std::string_view stem, size_t index, size_t count) {
  std::string name(stem);
  if (index >= count) name += std::to_string(index / count);
  return name;
}

// A device-like name: the folder's name followed by package and memory codes.
std::string DeviceName(std::string_view folder, size_t index) {
  // Six letters times eight codes give 48 distinct names before a number is needed. For the folder
  // BV32F0, index 0 gives "BV32F0C4Tx", index 7 "BV32F0R6Tx" and index 48 "BV32F0C4Tx1".
  std::string name(folder);
  name.push_back("CRVZKJ"[index % 6]);
  name.push_back("468BCEGI"[(index / 6) % 8]);
  name.append("Tx");
  if (index >= 48) name += std::to_string(index / 48);
  return name;
}

// Lays out one database folder: `dirs` folders in two levels, then the files, some in
// the root and the rest spread over the folders. Returns the files' indices.
std::vector<size_t> LayOutTree(const DatabaseTree& tree, bool full, PackBuilder* b) {
  const int dirs = full ? tree.full_dirs : tree.small_dirs;
  const int files = full ? tree.full_files : tree.small_files;
  b->AddDirectory(std::string(tree.root));
  // About the square root of the count goes to the top level, so that both levels have a similar
  // fan-out. For 140 directories that is 12 at the top and 128 below them.
  const int top = std::clamp(static_cast<int>(std::lround(std::sqrt(dirs))), 1, dirs);
  std::vector<std::string> folders;
  std::vector<std::string> names;  // last path part of each folder
  for (int i = 0; i < top; ++i) {
    std::string name = Numbered(tree.folders[i % tree.folders.size()], i, tree.folders.size());
    names.push_back(name);
    folders.push_back(std::string(tree.root) + "/" + name);
  }
  for (int j = 0; j < dirs - top; ++j) {
    // Subfolders are dealt out to the top folders in turn, and the number rises after each full
    // round. With 12 top folders, j = 13 gives "BV32F1/BV32F111". The remainder stays below the
    // top count, so names added in this loop are never used as parents.
    std::string name = names[j % top] + std::to_string(10 + j / top);
    folders.push_back(folders[j % top] + "/" + name);
    names.push_back(name);
  }
  // The top folders come first in the list, so a parent is added before its subfolders.
  for (const std::string& f : folders) b->AddDirectory(f);

  std::vector<size_t> indices;
  std::vector<size_t> per_folder(folders.size(), 0);
  // At least one file lies in the root even if the percentage rounds down to none: 4 files at 20
  // percent give 0, raised to 1. The planner relies on this, because it turns the first mcu file
  // into the families file directly below "db/mcu".
  const int in_root = dirs == 0 ? files : std::max(1, files * tree.root_percent / 100);
  auto file_name = [&](std::string_view folder_name, size_t n) {
    if (tree.device_names) return DeviceName(folder_name, n) + std::string(tree.extension);
    std::string stem = Numbered(tree.stems[n % tree.stems.size()], n, tree.stems.size());
    return stem + std::string(tree.extension);
  };
  for (int i = 0; i < files; ++i) {
    std::string path;
    if (i < in_root) {
      path = std::string(tree.root) + "/" + file_name("BV32", static_cast<size_t>(i));
    } else {
      size_t d = static_cast<size_t>(i - in_root) % folders.size();
      // Files go round the folders in turn, and each folder counts its own. Names therefore start
      // again in each folder but do not repeat within one.
      path = folders[d] + "/" + file_name(names[d], per_folder[d]++);
    }
    // Taken before the file is added, so it is the position the new entry will get. The size of 0
    // is a placeholder until the budget is spread.
    indices.push_back(b->pack()->files.size());
    b->AddText(path, tree.kind, 0);
  }
  return indices;
}

}  // namespace

// On failure the pack may be partly filled, because entries are added as the plan goes along.
bool PlanCorePack(const PlanContext& c, PackPlan* pack, std::string* err) {
  pack->name = "Core";
  pack->directory = "core";
  PackBuilder b(pack, /*tree=*/true);

  std::string icon;
  if (!MakeIconIco(48, kUninstallIconBytes, &icon, err)) return false;
  b.AddInline("Uninstaller/uninstall.ico", std::move(icon), false);
  b.AddCopy("setup_desktop_entry.sh", c.inputs.setup_desktop_entry, c.setup_desktop_entry_size,
            true);
  // The smallest possible product is the launcher plus the archive. At small scale this is also
  // its planned size, so no padding comes between them; at full scale the product is padded to a
  // fixed size and the inputs must fit into it.
  uint64_t product_min = c.launcher_size + c.app_jar_size;
  if (c.full() && product_min > kFullProductBytes) {
    *err = "Tarvenix: the launcher and the application archive take " +
           std::to_string(product_min) + " bytes, more than the product's " +
           std::to_string(kFullProductBytes);
    return false;
  }
  PlannedFile& product =
      b.AddCopy("Tarvenix", c.inputs.launcher, c.Pick(kFullProductBytes, product_min), true);
  // Changes the plain copy into a product entry: its source stays the launcher, and the archive
  // named next is appended behind it. The reference is used up before another file is added, as it
  // might not survive growth of the list.
  product.kind = ContentKind::kProduct;
  product.jar = c.inputs.app_jar;
  b.AddCopy("Uninstaller/uninstall.sh", c.inputs.uninstall_script, c.uninstall_script_size, true);

  // Plug-in archives: the real file-manager plug-in, then stand-ins.
  b.AddCopy("plugins/filemanager.jar", c.inputs.filemanager_jar, c.filemanager_jar_size, false);
  static constexpr std::string_view kPlugins[] = {
      "pinout",    "clock",       "power",      "ddr",        "project",  "codegen",   "updater",
      "boards",    "examples",    "tutorials",  "thirdparty", "security", "graphics",  "usb",
      "network",   "rtos",        "filesystem", "audio",      "motor",    "sensors",   "display",
      "touch",     "bootloader",  "debug",      "trace",      "profiler", "analytics", "license",
      "welcome",   "preferences", "search",     "compare",    "import",   "export",    "report",
      "scripting", "terminal",    "help",       "ui"};
  static constexpr std::string_view kIpPlugins[] = {"adc",  "dac", "tim",   "usart", "spi", "i2c",
                                                    "can",  "eth", "sdmmc", "fmc",   "sai", "dma",
                                                    "gpio", "rcc", "nvic",  "crypto"};
  // One source serves both plug-in lists and is drawn from once per archive in list order.
  // Inserting a name therefore changes the sizes of the archives after it.
  RandomSource jar_sizes = c.Random("core/plugins");
  auto plugin_size = [&]() {
    return c.full() ? jar_sizes.Between(24 << 10, 2 << 20) : jar_sizes.Between(2 << 10, 12 << 10);
  };
  // At small scale only the leading names are used: pinout, clock and power here, adc and dac for
  // the second list.
  const size_t plugin_count = c.full() ? std::size(kPlugins) : 3;
  const size_t ip_count = c.full() ? std::size(kIpPlugins) : 2;
  for (size_t i = 0; i < plugin_count; ++i) {
    std::string name(kPlugins[i]);
    b.AddFillerJar("plugins/" + name + ".jar", name, plugin_size());
  }
  for (size_t i = 0; i < ip_count; ++i) {
    std::string name(kIpPlugins[i]);
    b.AddFillerJar("plugins/ip/" + name + ".jar", "ip-" + name, plugin_size());
  }

  b.AddText("db/package.xml", TextKind::kParameterXml, c.Pick(184320, 8192));
  b.AddDirectory("db/extra_templates");
  b.AddText("db/extra_templates/board_init.ftl", TextKind::kCodeTemplate, c.Pick(6144, 2048));
  b.AddText("db/extra_templates/user_main.ftl", TextKind::kCodeTemplate, c.Pick(9216, 2048));
  b.AddText("db/extra_templates/startup_hooks.ftl", TextKind::kCodeTemplate, c.Pick(4608, 2048));

  // Taken before the trees are laid out, when the pack holds just the files with settled sizes.
  // What the full-scale total leaves beyond this goes to the databases.
  uint64_t fixed = pack->TotalBytes();
  std::vector<std::vector<size_t>> tree_files;
  for (const DatabaseTree& tree : DatabaseTrees()) {
    tree_files.push_back(LayOutTree(tree, c.full(), &b));
  }
  // The device families index leads the mcu folder; the uninstaller looks for it there.
  PlannedFile& families = pack->files[tree_files[0][0]];
  // Renames the entry in place, so its index stays valid and it still gets its size along with the
  // other mcu files.
  families.path = "db/mcu/families.xml";
  families.text = TextKind::kFamiliesXml;

  uint64_t budget_left = 0;
  if (c.full()) {
    // Five trees at 512 bytes ask for at least 2,560 bytes. The check also keeps the unsigned
    // subtraction below from wrapping.
    if (fixed + DatabaseTrees().size() * kMinDatabaseFile > kFullCoreBytes) {
      *err = "Core: the inputs take " + std::to_string(fixed) + " of the pack's " +
             std::to_string(kFullCoreBytes) + " bytes, leaving too little for the databases";
      return false;
    }
    budget_left = kFullCoreBytes - fixed;
  }
  // The shares refer to the whole budget, so it is kept apart from the running remainder, which
  // shrinks in the loop.
  const uint64_t database_budget = budget_left;
  // The mcu folder comes first in the list but is sized last: it takes the remainder.
  for (size_t t = DatabaseTrees().size(); t-- > 0;) {
    const DatabaseTree& tree = DatabaseTrees()[t];
    uint64_t budget = tree.small_budget;
    if (c.full()) {
      // Dividing first rounds down, and the lost bytes end up in the mcu remainder, so the total
      // stays exact. Of 600,000,000 bytes, templates would get 126,000,000 and mcu the last
      // 348,000,000.
      budget = t == 0 ? budget_left : database_budget / 1000 * tree.full_per_mille;
      budget_left -= budget;
    }
    // The source is requested by the tree's own root, separately from the one for the plug-in
    // sizes.
    RandomSource rng = c.Random(tree.root);
    if (!SpreadSizes(pack, tree_files[t], budget, kMinDatabaseFile, &rng, tree.root, err)) {
      return false;
    }
  }
  return true;
}

}  // namespace tarvenix
