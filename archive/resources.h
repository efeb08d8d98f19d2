#ifndef ARCHIVE_RESOURCES_H_
#define ARCHIVE_RESOURCES_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "archive/entry_stream.h"
#include "archive/zip_entry.h"
#include "archive/zip_reader.h"

namespace tarvenix {

// The installer's locale as resource lookup needs it.
struct ResourceLocale {
  std::string language3;  // ISO 639-2 three-letter code, e.g. "eng"; empty: none
  std::string country3;   // ISO 3166 alpha-3 code in any case, e.g. "USA"; empty: none
};

// Named resources of the installer archive. A bare name N is the entry
// "resources/" + N; a name beginning with "/" is an entry path from the
// archive's root without that slash. Every lookup tries, in order,
// N + "_" + lower-case country (when the locale has one), N + "_" + language
// (when it has one), then N, and takes the first entry that exists.
//
// Not finding any gives "Cannot find named resource: 'N'", or, when a language
// variant was tried, "Cannot find named resource: 'N' AND 'N_eng'".
class Resources {
 public:
  // Records and texts larger than this are refused by default.
  static constexpr size_t kDefaultMaxSize = 64u << 20;

  // `archive` must outlive this object.
  Resources(const ZipReader& archive, ResourceLocale locale);

  const ZipReader& archive() const { return *archive_; }
  const ResourceLocale& locale() const { return locale_; }

  // The entry names tried for `name`, in lookup order.
  std::vector<std::string> CandidateEntries(const std::string& name) const;

  // The entry that `name` resolves to, or nullptr with the not-found message.
  const ZipEntry* Find(const std::string& name, std::string* err) const;

  // The inflated bytes of the resource as a stream.
  std::unique_ptr<EntryStream> OpenStream(const std::string& name, std::string* err) const;

  // All bytes of the resource (a record, a picture), at most `max_size`.
  bool GetBytes(const std::string& name, std::string* out, std::string* err,
                size_t max_size = kDefaultMaxSize) const;

  // The resource decoded from `encoding` (see DecodeText) into UTF-8.
  bool GetText(const std::string& name, std::string* out, std::string* err,
               const std::string& encoding = "UTF-8") const;
  // The same, but any failure gives `fallback` instead.
  std::string GetTextOr(const std::string& name, const std::string& fallback,
                        const std::string& encoding = "UTF-8") const;

  // The report for a record that was found but could not be decoded.
  static std::string FailedToReadMessage(const std::string& name);

 private:
  const ZipReader* archive_;
  ResourceLocale locale_;
};

}  // namespace tarvenix

#endif  // ARCHIVE_RESOURCES_H_
