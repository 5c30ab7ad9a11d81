// Where no session bus runs, the console points itself at an address that is refused at once, so
// that libdbus does not start a bus of its own; a bus that runs is left as it is named.

#include "platform/session_bus.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <optional>

namespace {

// Sets (or, with nullopt, unsets) an environment variable for the scope, then puts it back.
class EnvGuard {
 public:
  EnvGuard(const char* name, std::optional<QByteArray> value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
    if (value)
      qputenv(name, *value);
    else
      qunsetenv(name);
  }
  ~EnvGuard() {
    if (old_)
      qputenv(name_, *old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<QByteArray> old_;
};

}  // namespace

TEST(SessionBus, OnlyAMissingBusIsReplacedByARefusedAddress) {
  QTemporaryDir runtime;
  QTemporaryDir runtimeWithBus;
  // The usual socket of a running session bus in its runtime folder.
  QLocalServer bus;
  ASSERT_TRUE(bus.listen(runtimeWithBus.filePath("bus")));
  struct Case {
    const char* name;
    std::optional<QByteArray> address;
    std::optional<QByteArray> runtimeDir;
    QByteArray expected;
  };
  const QByteArray refused = "unix:path=/dev/null/no-session-bus";
  const Case cases[] = {
      {"no address, no runtime folder", std::nullopt, std::nullopt, refused},
      {"empty address, runtime folder without a bus", QByteArray(), runtime.path().toLocal8Bit(), refused},
      {"a bus named", QByteArray("unix:path=/run/user/0/bus"), std::nullopt, "unix:path=/run/user/0/bus"},
      {"a bus in the runtime folder", std::nullopt, runtimeWithBus.path().toLocal8Bit(), QByteArray()},
  };
  for (const Case& c : cases) {
    EnvGuard address("DBUS_SESSION_BUS_ADDRESS", c.address);
    EnvGuard runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
    keepFromStartingSessionBus();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), c.expected) << c.name;
  }
}
