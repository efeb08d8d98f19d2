/*
 * Records files and directories in a PackPlan and shares out sizes so that a pack meets a byte
 * budget. The typed Add methods go through the private Add and then set what their kind needs on
 * the reference it returns. SpreadSizes and Balance adjust files already added, found by index
 * because references don't survive further additions.
 */
#include "examples/tarvenix/pack_builder.h"

#include "examples/tarvenix/stored_zip.h"

namespace tarvenix {

// Visits each prefix, so "a/b/c" gives "a", "a/b" and "a/b/c", parents first. known_ drops those
// already listed. At the last step slash is npos and substr returns the whole path.
void PackBuilder::AddDirectory(const std::string& path) {
  for (size_t slash = path.find('/');; slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (known_.insert(dir).second) pack_->directories.push_back(dir);
    if (slash == std::string::npos) break;
  }
}

PlannedFile& PackBuilder::Add(const std::string& path, ContentKind kind, uint64_t size) {
  size_t slash = path.rfind('/');
  // A file at the top level has no parent directory to list.
  if (tree_ && slash != std::string::npos) AddDirectory(path.substr(0, slash));
  // Growing the vector may move the earlier files, which ends the life of references returned
  // before.
  PlannedFile& f = pack_->files.emplace_back();
  f.path = path;
  f.kind = kind;
  f.size = size;
  return f;
}

PlannedFile& PackBuilder::AddText(const std::string& path, TextKind kind, uint64_t size) {
  PlannedFile& f = Add(path, ContentKind::kText, size);
  f.text = kind;
  return f;
}

PlannedFile& PackBuilder::AddBinary(const std::string& path, uint64_t size) {
  return Add(path, ContentKind::kBinary, size);
}

PlannedFile& PackBuilder::AddPdf(const std::string& path, const std::string& title, uint64_t size) {
  PlannedFile& f = Add(path, ContentKind::kPdf, size);
  f.title = title;
  return f;
}

PlannedFile& PackBuilder::AddInline(const std::string& path, std::string bytes, bool executable) {
  // The size must be taken before the bytes are moved away.
  PlannedFile& f = Add(path, ContentKind::kInline, bytes.size());
  f.bytes = std::move(bytes);
  f.executable = executable;
  return f;
}

PlannedFile& PackBuilder::AddCopy(const std::string& path, const std::string& source, uint64_t size,
                                  bool executable) {
  PlannedFile& f = Add(path, ContentKind::kCopy, size);
  f.source = source;
  f.executable = executable;
  return f;
}

PlannedFile& PackBuilder::AddFillerJar(const std::string& path, const std::string& title,
                                       uint64_t size) {
  PlannedFile& f = Add(path, ContentKind::kPaddedJar, size);
  // This archive holds only the manifest. The filler entry is added to it later, so `size` must
  // also cover that entry's overhead.
  f.bytes = MakeStoredZip(
      {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nImplementation-Title: " + title +
                                    "\r\nImplementation-Vendor: Brevalon\r\n\r\n"}});
  f.entry_name = "resources/" + title + ".bin";
  return f;
}

std::string ProgramScript(std::string_view name, std::string_view version,
                          std::string_view purpose) {
  std::string s = "#!/bin/sh\n# ";
  s.append(name).append(" ").append(version).append(": ").append(purpose).append("\n");
  // Name and version go between the quotes unescaped, so they must be plain text.
  s.append("echo \"").append(name).append(" ").append(version).append("\"\n");
  return s;
}

bool SpreadSizes(PackPlan* pack, const std::vector<size_t>& files, uint64_t budget,
                 uint64_t min_size, RandomSource* rng, std::string_view label, std::string* err) {
  if (files.empty()) return true;
  if (budget < files.size() * min_size) {
    *err = std::string(label) + ": " + std::to_string(budget) + " bytes cannot hold " +
           std::to_string(files.size()) + " files of at least " + std::to_string(min_size);
    return false;
  }
  // Integer weights keep the sizes identical on every machine.
  std::vector<uint64_t> weights;
  // 128 bits keep extra * weight from wrapping for any 64-bit budget.
  unsigned __int128 total = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    // C++17 evaluates the left operand of << first, so the two draws come in a fixed order.
    weights.push_back(rng->Between(1, 1000) << rng->Below(5));
    total += weights.back();
  }
  uint64_t extra = budget - files.size() * min_size;
  uint64_t given = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    uint64_t share =
        static_cast<uint64_t>(extra * static_cast<unsigned __int128>(weights[i]) / total);
    pack->files[files[i]].size = min_size + share;
    given += share;
  }
  // With budget 1000, two files, minimum 100 and weights 1 and 2, the shares of 800 are 266 and
  // 533. The 1 byte left goes to the first file: 367 + 633 = 1000.
  pack->files[files[0]].size += extra - given;
  return true;
}

bool Balance(PackPlan* pack, size_t absorber, uint64_t total, uint64_t min_size, std::string* err) {
  uint64_t others = 0;
  for (size_t i = 0; i < pack->files.size(); ++i) {
    if (i != absorber) others += pack->files[i].size;
  }
  // The first test guards the second, whose unsigned subtraction would otherwise wrap. The
  // absorber's previous size doesn't count.
  if (others > total || total - others < min_size) {
    *err = pack->name + ": its other files take " + std::to_string(others) + " of " +
           std::to_string(total) + " bytes, leaving too little for " + pack->files[absorber].path;
    return false;
  }
  pack->files[absorber].size = total - others;
  return true;
}

}  // namespace tarvenix
