// Each whole-program test process runs in a network namespace and a runtime folder of its own, so
// that the consoles of tests running side by side neither meet on the fixed ports (TCP 5200, Art-Net
// 6454, the web remote's) nor share the single-instance lock.
//
// This happens while the program's statics are built, before main starts any thread: a namespace
// taken later would hold only the thread that took it.

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/e2e/test_network.h"

namespace {

// A new namespace has only a loopback device, and that one is down.
bool bringLoopbackUp() {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
  if (up) {
    request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
  }
  ::close(s);
  return up;
}

struct OwnNetwork {
  std::string runtime;

  OwnNetwork() {
    char folder[] = "/tmp/vq-e2e-run-XXXXXX";  // mkdtemp makes it readable by this user alone
    if (::mkdtemp(folder) != nullptr) {
      runtime = folder;
      ::setenv("XDG_RUNTIME_DIR", folder, 1);
    }
    // The interop test starts this program again inside a namespace it made for it: stay there.
    if (std::getenv(e2e::kChildNamespaceVariable) != nullptr) return;
    if (::unshare(CLONE_NEWNET) == 0 && bringLoopbackUp()) return;
    // No namespace here (not root): the tests of this program take turns through a lock that the
    // kernel drops when the process ends, however it ends.
    const std::string lockPath = "/tmp/vq-e2e-" + std::to_string(::getuid()) + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::flock(fd, LOCK_EX);
  }

  ~OwnNetwork() {
    if (runtime.empty()) return;
    // The consoles have ended; what they left in the folder goes with it.
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
  }
};

const OwnNetwork ownNetwork;

}  // namespace
