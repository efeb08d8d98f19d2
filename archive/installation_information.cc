/*
 * Encodes and decodes the installation information file, a list of packs followed by a properties
 * object in one object stream. A single writer or reader handles both contents, in that order.
 * Decoding collects packs and variables in a local value and hands it over only when both have
 * been converted.
 */
#include "archive/installation_information.h"

#include <utility>

#include "archive/collections.h"
#include "archive/java_record_support.h"
#include "archive/object_stream_reader.h"
#include "archive/object_stream_writer.h"

namespace tarvenix {
namespace {

constexpr std::string_view kWhat = kInstallationInformationFileName;

}  // namespace

bool EncodeInstallationInformation(const InstallationInformation& info, std::string* out,
                                   std::string* err) {
  // A Properties object holds one value per key, so repeated names are refused before anything is
  // built.
  if (!CheckUniqueKeys(info.variables, kWhat, err)) return false;
  std::vector<JavaRef> packs;
  packs.reserve(info.packs.size());
  for (const PackRecord& pack : info.packs) packs.push_back(PackToJava(pack));
  // Both contents go through one writer, so the second shares the first's
  // class descriptors by handle, as one ObjectOutputStream would.
  ObjectStreamWriter writer;
  // The || stops at the first failure, so the variables are not written after a failed pack list.
  if (!writer.WriteContent(MakeArrayList(std::move(packs)), err) ||
      !writer.WriteContent(MakeProperties(info.variables), err)) {
    return FailWithContext(kWhat, err);
  }
  *out = writer.TakeBytes();
  return true;
}

bool DecodeInstallationInformation(std::string_view data, InstallationInformation* out,
                                   std::string* err) {
  // One reader takes both contents, so the second can refer back to class descriptors read with
  // the first.
  ObjectStreamReader reader(data);
  JavaRef packs, variables;
  if (!reader.ReadHeader(err) || !reader.ReadContent(&packs, err) ||
      !reader.ReadContent(&variables, err)) {
    return FailWithContext(kWhat, err);
  }
  // With 500 bytes of data and a reader at offset 480, the message reports 20 bytes after the two
  // contents.
  if (!reader.AtEnd()) {
    *err = std::string(kWhat) + ": offset " + std::to_string(reader.offset()) + ": " +
           std::to_string(data.size() - reader.offset()) + " bytes after the two contents";
    return false;
  }
  // Packs and variables share this context, so their charges add up over the whole file.
  RecordDecodeContext context(data.size());
  std::vector<JavaRef> elements;
  if (!DecodeArrayList(packs, &elements, err)) return FailWithContext(kWhat, err);
  InstallationInformation info;
  for (size_t i = 0; i < elements.size(); ++i) {
    PackRecord pack;
    // The charge comes first, so a refused element is not converted at all.
    if (!context.Charge(kRecordElementCost, err) ||
        !PackFromJava(elements[i], &context, &pack, err)) {
      // Packs count from 1 in messages: index 0 is reported as "pack 1".
      return FailWithContext(std::string(kWhat) + " pack " + std::to_string(i + 1), err);
    }
    info.packs.push_back(std::move(pack));
  }
  // Checking the class here lets the message name the type that was found.
  if (!IsJavaObjectOf(variables, kPropertiesClassName)) {
    *err = std::string(kWhat) + ": expected a java.util.Properties after the packs, found " +
           JavaTypeName(variables);
    return false;
  }
  if (!StringPairsFromJava(variables, &context, kWhat, &info.variables, err)) return false;
  *out = std::move(info);
  return true;
}

}  // namespace tarvenix
