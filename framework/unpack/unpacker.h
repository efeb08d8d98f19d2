#ifndef FRAMEWORK_UNPACK_UNPACKER_H_
#define FRAMEWORK_UNPACK_UNPACKER_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/pack_info_record.h"
#include "framework/unpack/install_data.h"
#include "framework/unpack/unpacker_environment.h"
#include "framework/unpack/unpacker_result.h"
#include "framework/unpack/unpacker_target_tree.h"

namespace tarvenix {

// Installs the selected packs of the catalogue into $INSTALL_PATH, on the
// calling thread:
//
//   progress StartAction("Unpacking", packs to install); every target of
//   those packs is checked before anything is written (see target_path.h and
//   unpacker_target_tree.h): one that would land outside the installation
//   directory refuses the whole installer. Listeners BeforePacks; per pack
//   BeforePack, NextStep(display name or "" when hidden, 1-based number,
//   records), then each record in order: directories made (announced level by
//   level to file listeners), the target recorded for uninstallation, and for
//   a file BeforeFile (file listeners), Progress(1-based record position,
//   target), the override rule, the bytes copied in kPackCopyChunkSize chunks
//   (a linked file through a stream of its own), the modification time,
//   AfterFile (file listeners). After the records the rest of the pack stream
//   is read, so that its CRC is always checked; then the pack's executables
//   (executable_runner.h) and AfterPack. Last AfterPacks, the
//   installation-information file when the information record asks for it,
//   and StopAction, which is sent exactly once on success and failure alike.
//
// A pack's stream is inflated and checked on a helper thread a few megabytes
// ahead (unpacker_read_ahead.h); listeners, progress, questions and every
// change to the file system stay on the calling thread.
//
// The packs come from data->available_packs, the catalogue as start-up read
// it, in its order. A pack is installed when its name is among
// data->selected_packs and its condition holds; a record when its condition
// holds and its osConstraints match. Failures end the run (unpacker_result.h:
// an I/O or stream error is "Failed to unpack pack: NAME" with the cause, a
// failed executable "File execution failed", a cancellation "Copy operation
// cancelled", a refused target or a listener's refusal its own text); what
// was written stays. data->install_success tells whether the run succeeded,
// from the StopAction event on.
class Unpacker {
 public:
  // `data` and everything `env` points to must outlive the unpacker.
  Unpacker(InstallData* data, UnpackerEnvironment env);
  ~Unpacker();

  UnpackResult Run();

 private:
  struct PackRun;

  UnpackResult Install(std::vector<const PackInfoRecord*>* packs);
  UnpackResult Validate(const std::vector<const PackInfoRecord*>& packs);
  UnpackResult InstallPack(const PackInfoRecord& info, int index);
  UnpackResult InstallRecord(PackRun* run, const PackFileRecord& record, int position);
  UnpackResult WriteFile(PackRun* run, const PackFileRecord& record, const std::string& relative,
                         const std::string& absolute);
  UnpackResult CopyLinked(PackRun* run, const PackFileRecord& link, int fd,
                          const std::string& absolute);
  UnpackResult FinishStream(PackRun* run);
  UnpackResult PackFailure(const PackRun& run, const std::string& cause) const;
  bool Holds(const std::optional<std::string>& condition) const;
  bool Cancelled() const;
  FileSystem& FileSystemInUse() const;
  std::string DisplayName(const PackRecord& pack) const;
  void Log(const std::string& line) const;

  InstallData* data_;
  UnpackerEnvironment env_;
  std::string install_dir_;
  uint64_t bytes_total_ = 0;   // of the streams of every pack installed
  uint64_t bytes_before_ = 0;  // of the streams of the packs done
  std::unique_ptr<TargetTree> tree_;
  std::vector<InstallerListener*> file_listeners_;
  // Pack streams read to their end in this run, so known to be intact.
  std::set<std::string> verified_streams_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_UNPACKER_H_
