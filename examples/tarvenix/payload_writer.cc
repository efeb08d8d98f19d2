/*
 * Turns a payload plan into a directory tree in a fixed order: check the output directory, make
 * the directories, write the files, then set the directories' times. The files are shared out
 * among worker threads that take the next index from an atomic counter, and the first failure
 * stops them from taking more. Threads need no locking for content, since each job opens its own
 * sink and seeds its own random source from the plan's seed and the file's path. Only the error
 * text is shared, under a mutex.
 */
#include "examples/tarvenix/payload_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "common/file_util.h"
#include "examples/tarvenix/content_writer.h"
#include "examples/tarvenix/file_sink.h"
#include "examples/tarvenix/random_source.h"

namespace tarvenix {
namespace {

struct Job {
  std::string path;  // below the output directory
  // Points into the plan given to WritePayload(), which must stay unchanged until the workers are
  // done.
  const PlannedFile* file;
};

bool PrepareOutput(const std::string& out_dir, std::string* err) {
  std::error_code ec;
  namespace fs = std::filesystem;
  if (fs::exists(out_dir, ec)) {
    if (!fs::is_directory(out_dir, ec)) {
      *err = out_dir + ": not a directory";
      return false;
    }
    // On an error is_empty() returns false too, so the error code decides which of the two
    // messages is given.
    if (!fs::is_empty(out_dir, ec) || ec) {
      *err = out_dir + ": " + (ec ? ec.message() : std::string("directory is not empty"));
      return false;
    }
    return true;
  }
  // create_directories() also returns false when there was nothing to make, so only a set error
  // code means failure.
  if (!fs::create_directories(out_dir, ec) && ec) {
    *err = out_dir + ": " + ec.message();
    return false;
  }
  return true;
}

bool MakeDirectory(const std::string& path, std::string* err) {
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    *err = path + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

bool WriteOne(const Job& job, uint64_t seed, const std::string& out_dir, std::string* err) {
  const PlannedFile& f = *job.file;
  FileSink sink;
  if (!sink.Open(out_dir + "/" + job.path, f.executable ? 0755 : 0644, f.size, err)) {
    return false;
  }
  RandomSource rng(DeriveSeed(seed, job.path));
  std::string content_err;
  bool ok = WriteContent(f, &rng, &sink, &content_err);
  // The sink is finished even when the content failed, and an error from finishing is reported in
  // preference to the content's own, which waits in content_err.
  if (!sink.Finish(kPayloadMtime, err)) return false;
  if (!ok) {
    *err = content_err;
    return false;
  }
  // Sizes were fixed at planning time. A copied script planned at 414 bytes that now yields 38 is
  // caught here.
  if (sink.written() != f.size) {
    *err = out_dir + "/" + job.path + ": wrote " + std::to_string(sink.written()) +
           " bytes, planned " + std::to_string(f.size) + " (has an input changed?)";
    return false;
  }
  return true;
}

}  // namespace

bool WritePayload(const PayloadPlan& plan, const std::string& out_dir, int jobs, std::string* err) {
  if (!PrepareOutput(out_dir, err)) return false;

  // Directories first, each once, parents before children.
  std::set<std::string> made;
  std::vector<std::string> directories;
  auto make_with_parents = [&](const std::string& rel) {
    // Cuts the path at each slash in turn: "core/db/mcu" gives "core", "core/db" and, when no
    // slash is left, the whole path, after which the loop ends.
    for (size_t slash = rel.find('/');; slash = rel.find('/', slash + 1)) {
      std::string dir = rel.substr(0, slash);
      if (made.insert(dir).second) {
        if (!MakeDirectory(out_dir + "/" + dir, err)) return false;
        directories.push_back(dir);
      }
      if (slash == std::string::npos) return true;
    }
  };
  std::vector<Job> work;
  for (const PackPlan& pack : plan.packs) {
    if (!make_with_parents(pack.directory)) return false;
    for (const std::string& dir : pack.directories) {
      if (!make_with_parents(pack.directory + "/" + dir)) return false;
    }
    for (const PlannedFile& f : pack.files) {
      std::string path = pack.directory + "/" + f.path;
      // Packs that list no directories still have files in folders, so each file brings its own
      // parents. The path has at least the slash after the pack's directory, so rfind() finds one.
      if (!make_with_parents(path.substr(0, path.rfind('/')))) return false;
      work.push_back({path, &f});
    }
  }

  // Largest first, so that no thread is left with one big file at the end.
  std::stable_sort(work.begin(), work.end(),
                   [](const Job& a, const Job& b) { return a.file->size > b.file->size; });
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex err_mutex;
  std::string first_err;
  auto worker = [&]() {
    // The counter may run past the end, by one step per thread at most, which is harmless because
    // the index is compared before use. Jobs already running when another fails are completed.
    for (size_t i; !failed && (i = next++) < work.size();) {
      std::string job_err;
      if (!WriteOne(work[i], plan.seed, out_dir, &job_err)) {
        std::lock_guard<std::mutex> lock(err_mutex);
        // exchange() returns the old value, so only the first failing worker stores its message.
        // It is read after the threads are joined.
        if (!failed.exchange(true)) first_err = job_err;
      }
    }
  };
  std::vector<std::thread> threads;
  // The calling thread works too, so 3 jobs start two threads, and 1, 0 or a negative number start
  // none.
  for (int t = 1; t < std::max(jobs, 1); ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();
  if (failed) {
    *err = first_err;
    return false;
  }

  // Writing files changed their directories' times; set those last.
  directories.push_back("");
  for (const std::string& dir : directories) {
    std::string path = dir.empty() ? out_dir : out_dir + "/" + dir;
    struct timespec times[2] = {{kPayloadMtime, 0}, {kPayloadMtime, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
      *err = path + ": " + ErrnoText(errno);
      return false;
    }
  }
  return true;
}

}  // namespace tarvenix
