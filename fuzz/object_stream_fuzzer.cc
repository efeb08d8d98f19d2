// Feeds arbitrary bytes to the object stream reader and to every descriptor
// record's decoder. Whatever decodes must encode to a stream that decodes to
// the same values and encodes to the same bytes again. Every file of a pack
// catalogue that the unpacker would accept must land inside the installation
// directory, whatever the installer variables hold.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archive/conditions_record.h"
#include "archive/console_prefs_record.h"
#include "archive/custom_data_record.h"
#include "archive/dynamic_variable_record.h"
#include "archive/gui_prefs_record.h"
#include "archive/info_record.h"
#include "archive/installation_information.h"
#include "archive/langpacks_record.h"
#include "archive/object_stream_reader.h"
#include "archive/object_stream_writer.h"
#include "archive/pack_info_record.h"
#include "archive/panel_record.h"
#include "archive/vars_record.h"
#include "framework/base/target_path.h"
#include "framework/base/variables.h"

namespace tarvenix {
namespace {

// A re-encoded stream can be shorter than the input (overlong UTF-8 forms
// become short ones), and the decoders' budgets shrink with it.
bool IsBudgetError(const std::string& err) {
  // The match is on message text, so these phrases must stay in step with the decoders' errors. If
  // the wording changed there, a budget refusal on the second decode would abort the fuzzer.
  return err.find("too many objects") != std::string::npos ||
         err.find("shared too often") != std::string::npos;
}

// Reads the header once, then contents until the input is used up. On failure the values read so
// far stay in the vector, so callers must look at the result before using it.
bool ReadAll(std::string_view bytes, std::vector<JavaRef>* contents, std::string* err) {
  ObjectStreamReader reader(bytes);
  if (!reader.ReadHeader(err)) return false;
  while (!reader.AtEnd()) {
    JavaRef content;
    if (!reader.ReadContent(&content, err)) return false;
    contents->push_back(content);
  }
  return true;
}

// The output is assigned only after every content was written; a refused value leaves it
// untouched.
bool WriteAll(const std::vector<JavaRef>& contents, std::string* out, std::string* err) {
  ObjectStreamWriter writer;
  for (const JavaRef& content : contents) {
    if (!writer.WriteContent(content, err)) return false;
  }
  *out = writer.TakeBytes();
  return true;
}

// Decodes, encodes, decodes and encodes again. The two encodings are compared with each other and
// not with the input, because different input bytes can stand for the same values.
void CheckGeneric(std::string_view bytes) {
  std::vector<JavaRef> first;
  std::string err, encoded, again;
  if (!ReadAll(bytes, &first, &err)) return;
  // A value that can be read but not written is a permitted outcome, so it ends the check quietly.
  if (!WriteAll(first, &encoded, &err)) return;
  std::vector<JavaRef> second;
  if (!ReadAll(encoded, &second, &err)) {
    if (IsBudgetError(err)) return;
    std::abort();
  }
  // The sizes must agree before the loop below indexes both vectors with one counter.
  if (second.size() != first.size()) std::abort();
  for (size_t i = 0; i < first.size(); ++i) {
    if (!JavaDeepEquals(first[i], second[i])) std::abort();
  }
  if (!WriteAll(second, &again, &err) || again != encoded) std::abort();
}

// T is deduced from the decoder and encoder together, so a mismatched pair doesn't compile.
// Records are not compared field by field: equal bytes from both encodings stand in for that,
// which means a field the encoder dropped would go unnoticed here.
template <typename T>
void CheckRecord(std::string_view bytes, bool (*decode)(std::string_view, T*, std::string*),
                 bool (*encode)(const T&, std::string*, std::string*)) {
  T record{};
  std::string err, encoded, again;
  if (!decode(bytes, &record, &err)) return;
  if (!encode(record, &encoded, &err)) return;
  T second{};
  if (!decode(encoded, &second, &err)) {
    if (IsBudgetError(err)) return;
    std::abort();
  }
  if (!encode(second, &again, &err) || again != encoded) std::abort();
}

// An empty path means the installation directory itself and passes. Otherwise each part between
// slashes must be a real name: "a/b" passes, while "/a", "a//b" and "a/" fail on an empty part and
// "a/../b" fails on "..".
bool IsRelativeBelow(std::string_view relative) {
  if (relative.empty()) return true;
  for (size_t start = 0;;) {
    const size_t end = relative.find('/', start);
    const std::string_view part = relative.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// Resolves each file's target with variables that hold parent steps, a "." part and a NUL, so a
// catalogue path that refers to them tests the result after substitution and not just the text as
// stored.
void CheckCatalogueTargets(std::string_view bytes) {
  std::vector<PackInfoRecord> packs;
  std::string err;
  if (!DecodePackCatalogue(bytes, &packs, &err)) return;
  static const std::string kInstallDir = "/opt/Tarvenix";
  Variables variables;
  variables.Set("INSTALL_PATH", kInstallDir);
  variables.Set("UP", "..");
  variables.Set("ROOT", "/../..");
  variables.Set("DOT", "a/./b");
  // The length is given because a plain C string would end at the NUL and leave only "a".
  variables.Set("NUL", std::string("a\0b", 3));
  for (const PackInfoRecord& pack : packs) {
    for (const PackFileRecord& file : pack.files) {
      TargetPath target;
      // A missing or refused target is fine; only paths the resolver accepts are held to the rule
      // below.
      if (!file.target_path ||
          !ResolveTargetPath(*file.target_path, kInstallDir, variables, &target, &err)) {
        continue;
      }
      // Both forms must agree: "bin/x" needs "/opt/Tarvenix/bin/x", and an empty relative path
      // needs the directory without a trailing slash.
      if (!IsRelativeBelow(target.relative) || target.relative.find('\0') != std::string::npos ||
          target.absolute !=
              (target.relative.empty() ? kInstallDir : kInstallDir + "/" + target.relative)) {
        std::abort();
      }
    }
  }
}

}  // namespace
}  // namespace tarvenix

// Every decoder gets the same whole input, with no selector byte, so one corpus serves them all.
// Failures are reported by aborting, and a refused input still returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvenix;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckGeneric(bytes);
  CheckRecord(bytes, DecodeInfo, EncodeInfo);
  CheckRecord(bytes, DecodeVars, EncodeVars);
  CheckRecord(bytes, DecodePanels, EncodePanels);
  CheckRecord(bytes, DecodeGuiPrefs, EncodeGuiPrefs);
  CheckRecord(bytes, DecodeConsolePrefs, EncodeConsolePrefs);
  CheckRecord(bytes, DecodeDynamicVariables, EncodeDynamicVariables);
  CheckRecord(bytes, DecodeCustomData, EncodeCustomData);
  CheckRecord(bytes, DecodeLangpacks, EncodeLangpacks);
  CheckRecord(bytes, DecodeRules, EncodeRules);
  CheckRecord(bytes, DecodeDynamicConditions, EncodeDynamicConditions);
  CheckRecord(bytes, DecodeInstallerRequirements, EncodeInstallerRequirements);
  CheckRecord(bytes, DecodePackCatalogue, EncodePackCatalogue);
  CheckCatalogueTargets(bytes);
  CheckRecord(bytes, DecodeInstallationInformation, EncodeInstallationInformation);
  return 0;
}
