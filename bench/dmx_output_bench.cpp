// sendDMX per interface type at 1024 channels: the framing and dispatch cost of one call, with a
// port and an Art-Net sink that take the bytes and do nothing with them.

#include <benchmark/benchmark.h>

#include "console/engine/console_state.h"
#include "console/output/art_dmx_sink.h"
#include "console/output/dmx_interface.h"
#include "console/output/output_host.h"
#include "console/output/widget_port.h"
#include "platform/operator.h"

namespace {

// One object serves as both the output host and the fade side of DmxInterface. It reports the fade
// timer as active and ignores logs, devices and the live button.
class QuietHost : public OutputHost, public OutputFade {
 public:
  bool fadeTimerActive() const override { return true; }
  void stopFadeTimer() override {}
  void btnLiveclicked() override {}
  void toolLog(const QString&) override {}
  void writeLog(const QString&) override {}
  void addDevice(const QString&, bool) override {}
};

// The port always reports itself open and accepts every write. DoNotOptimize keeps the framed
// bytes from being discarded.
class SinkPort : public WidgetPort {
 public:
  bool open(const QString&) override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
  bool write(std::span<const uint8_t> bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return true;
  }
};

// The D2XX driver lists zero devices and fails every open with DeviceNotFound. Its write still
// reports all bytes written, and each call returns a status of 0 except those failures.
class NoDevices : public D2xxDriver {
 public:
  FT_STATUS listDeviceCount(uint32_t& count) override { return count = 0; }
  FT_STATUS listDeviceByIndex(uint32_t, char*, uint32_t, uint32_t) override {
    return FtStatus::DeviceNotFound;
  }
  FT_STATUS openEx(const char*, uint32_t, FT_HANDLE&) override { return FtStatus::DeviceNotFound; }
  FT_STATUS close(FT_HANDLE) override { return 0; }
  FT_STATUS read(FT_HANDLE, uint8_t*, uint32_t, uint32_t& n) override { return n = 0; }
  FT_STATUS write(FT_HANDLE, const uint8_t*, uint32_t count, uint32_t& n) override {
    n = count;
    return 0;
  }
  FT_STATUS resetDevice(FT_HANDLE) override { return 0; }
  FT_STATUS setTimeouts(FT_HANDLE, uint32_t, uint32_t) override { return 0; }
  FT_STATUS getQueueStatus(FT_HANDLE, uint32_t& q) override { return q = 0; }
};

// The Art-Net sink accepts every packet it is given and does nothing with the data.
class SinkArtNet : public ArtDmxSink {
 public:
  bool SendArtDMX(const QString&, int, int, std::span<const uint8_t> data) override {
    benchmark::DoNotOptimize(data.data());
    return true;
  }
};

// Argument 0: interface type; argument 1: connection (0 serial, 1 D2XX, 2 Art-Net).
void BM_sendDMX(benchmark::State& state) {
  ConsoleState S;
  S.InterfaceType = int(state.range(0));
  S.DmxConnection = int(state.range(1));
  S.MaxChannels = 1024;
  S.InterfaceOpen = true;
  S.LiveMode = true;
  // Each byte takes its index truncated to 8 bits, so the levels wrap: index 255 holds 255 and
  // index 256 holds 0.
  for (size_t i = 0; i < S.DmxOutBuffer.size(); ++i) S.DmxOutBuffer[i] = uint8_t(i);
  QuietHost host;
  SinkArtNet artNet;
  DialogOperator questions;  // sending asks nothing
  DmxInterface dmx(S, host, host, questions,
                   DmxInterface::Parts{std::make_unique<SinkPort>(), std::make_unique<NoDevices>(), {}});
  dmx.setArtNet(&artNet);
  for (auto _ : state) {
    dmx.sendDMX();
    // Bumps the first level each call so that successive calls never send the same buffer.
    S.DmxOutBuffer[0]++;
  }
}
// Each pair is (interface type, connection). Type 2 runs both over serial and over D2XX, type 6
// runs over Art-Net, and the other types run over serial.
BENCHMARK(BM_sendDMX)
    ->ArgNames({"type", "connection"})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({5, 0})
    ->Args({6, 2})
    ->Args({7, 0})
    ->Args({2, 1});

}  // namespace
