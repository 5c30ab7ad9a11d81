// vq_window_mapped: starts a program on the X display of $DISPLAY and reports, in one line,
//   mapped_ms rss_kb pss_kb
// the time from just before its exec to the mapping of its first top-level window at least
// --min-width pixels wide (the main window: a splash screen is smaller) that belongs to the program
// started (its _NET_WM_PID is the program's or a process it started), then its resident and
// proportional memory --settle seconds later. The program is then ended with SIGTERM (SIGKILL after
// 10 s). Used by bench/compare_peer.sh to put the console beside another program the same way.
// With --title TEXT the time is taken when that window's title first holds TEXT instead: programs
// that map their window before they load a file name the file in the title once it is loaded.
//
// Usage: vq_window_mapped [--min-width N] [--settle SECONDS] [--timeout SECONDS] [--title TEXT]
//                         -- program args...
// Run it on a display of its own (Xvfb) without a window manager: top-level windows are then the
// root window's own children, and their mapping is seen on the root.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A field of a /proc file of lines "Name:   value kB", -1 when it cannot be read.
long procKb(pid_t pid, const char* file, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// The process that made window `w`, from its _NET_WM_PID property (set by Qt and most toolkits);
// 0 when it has none.
pid_t windowPid(xcb_connection_t* c, xcb_atom_t netWmPid, xcb_window_t w) {
  xcb_get_property_reply_t* p =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  pid_t result = 0;
  if (p && p->format == 32 && xcb_get_property_value_length(p) >= 4)
    result = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(p)));
  std::free(p);
  return result;
}

// True when `pid` is `ancestor` or one of the processes it started (followed up the parents).
bool startedBy(pid_t pid, pid_t ancestor) {
  for (int depth = 0; pid > 1 && depth < 32; ++depth) {
    if (pid == ancestor) return true;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');  // the command name may hold blanks and parentheses
    if (close == std::string::npos) return false;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) return false;
    pid = parent;
  }
  return false;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t result = atom ? atom->atom : XCB_ATOM_NONE;
  std::free(atom);
  return result;
}

// The title of window `w`: its _NET_WM_NAME, else its WM_NAME; empty when it has none.
std::string titleOf(xcb_connection_t* c, xcb_atom_t netWmName, xcb_window_t w) {
  for (const xcb_atom_t property : {netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
    if (property == XCB_ATOM_NONE) continue;
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string text;
    if (p && p->format == 8)
      text.assign(static_cast<const char*>(xcb_get_property_value(p)),
                  size_t(xcb_get_property_value_length(p)));
    std::free(p);
    if (!text.empty()) return text;
  }
  return {};
}

int width(xcb_connection_t* c, xcb_window_t w) {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  const int result = g ? g->width : 0;
  std::free(g);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int minWidth = 400, settleS = 1, timeoutS = 60;
  std::string title;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (i + 1 >= argc) break;
    if (std::strcmp(argv[i], "--min-width") == 0)
      minWidth = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--settle") == 0)
      settleS = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--timeout") == 0)
      timeoutS = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--title") == 0)
      title = argv[++i];
  }
  if (i >= argc - 1) {
    std::fprintf(stderr,
                 "usage: vq_window_mapped [--min-width N] [--settle S] [--timeout S] [--title TEXT] -- "
                 "program args...\n");
    return 2;
  }
  char** command = argv + i + 1;

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t netWmPid = internAtom(c, "_NET_WM_PID");
  const xcb_atom_t netWmName = internAtom(c, "_NET_WM_NAME");
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  const int64_t t0 = nowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's own output would mix with the figures on standard output.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(command[0], command);
    _exit(127);
  }
  double mappedMs = -1;
  xcb_window_t mainWindow = XCB_WINDOW_NONE;  // mapped, its title awaited
  const int64_t deadline = t0 + int64_t(timeoutS) * 1000000000;
  while (mappedMs < 0 && nowNs() < deadline) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
      const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
      const int64_t at = nowNs();
      // Only a window of the program started here (or of a process it started) counts: another
      // program on the same display is not timed.
      if (mainWindow == XCB_WINDOW_NONE && !m->override_redirect && width(c, m->window) >= minWidth &&
          startedBy(windowPid(c, netWmPid, m->window), pid)) {
        if (title.empty()) {
          mappedMs = double(at - t0) / 1e6;
        } else {
          // Its title from now on: the changes are watched before the title is read, so none is missed.
          mainWindow = m->window;
          const uint32_t propertyMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
          xcb_change_window_attributes(c, mainWindow, XCB_CW_EVENT_MASK, &propertyMask);
          xcb_flush(c);
          if (titleOf(c, netWmName, mainWindow).find(title) != std::string::npos)
            mappedMs = double(nowNs() - t0) / 1e6;
        }
      }
    } else if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && mainWindow != XCB_WINDOW_NONE) {
      const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
      const int64_t at = nowNs();
      if (p->window == mainWindow && (p->atom == netWmName || p->atom == XCB_ATOM_WM_NAME) &&
          titleOf(c, netWmName, mainWindow).find(title) != std::string::npos)
        mappedMs = double(at - t0) / 1e6;
    }
    std::free(e);
  }
  long rss = -1, pss = -1;
  if (mappedMs >= 0) {
    std::this_thread::sleep_for(std::chrono::seconds(settleS));
    rss = procKb(pid, "status", "VmRSS");
    pss = procKb(pid, "smaps_rollup", "Pss");
  }
  kill(pid, SIGTERM);
  for (int k = 0; k < 1000 && waitpid(pid, nullptr, WNOHANG) != pid; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (kill(pid, 0) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  xcb_disconnect(c);
  std::printf("%.1f %ld %ld\n", mappedMs, rss, pss);
  return mappedMs >= 0 ? 0 : 1;
}
