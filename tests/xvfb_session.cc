/*
 * Builds a private X desktop for a test and drives it through outside programs. Start launches
 * Xvfb, reads its display number from a pipe, then launches a session bus that knows that display;
 * Env hands both to whatever runs there. Window, input, picture and accessibility calls each run a
 * separate process through Run, and the waits repeat such calls until a deadline.
 * BackgroundProcess serves programs that must keep running meanwhile: two threads collect their
 * output under one mutex, and Wait or the destructor reaps the process and joins them.
 */
#include "tests/xvfb_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "common/file_util.h"
#include "common/spawn.h"

namespace tarvenix::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The environment of this process with `changes` made ("NAME" -> value, or
// nullopt to remove it), as Spawn takes it.
std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    // Only the first '=' splits, so "A=b=c" gives the name "A" and the value "b=c". The map holds
    // one value per name, which lets a change replace an inherited entry instead of adding a
    // second one.
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

// The first line `fd` delivers within `timeout`, without its line end.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout, std::string* err) {
  // The deadline is fixed once for the whole line, so output that trickles in cannot extend the
  // wait.
  const auto deadline = Clock::now() + timeout;
  std::string line;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      *err = "nothing within " + std::to_string(timeout.count()) + " ms";
      return std::nullopt;
    }
    struct pollfd p = {fd, POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    // A poll that timed out goes back to the check at the top, which reports the error.
    if (n <= 0) continue;
    char c;
    // One byte is read per poll: the read does not block past the deadline, and nothing after the
    // line end is taken from the pipe.
    ssize_t got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      *err = "ended before it said anything";
      return std::nullopt;
    }
    if (c == '\n') return line;
    line += c;
  }
}

void Stop(pid_t pid) {
  // The pids start at -1 and stay so when Start fails early. kill() would take -1 as every process
  // it may signal and 0 as the caller's own process group.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  WaitForExit(pid);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline gives no empty part after a final separator, so it is added here. An unnamed object's
  // "label\t" thus still makes the two columns that ParseAccessible requires.
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

// One line of tests/atspi_tree.py --details.
std::optional<AccessibleObject> ParseAccessible(const std::string& line) {
  // The columns are role, name, box and states, as in "push
  // button\tNext\t10,20,80,30\tenabled,sensitive". The last two may be missing.
  std::vector<std::string> columns = Split(line, '\t');
  if (columns.size() < 2) return std::nullopt;
  AccessibleObject object;
  object.role = columns[0];
  object.name = columns[1];
  // Without a usable box the extents stay all zero, which Click takes as an object that cannot be
  // clicked.
  if (columns.size() >= 3) {
    std::vector<std::string> box = Split(columns[2], ',');
    // An object that is not on the screen reports the smallest int as its
    // place: it has no extents.
    if (box.size() == 4 && box[0] != "-2147483648" && box[1] != "-2147483648") {
      object.extents = {std::stoi(box[0]), std::stoi(box[1]), std::stoi(box[2]), std::stoi(box[3])};
    }
  }
  if (columns.size() >= 4 && !columns[3].empty()) object.states = Split(columns[3], ',');
  return object;
}

}  // namespace

std::vector<std::string> RolesAndNames(const std::vector<AccessibleObject>& tree) {
  std::vector<std::string> lines;
  for (const AccessibleObject& object : tree) {
    if (!object.name.empty()) lines.push_back(object.role + "\t" + object.name);
  }
  return lines;
}

std::vector<AccessibleObject> WindowObjects(const std::vector<AccessibleObject>& tree,
                                            const std::string& title) {
  std::vector<AccessibleObject> objects;
  bool inside = false;
  // The tree is a flat list in depth-first order, so a window's objects follow it up to the next
  // frame or dialog. For frame A, label, dialog B, label, the title A gives the first two; a
  // dialog nested in a frame also ends it.
  for (const AccessibleObject& object : tree) {
    const bool window = object.role == "frame" || object.role == "dialog";
    if (window) {
      if (inside) break;
      inside = object.name == title;
    }
    if (inside) objects.push_back(object);
  }
  return objects;
}

bool AccessibleObject::Has(const std::string& state) const {
  return std::find(states.begin(), states.end(), state) != states.end();
}

std::unique_ptr<XvfbSession> XvfbSession::Start(const Options& options, std::string* err) {
  // Owned from the start, so that each early return below runs the destructor, which stops
  // whatever was already launched.
  std::unique_ptr<XvfbSession> session(new XvfbSession());
  session->scale_ = options.scale;
  // Room for the frame at scale 2 and a dialog beside it.
  SpawnRequest xvfb;
  // A test that crashes takes its desktop with it: the server and the bus get
  // SIGTERM when the test's process ends (setpriv --pdeathsig), and the
  // accessibility services the bus started end with the bus.
  xvfb.argv = {"setpriv", "--pdeathsig", "TERM",         "Xvfb",      "-displayfd", "1",
               "-screen", "0",           "2048x1536x24", "-nolisten", "tcp",        "-noreset"};
  xvfb.stdin_setup = StreamSetup::kNull;
  // "-displayfd 1" makes the server write its display number to standard output, which is this
  // pipe.
  xvfb.stdout_setup = StreamSetup::kPipe;
  xvfb.stderr_setup = StreamSetup::kNull;
  xvfb.close_other_descriptors = true;
  SpawnedProcess x = Spawn(xvfb);
  if (!x.started()) {
    *err = "cannot start Xvfb: " + x.error;
    return nullptr;
  }
  // Stored before the first read, or a server that never answers would not be stopped.
  session->xvfb_ = x.pid;
  // Xvfb writes the number once it accepts connections, so this read also waits for the server to
  // be ready.
  std::optional<std::string> number = ReadLine(x.stdout_read.get(), std::chrono::seconds(30), err);
  if (!number || number->empty()) {
    *err = "Xvfb gave no display number: " + *err;
    return nullptr;
  }
  session->display_ = ":" + *number;

  // A bus of this desktop's own: the accessibility bus that GTK and the
  // AT-SPI client meet on is started from it on demand.
  SpawnRequest bus;
  bus.argv = {"setpriv",  "--pdeathsig",      "TERM", "dbus-daemon", "--session",
              "--nofork", "--print-address=1"};
  // Services that the bus starts inherit its environment, so DISPLAY must already name this
  // server.
  bus.env = EnvironmentWith({{"DISPLAY", session->display_}});
  bus.stdin_setup = StreamSetup::kNull;
  // "--print-address=1" sends the bus address here, and "--nofork" keeps the spawned pid that of
  // the running daemon.
  bus.stdout_setup = StreamSetup::kPipe;
  bus.stderr_setup = StreamSetup::kNull;
  bus.close_other_descriptors = true;
  SpawnedProcess b = Spawn(bus);
  if (!b.started()) {
    *err = "cannot start a session bus: " + b.error;
    return nullptr;
  }
  session->bus_ = b.pid;
  std::optional<std::string> address = ReadLine(b.stdout_read.get(), std::chrono::seconds(30), err);
  if (!address || address->empty()) {
    *err = "the session bus gave no address: " + *err;
    return nullptr;
  }
  session->bus_address_ = *address;
  return session;
}

// Stops in the reverse order of starting, so the bus and its services do not lose their display
// first.
XvfbSession::~XvfbSession() {
  Stop(bus_);
  Stop(xvfb_);
}

std::map<std::string, std::optional<std::string>> XvfbSession::Env(
    std::map<std::string, std::optional<std::string>> env) const {
  // These entries replace those of the same name in `env`; nullopt marks a variable to be removed.
  env["DISPLAY"] = display_;
  // Left in place, the variables of the desktop the test was launched from could lead programs to
  // another display server or accessibility bus.
  env["WAYLAND_DISPLAY"] = std::nullopt;
  env["DBUS_SESSION_BUS_ADDRESS"] = bus_address_;
  env["AT_SPI_BUS_ADDRESS"] = std::nullopt;
  // When set, this keeps GTK programs from joining the accessibility bus, and AccessibleTree would
  // not find them.
  env["NO_AT_BRIDGE"] = std::nullopt;
  env["GDK_SCALE"] = std::to_string(scale_);
  // It would scale the text on top of GDK_SCALE.
  env["GDK_DPI_SCALE"] = std::nullopt;
  env["GDK_BACKEND"] = "x11";
  // The toolkit's own look, whatever the machine's settings are.
  env["GTK_THEME"] = "Adwaita";
  return env;
}

test::ProcessResult XvfbSession::Run(const std::vector<std::string>& argv) const {
  test::ProcessOptions options;
  options.env = Env();
  // This limits one call. The waits check their own deadline only between calls, so they can
  // outlast their timeout by the length of a call.
  options.timeout_seconds = 60;
  return test::RunProcess(argv, options);
}

std::string XvfbSession::WaitForWindow(const std::string& title,
                                       std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  // Searches at least once, even with a zero timeout.
  do {
    test::ProcessResult r = Run({"xdotool", "search", "--onlyvisible", "--name", title});
    std::vector<std::string> windows = Lines(r.out);
    if (r.exit_code == 0 && !windows.empty()) return windows.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < deadline);
  return "";
}

bool XvfbSession::WaitForNoWindow(const std::string& title,
                                  std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  do {
    test::ProcessResult r = Run({"xdotool", "search", "--onlyvisible", "--name", title});
    // xdotool search exits non-zero when nothing matches, which is the outcome wanted here, so the
    // output decides and not the exit code.
    if (Lines(r.out).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < deadline);
  return false;
}

std::string XvfbSession::WindowTitle(const std::string& window) const {
  test::ProcessResult r = Run({"xdotool", "getwindowname", window});
  std::vector<std::string> lines = Lines(r.out);
  return lines.empty() ? "" : lines.front();
}

std::optional<WindowGeometry> XvfbSession::Geometry(const std::string& window) const {
  // "WINDOW=...\nX=0\nY=0\nWIDTH=640\nHEIGHT=480\nSCREEN=0"
  test::ProcessResult r = Run({"xdotool", "getwindowgeometry", "--shell", window});
  if (r.exit_code != 0) return std::nullopt;
  std::map<std::string, int> values;
  for (const std::string& line : Lines(r.out)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // A value that is not a number or does not fit an int is left out; if it is one of the four
    // needed, the check below fails the call.
    try {
      values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    } catch (const std::exception&) {
    }
  }
  // Needed before the lookups below, since operator[] would quietly add a 0 for a missing key.
  for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"}) {
    if (values.count(key) == 0) return std::nullopt;
  }
  return WindowGeometry{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

bool XvfbSession::Key(const std::string& window, const std::vector<std::string>& keys) const {
  // No window manager runs here: the focus is given directly.
  if (Run({"xdotool", "windowfocus", "--sync", window}).exit_code != 0) return false;
  // Each key is a process of its own. After a failure the keys before it have already been
  // delivered.
  for (const std::string& key : keys) {
    if (Run({"xdotool", "key", "--clearmodifiers", key}).exit_code != 0) return false;
  }
  return true;
}

bool XvfbSession::Type(const std::string& window, const std::string& text) const {
  if (Run({"xdotool", "windowfocus", "--sync", window}).exit_code != 0) return false;
  // The "--" lets `text` begin with a dash without being read as an option.
  return Run({"xdotool", "type", "--clearmodifiers", "--delay", "10", "--", text}).exit_code == 0;
}

bool XvfbSession::Click(int x, int y) const {
  // Move and click go in one xdotool command, where --sync holds the click back until the pointer
  // has moved.
  return Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"})
             .exit_code == 0;
}

bool XvfbSession::Click(const AccessibleObject& object) const {
  const WindowGeometry& box = object.extents;
  if (box.width <= 0 || box.height <= 0) return false;
  // Halves round down: x 100 and width 81 give 100 + 40 = 140. The extents are already in device
  // pixels when the object comes from AccessibleTree.
  return Click(box.x + box.width / 2, box.y + box.height / 2);
}

bool XvfbSession::Screenshot(const std::string& path, const std::string& window) const {
  return Run({"import", "-display", display_, "-window", window.empty() ? "root" : window, path})
             .exit_code == 0;
}

std::vector<AccessibleObject> XvfbSession::AccessibleTree(const std::string& app) const {
  std::vector<std::string> argv = {"/usr/bin/python3", test::SourcePath("tests/atspi_tree.py"),
                                   "--details"};
  if (!app.empty()) argv.insert(argv.end(), {"--app", app});
  test::ProcessResult r = Run(argv);
  std::vector<AccessibleObject> objects;
  if (r.exit_code != 0) return objects;
  for (const std::string& line : Lines(r.out)) {
    if (std::optional<AccessibleObject> object = ParseAccessible(line)) {
      // The toolkit reports logical pixels; the screen and xdotool count
      // device pixels.
      WindowGeometry& box = object->extents;
      // At scale 2 a box of 10,20,80,30 becomes 20,40,160,60. An all-zero box stays zero, so it
      // still marks an object without a place.
      box = {box.x * scale_, box.y * scale_, box.width * scale_, box.height * scale_};
      objects.push_back(*object);
    }
  }
  return objects;
}

std::optional<AccessibleObject> XvfbSession::WaitForAccessible(
    const std::string& app, const std::string& role, const std::string& name,
    std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  // Each round reads the whole tree again, since objects appear and change their names while a
  // program runs.
  do {
    for (const AccessibleObject& object : AccessibleTree(app)) {
      if (object.role == role && object.name == name) return object;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

std::unique_ptr<BackgroundProcess> BackgroundProcess::Start(const std::vector<std::string>& argv,
                                                            const test::ProcessOptions& options,
                                                            std::string* err) {
  SpawnRequest request;
  request.argv = argv;
  // The options hold only changes to the environment, while Spawn takes the complete list.
  request.env = EnvironmentWith(options.env);
  request.cwd = options.cwd;
  request.stdin_setup = StreamSetup::kNull;
  request.stdout_setup = StreamSetup::kPipe;
  request.stderr_setup = StreamSetup::kPipe;
  request.close_other_descriptors = true;
  SpawnedProcess spawned = Spawn(request);
  if (!spawned.started()) {
    *err = spawned.error;
    return nullptr;
  }
  std::unique_ptr<BackgroundProcess> process(new BackgroundProcess());
  process->pid_ = spawned.pid;
  // Reads one stream to its end. Without a steady reader the program would block once the pipe is
  // full. The raw pointer stays valid because the object lives on the heap and its destructor
  // joins both threads before any member goes.
  auto drain = [p = process.get()](ScopedFd fd, std::string* into) {
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      // Locked only for the append and not during the read, so ErrSoFar never waits for the
      // program to write something.
      std::lock_guard lock(p->mutex_);
      into->append(buffer, static_cast<size_t>(n));
    }
  };
  // Each thread takes ownership of its descriptor, so the pipe's read end closes when its reader
  // returns.
  process->out_reader_ = std::thread(drain, std::move(spawned.stdout_read), &process->out_);
  process->err_reader_ = std::thread(drain, std::move(spawned.stderr_read), &process->err_);
  return process;
}

BackgroundProcess::~BackgroundProcess() {
  // A set status means the process was already reaped, and its pid may by then belong to another
  // process, so it must not be signalled.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    status_ = WaitForExit(pid_);
  }
  // Wait may have joined the threads already. One still joinable when destroyed would end the test
  // process through std::terminate.
  if (out_reader_.joinable()) out_reader_.join();
  if (err_reader_.joinable()) err_reader_.join();
}

test::ProcessResult BackgroundProcess::Wait(std::chrono::seconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!status_) {
    int raw = 0;
    // WNOHANG returns at once while the program runs, which leaves the deadline to this loop.
    pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // A normal exit gives its own code, and a signal 128 plus its number, as in a shell:
      // SIGKILL, 9, becomes 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
      break;
    }
    // The output so far is returned, and `status_` stays empty so that Wait can be called again.
    // Once it is set, later calls skip the loop and give the same result.
    if (Clock::now() >= deadline) {
      std::lock_guard lock(mutex_);
      return {-1, out_, err_};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Read to the end of its output: a child that outlived it with the pipes
  // open would hold this up, and none of the installer's does.
  if (out_reader_.joinable()) out_reader_.join();
  if (err_reader_.joinable()) err_reader_.join();
  std::lock_guard lock(mutex_);
  return {*status_, out_, err_};
}

std::string BackgroundProcess::ErrSoFar() const {
  // The reader thread may be appending at this moment, so the copy is made under the lock.
  std::lock_guard lock(mutex_);
  return err_;
}

}  // namespace tarvenix::e2e
