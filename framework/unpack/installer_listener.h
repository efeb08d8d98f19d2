#ifndef FRAMEWORK_UNPACK_INSTALLER_LISTENER_H_
#define FRAMEWORK_UNPACK_INSTALLER_LISTENER_H_

#include <string>
#include <vector>

#include "archive/pack_file_record.h"
#include "archive/pack_record.h"

namespace tarvenix {

class ProgressListener;

// A listener around installation. Initialise() runs at start-up before any
// page, in every mode, and may end the process. The unpacker then calls, on
// its thread: BeforePacks; per pack BeforePack; per created directory
// BeforeDir/AfterDir and per file BeforeFile/AfterFile when IsFileListener();
// AfterPack; last AfterPacks.
//
// Errors: a listener that cannot go on returns false with *err set; the
// unpacker then fails the installation with that text.
class InstallerListener {
 public:
  virtual ~InstallerListener() = default;

  virtual bool Initialise(std::string* err) = 0;
  virtual bool IsFileListener() = 0;
  // The events do nothing unless a listener overrides them.
  virtual bool BeforePacks(const std::vector<PackRecord>& /*packs*/, ProgressListener* /*progress*/,
                           std::string* /*err*/) {
    return true;
  }
  virtual bool BeforePack(const PackRecord& /*pack*/, int /*index*/, std::string* /*err*/) {
    return true;
  }
  virtual bool AfterPack(const PackRecord& /*pack*/, int /*index*/, std::string* /*err*/) {
    return true;
  }
  virtual bool AfterPacks(const std::vector<PackRecord>& /*packs*/, ProgressListener* /*progress*/,
                          std::string* /*err*/) {
    return true;
  }
  virtual bool BeforeDir(const std::string& /*dir*/, const PackFileRecord* /*file*/,
                         const PackRecord& /*pack*/, std::string* /*err*/) {
    return true;
  }
  virtual bool AfterDir(const std::string& /*dir*/, const PackFileRecord* /*file*/,
                        const PackRecord& /*pack*/, std::string* /*err*/) {
    return true;
  }
  virtual bool BeforeFile(const std::string& /*path*/, const PackFileRecord& /*file*/,
                          const PackRecord& /*pack*/, std::string* /*err*/) {
    return true;
  }
  virtual bool AfterFile(const std::string& /*path*/, const PackFileRecord& /*file*/,
                         const PackRecord& /*pack*/, std::string* /*err*/) {
    return true;
  }
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_INSTALLER_LISTENER_H_
