// Host names given for an Art-Net node or an OSC cue's host, looked up by the system's resolver:
// the frame or cue that first names one does not wait for the answer (nothing goes to that host
// until it has come, and the link says so); a name that resolves here (localhost) is sent to once
// answered, and one that does not is sent nothing.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <iostream>

#include "console/output/art_net_link.h"
#include "console/remote/osc_output.h"
#include "tests/e2e/console_process.h"

namespace host_names {

const QByteArray kLevels(512, '\x40');
std::span<const uint8_t> levels() {
  return {reinterpret_cast<const uint8_t*>(kLevels.constData()), size_t(kLevels.size())};
}

struct Node {
  Node() { EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0)); }
  int received() {
    int n = 0;
    while (socket.hasPendingDatagrams()) {
      socket.receiveDatagram();
      ++n;
    }
    return n;
  }
  QUdpSocket socket;
};

}  // namespace host_names

TEST(HostNames, AnArtNetNodeNamedByHostNameIsSentToOnceItsAddressIsKnown) {
  host_names::Node node;
  QStringList log;
  TMArtnetDecoder link([&log](const QString& line) { log << line; }, 0);
  link.setDestinationPort(node.socket.localPort());

  QElapsedTimer first;
  first.start();
  EXPECT_TRUE(link.SendArtDMX("localhost", 0, 0, host_names::levels()));
  EXPECT_TRUE(link.SendArtDMX("no-such-node.invalid", 0, 0, host_names::levels()));
  std::cout << "[ measured ] the first frames to two names returned after " << first.elapsed() << " ms\n";
  EXPECT_TRUE(log.contains(
      "Art-Net node localhost: looking up its address; nothing is sent to it until it is known"));
  ConsoleProcess::settle(50);
  EXPECT_EQ(node.received(), 0) << "a frame waited for the name server";

  ASSERT_TRUE(
      ConsoleProcess::waitFor([&] { return log.contains("Art-Net node localhost is 127.0.0.1"); }, 20000))
      << log.join('\n').toStdString();
  ASSERT_TRUE(ConsoleProcess::waitFor(
      [&] { return !log.filter("Art-Net node no-such-node.invalid: no address found").isEmpty(); }, 60000))
      << log.join('\n').toStdString();
  EXPECT_TRUE(link.SendArtDMX("localhost", 0, 0, host_names::levels()));
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return node.received() == 1; }, 5000));
  EXPECT_FALSE(link.SendArtDMX("no-such-node.invalid", 0, 0, host_names::levels()));
}

TEST(HostNames, AnOscCueHostNamedByHostNameIsSentToOnceItsAddressIsKnown) {
  host_names::Node node;
  OscCueOutput output;
  ASSERT_TRUE(output.prepare("localhost", node.socket.localPort()));
  EXPECT_FALSE(output.SendOSCMessage("/go", "1"));
  EXPECT_EQ(output.lastError(), "the address of localhost is not known yet: nothing sent");
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return !output.lookingUp(); }, 20000));
  EXPECT_TRUE(output.SendOSCMessage("/go", "1")) << output.lastError().toStdString();
  EXPECT_TRUE(ConsoleProcess::waitFor([&] { return node.received() == 1; }, 5000));

  ASSERT_TRUE(output.prepare("no-such-host.invalid", node.socket.localPort()));
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return !output.lookingUp(); }, 60000));
  EXPECT_FALSE(output.SendOSCMessage("/go", "1"));
  EXPECT_TRUE(output.lastError().startsWith("no address found for no-such-host.invalid"))
      << output.lastError().toStdString();
}
