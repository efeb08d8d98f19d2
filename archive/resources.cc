/*
 * Resolves resource names to archive entries by locale and reads them as a stream, bytes or text.
 * Each read goes through Find, which walks CandidateEntries in order and takes the first hit.
 * GetText adds decoding on top of GetBytes, and GetTextOr hides a failure of either step. No
 * result is kept in the object, so each call repeats the lookup.
 */
#include "archive/resources.h"

#include <cctype>

#include "archive/resources_encoding.h"

namespace tarvenix {
namespace {

std::string EntryFor(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name.substr(1);
  return "resources/" + name;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so each char passes through unsigned
  // char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Resources::Resources(const ZipReader& archive, ResourceLocale locale)
    : archive_(&archive), locale_(std::move(locale)) {}

std::vector<std::string> Resources::CandidateEntries(const std::string& name) const {
  std::vector<std::string> names;
  // The suffix is added before EntryFor, so both forms of name get it: with eng and USA, "a" gives
  // resources/a_usa, resources/a_eng, resources/a. The language code is used in the case it was
  // given.
  if (!locale_.country3.empty()) names.push_back(EntryFor(name + "_" + Lower(locale_.country3)));
  if (!locale_.language3.empty()) names.push_back(EntryFor(name + "_" + locale_.language3));
  names.push_back(EntryFor(name));
  return names;
}

const ZipEntry* Resources::Find(const std::string& name, std::string* err) const {
  for (const std::string& entry_name : CandidateEntries(name)) {
    if (const ZipEntry* entry = archive_->Find(entry_name)) return entry;
  }
  *err = "Cannot find named resource: '" + name + "'";
  if (!locale_.language3.empty()) *err += " AND '" + name + "_" + locale_.language3 + "'";
  return nullptr;
}

std::unique_ptr<EntryStream> Resources::OpenStream(const std::string& name,
                                                   std::string* err) const {
  const ZipEntry* entry = Find(name, err);
  if (!entry) return nullptr;
  return archive_->OpenEntry(*entry, err);
}

bool Resources::GetBytes(const std::string& name, std::string* out, std::string* err,
                         size_t max_size) const {
  const ZipEntry* entry = Find(name, err);
  return entry && archive_->ReadToString(*entry, max_size, out, err);
}

bool Resources::GetText(const std::string& name, std::string* out, std::string* err,
                        const std::string& encoding) const {
  std::string bytes;
  // The default size limit of GetBytes applies here. If the read fails, decoding is skipped and
  // *out stays untouched.
  return GetBytes(name, &bytes, err) && DecodeText(bytes, encoding, out, err);
}

std::string Resources::GetTextOr(const std::string& name, const std::string& fallback,
                                 const std::string& encoding) const {
  std::string text, err;
  // A resource that exists but is empty gives empty text, not the fallback.
  return GetText(name, &text, &err, encoding) ? text : fallback;
}

std::string Resources::FailedToReadMessage(const std::string& name) {
  return "Failed to read resource: " + name;
}

}  // namespace tarvenix
