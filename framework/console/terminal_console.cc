#include "framework/console/terminal_console.h"

#include <fcntl.h>
#include <histedit.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/scoped_fd.h"
#include "framework/console/location_answer.h"

namespace tarvenix {
namespace {

// fgetc that resumes after a signal interrupted the read.
int GetcRetrying(std::FILE* in) {
  for (;;) {
    errno = 0;
    int c = std::fgetc(in);
    if (c != EOF || !std::ferror(in) || errno != EINTR) return c;
    std::clearerr(in);
  }
}

}  // namespace

struct TerminalConsole::Editor {
  EditLine* el = nullptr;
  std::string prompt;
  const std::string* completion_home = nullptr;  // set while the location prompt reads
  std::FILE* out = nullptr;

  ~Editor() {
    if (el != nullptr) ::el_end(el);
  }

  static Editor* Of(EditLine* el) {
    void* data = nullptr;
    ::el_get(el, EL_CLIENTDATA, &data);
    return static_cast<Editor*>(data);
  }

  static char* PromptText(EditLine* el) { return Of(el)->prompt.data(); }

  static unsigned char Complete(EditLine* el, int /*ch*/) {
    Editor* self = Of(el);
    if (self->completion_home == nullptr) return CC_ERROR;
    const LineInfo* line = ::el_line(el);
    std::string typed(line->buffer, static_cast<size_t>(line->cursor - line->buffer));
    size_t start = typed.find_first_not_of(" \t");
    typed = start == std::string::npos ? "" : typed.substr(start);
    std::vector<std::string> names = FileNameCandidates(typed, *self->completion_home);
    if (names.empty()) return CC_REFRESH_BEEP;
    size_t slash = typed.rfind('/');
    size_t typed_len = slash == std::string::npos ? typed.size() : typed.size() - slash - 1;
    if (typed == "~") typed_len = 1;
    std::string common = CommonPrefix(names);
    if (common.size() > typed_len) {
      std::string rest = common.substr(typed_len);
      ::el_insertstr(el, rest.c_str());
      return CC_REFRESH;
    }
    if (names.size() == 1) return CC_REFRESH;
    std::fputc('\n', self->out);
    for (const std::string& name : names) std::fprintf(self->out, "%s  ", name.c_str());
    std::fputc('\n', self->out);
    std::fflush(self->out);
    return CC_REDISPLAY;
  }
};

TerminalConsole::TerminalConsole(std::FILE* in, std::FILE* out, bool line_editing)
    : in_(in), out_(out) {
  if (!line_editing || ::isatty(::fileno(in)) != 1) return;
  auto editor = std::make_unique<Editor>();
  editor->out = out;
  editor->el = ::el_init("installer", in, out, stderr);
  if (editor->el == nullptr) return;
  ::el_set(editor->el, EL_CLIENTDATA, editor.get());
  ::el_set(editor->el, EL_PROMPT, &Editor::PromptText);
  ::el_set(editor->el, EL_EDITOR, "emacs");
  ::el_set(editor->el, EL_SIGNAL, 1);
  // The wide form: the narrow one copies the name and help text and never
  // frees the copies.
  ::el_wset(editor->el, EL_ADDFN, L"installer-complete", L"Complete a file name",
            &Editor::Complete);
  ::el_wset(editor->el, EL_BIND, L"^I", L"installer-complete", nullptr);
  editor_ = std::move(editor);
}

TerminalConsole::~TerminalConsole() = default;

void TerminalConsole::Print(const std::string& text) {
  std::fputs(text.c_str(), out_);
  std::fflush(out_);
}

void TerminalConsole::Println(const std::string& text) {
  std::fputs(text.c_str(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

std::optional<std::string> TerminalConsole::ReadPlain(const std::string& prompt) {
  Print(prompt);
  std::string line;
  bool ended = false;
  for (;;) {
    int c = GetcRetrying(in_);
    if (c == EOF) {
      ended = line.empty();
      break;
    }
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // Input that is not typed is not echoed either: the prompt's line is ended
  // here, so that what follows does not run on after the question.
  if (!prompt.empty() && prompt.back() != '\n') Println("");
  // A last line without a line end is still an answer.
  if (ended) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> TerminalConsole::Read(const std::string& prompt,
                                                 const std::string* home) {
  if (!editor_) return ReadPlain(prompt);
  std::fflush(out_);
  editor_->prompt = prompt;
  editor_->completion_home = home;
  int count = 0;
  const char* got = ::el_gets(editor_->el, &count);
  editor_->completion_home = nullptr;
  if (got == nullptr || count <= 0) {
    // Ctrl-D leaves the cursor after the prompt; the next output starts a line.
    std::fputc('\n', out_);
    std::fflush(out_);
    return std::nullopt;
  }
  std::string line(got, static_cast<size_t>(count));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

std::optional<std::string> TerminalConsole::ReadLine(const std::string& prompt) {
  return Read(prompt, nullptr);
}

std::optional<std::string> TerminalConsole::ReadLocation(const std::string& prompt,
                                                         const std::string& default_value,
                                                         const std::string& home) {
  std::optional<std::string> answer = Read(prompt, &home);
  if (!answer) return std::nullopt;
  return NormalizeLocationAnswer(*answer, default_value, home);
}

bool TerminalConsole::WaitForByte() {
  std::fflush(out_);
  int fd = ::fileno(in_);
  // The terminal's settings are put back through a descriptor of its own:
  // a stop may turn standard input into /dev/null while the key is awaited.
  ScopedFd terminal(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  termios saved;
  bool raw = terminal.valid() && ::isatty(fd) == 1 && ::tcgetattr(fd, &saved) == 0;
  if (raw) {
    termios t = saved;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    raw = ::tcsetattr(fd, TCSANOW, &t) == 0;
  }
  int c;
  if (raw) {
    // Straight from the descriptor: the stream's buffer is not used on a
    // terminal, and a key is all we wait for.
    unsigned char byte;
    ssize_t n;
    do {
      n = ::read(fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    c = n == 1 ? byte : EOF;
    ::tcsetattr(terminal.get(), TCSANOW, &saved);
  } else {
    c = GetcRetrying(in_);
  }
  return c != EOF;
}

int TerminalConsole::Width() const {
  winsize ws;
  if (::ioctl(::fileno(out_), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    long n = std::strtol(columns, &end, 10);
    if (end != columns && *end == '\0' && n > 0 && n < 100000) return static_cast<int>(n);
  }
  return 80;
}

}  // namespace tarvenix
