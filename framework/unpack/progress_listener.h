#ifndef FRAMEWORK_UNPACK_PROGRESS_LISTENER_H_
#define FRAMEWORK_UNPACK_PROGRESS_LISTENER_H_

#include <cstdint>
#include <string>

namespace tarvenix {

// What the unpacker reports while it installs. Called on the unpacking thread
// (a worker thread in graphical mode): an implementation that owns widgets
// must hand visible changes to its UI thread itself.
//
// One installation: StartAction("Unpacking", packs); per pack NextStep(display
// name or "" for a hidden pack, 1-based pack number, entries in the pack); per
// file (not per directory) Progress(1-based position within the pack counting
// directories, target path); StopAction() once at the end, on success and on
// failure alike.
class ProgressListener {
 public:
  virtual ~ProgressListener() = default;
  virtual void StartAction(const std::string& name, int pack_count) = 0;
  virtual void NextStep(const std::string& pack_name, int pack_number, int entry_count) = 0;
  virtual void Progress(int position, const std::string& path) = 0;
  virtual void StopAction() = 0;
  // Bytes of the pack streams consumed: of the current pack and of every pack
  // being installed. Sent after each file, after Progress.
  virtual void Bytes(uint64_t /*pack_done*/, uint64_t /*pack_total*/, uint64_t /*all_done*/,
                     uint64_t /*all_total*/) {}
  // Sent before the pack's programs run, which may print or ask: progress
  // shown in place must make room.
  virtual void BeforePrograms() {}
  // Part of the contract, not sent by the unpacker on Linux.
  virtual void ProgressMessage(const std::string& /*message*/) {}
  virtual void SetSubStepNo(int /*count*/) {}
  virtual void RestartAction(const std::string& /*name*/, const std::string& /*overall_message*/,
                             const std::string& /*tip*/, int /*count*/) {}
};

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_PROGRESS_LISTENER_H_
