/*
 * Turns resource names into decoded images and keeps them for the life of the map. Icon and
 * SysIcon translate an id to an archive path through the table, and Image passes that path to
 * Resource, which reads, decodes and caches. Failures are logged and give null, so a broken image
 * does not stop the caller.
 */
#include "framework/gui/icon_map.h"

#include <vector>

namespace tarvenix {

namespace {
constexpr const char* kIconTableName = "customicons.xml";
}  // namespace

// The table starts with the built-in entries, so returning early still leaves a usable one.
// Warnings are logged even when loading failed.
IconMap::IconMap(const Resources& resources, Logger& logger)
    : resources_(resources), logger_(logger), table_(IconTable::BuiltIn()) {
  std::string bytes;
  std::string err;
  if (!resources.GetBytes(kIconTableName, &bytes, &err)) {
    logger.Fine("No icon table: " + err);
    return;
  }
  std::vector<std::string> warnings;
  auto exists = [&resources](std::string_view path) {
    std::string why;
    return resources.Find(std::string(path), &why) != nullptr;
  };
  if (!table_.LoadOver(bytes, kIconTableName, exists, &warnings, &err)) {
    logger.Warning(err);
  }
  for (const std::string& warning : warnings) logger.Info(warning);
}

// A hit is judged by the entry, not by its image: a cached null also counts, which prevents
// another read and another log line. The cache keeps ownership of the returned pointer.
GdkPixbuf* IconMap::Resource(const std::string& name) {
  auto cached = cache_.find(name);
  if (cached != cache_.end()) return cached->second.get();
  std::string bytes;
  std::string err;
  GObjectPtr<GdkPixbuf> image;
  if (resources_.GetBytes(name, &bytes, &err)) image = DecodeImage(bytes, &err);
  if (!image) logger_.Info("Image " + name + " not shown: " + err);
  return cache_.emplace(name, std::move(image)).first->second.get();
}

GdkPixbuf* IconMap::Image(const std::string* archive_path) {
  return archive_path == nullptr ? nullptr : Resource(*archive_path);
}

GObjectPtr<GdkPixbuf> DecodeImage(const std::string& bytes, std::string* err) {
  GObjectPtr<GdkPixbufLoader> loader = AdoptRef(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  // Closing tells the loader that no more bytes follow, so cut-off data may be reported only
  // there. Both calls must succeed.
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                               bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader.get(), &error)) {
    *err = error != nullptr ? error->message : "not an image";
    if (error != nullptr) g_error_free(error);
    // A loader must be closed before it goes, whatever failed.
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return nullptr;
  }
  // The loader owns this pixbuf and goes away on return, so the result needs a reference of its
  // own.
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (image == nullptr) *err = "not an image";
  return ShareRef(image);
}

}  // namespace tarvenix
