#ifndef FRAMEWORK_PROGRESS_LISTENER_H_
#define FRAMEWORK_PROGRESS_LISTENER_H_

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
  // Part of the contract, not sent by the unpacker on Linux.
  virtual void ProgressMessage(const std::string& /*message*/) {}
  virtual void SetSubStepNo(int /*count*/) {}
  virtual void RestartAction(const std::string& /*name*/, const std::string& /*overall_message*/,
                             const std::string& /*tip*/, int /*count*/) {}
};

}  // namespace tarvenix

#endif  // FRAMEWORK_PROGRESS_LISTENER_H_
