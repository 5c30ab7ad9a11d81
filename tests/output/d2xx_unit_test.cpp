/*
 * Checks D2XXUnit, which turns driver status codes into operator dialogs, and the D2XX path of
 * DmxInterface. The tests use ScriptedD2xx drivers scripted with devices, replies and statuses.
 * DialogRecorder collects every message box so a test can count and read them, and answerDefaults
 * or answer() supplies the operator's reply. DirectRig opens the scripted device itself before any
 * send, so the link tests start with an open handle. The last test runs the real FtdiD2xxDriver
 * and asserts only what must hold whatever USB the machine has.
 */
#include "console/output/d2xx_unit.h"

#include <gtest/gtest.h>

#include "console/output/dmx_interface.h"
#include "console/output/ftdi_d2xx_driver.h"
#include "console/output/widget_link.h"
#include "platform/operator.h"
#include "tests/output/output_fakes.h"
#include "tests/support/dialog_recorder.h"

namespace {

// A driver whose every call answers with one status.
class StatusDriver : public ScriptedD2xx {
 public:
  // Only resetDevice is overridden, so ResetFTDevice is the one call whose status a test controls;
  // every other call keeps ScriptedD2xx's scripted behaviour.
  FT_STATUS resetDevice(FT_HANDLE) override { return status; }
  FT_STATUS status = 0;
};

// With an empty device list the count call still succeeds (status 0) and the count is 0. An empty
// bus is not an error, so no dialog may appear.
TEST(D2XXUnit, NoDeviceCountsZeroWithoutADialog) {
  D2XXUnit unit(std::make_unique<ScriptedD2xx>(), testOperator());
  DialogRecorder dialogs;
  EXPECT_EQ(unit.GetFTDeviceCount(), 0u);
  EXPECT_EQ(unit.deviceCount(), 0u);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST(D2XXUnit, ListsSerialNumbersAndDescriptionsByIndex) {
  auto driver = std::make_unique<ScriptedD2xx>();
  driver->devices = {{"EN123456", "DMX USB PRO"}, {"A longer serial than fits in sixteen", "x"}};
  D2XXUnit unit(std::move(driver), testOperator());
  // GetFTDeviceCount returns a driver status, not the count. The count itself is read back through
  // deviceCount().
  EXPECT_EQ(unit.GetFTDeviceCount(), 0u);
  EXPECT_EQ(unit.deviceCount(), 2u);
  // Each lookup returns a status and leaves its text in listedText(), so each lookup is checked
  // before the next one overwrites that text.
  EXPECT_EQ(unit.GetFTDeviceSerialNo(0), 0u);
  EXPECT_EQ(unit.listedText(), "EN123456");
  EXPECT_EQ(unit.GetFTDeviceDescription(0), 0u);
  EXPECT_EQ(unit.listedText(), "DMX USB PRO");
  EXPECT_EQ(unit.GetFTDeviceSerialNo(1), 0u);
  EXPECT_EQ(unit.listedText(), "A longer serial");  // 15 characters and the NUL
}

TEST(D2XXUnit, OpenCutsTheSerialTo49Characters) {
  auto driver = std::make_unique<ScriptedD2xx>();
  ScriptedD2xx* d = driver.get();
  D2XXUnit unit(std::move(driver), testOperator());
  DialogRecorder dialogs;
  // The scripted driver lists no devices, so this open fails and reports it. Answering with
  // defaults lets the call return, so the serial handed to the driver can be inspected.
  dialogs.answerDefaults = true;
  unit.Open_USB_Device_By_Serial_Number(QString(60, 'S'));
  ASSERT_EQ(d->openedSerials.size(), 1);
  // 60 characters go in and 49 reach openEx: an over-long serial is truncated, not rejected.
  EXPECT_EQ(d->openedSerials[0], QByteArray(49, 'S'));
}

TEST(D2XXUnit, OpeningADeviceThatIsNotThereIsReported) {
  D2XXUnit unit(std::make_unique<ScriptedD2xx>(), testOperator());
  DialogRecorder dialogs;
  dialogs.answer(DialogResult::Ok);
  // Any nonzero status counts as failure; the exact code is not pinned.
  EXPECT_NE(unit.Open_USB_Device_By_Serial_Number("NOPE"), 0u);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Open_USB_Device_By_Serial_Number - Device not found...");
  EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Error);
  EXPECT_EQ(dialogs.shown[0].buttons, DialogButtons::Ok);
}

TEST(D2XXUnit, EachFailedCallShowsOneDialogWithItsStatusText) {
  // Each status maps to exact dialog text, separators included, so the table pins the current
  // wording. Status 18 is past the mapped ones and still yields exactly one dialog, with empty
  // text. In every case the driver's status is returned unchanged.
  const std::vector<std::pair<FT_STATUS, QString>> cases{
      {1, "FT_ResetDevice - Invalid handle..."},
      {8, "FT_ResetDevice Device not opened for erase..."},
      {9, "FT_ResetDevice Device not opened for write..."},
      {17, "FT_ResetDevice - Other error ..."},
      {18, ""},
  };
  for (const auto& [status, text] : cases) {
    auto driver = std::make_unique<StatusDriver>();
    driver->status = status;
    // A fresh unit and recorder per case keep one case's dialog from being counted in the next.
    D2XXUnit unit(std::move(driver), testOperator());
    DialogRecorder dialogs;
    dialogs.answer(DialogResult::Ok);
    EXPECT_EQ(unit.ResetFTDevice(), status);
    ASSERT_EQ(dialogs.shown.size(), 1u) << status;
    EXPECT_EQ(dialogs.shown[0].text, text) << status;
  }
}

TEST(D2XXUnit, NoDialogWhileReportingIsOff) {
  auto driver = std::make_unique<StatusDriver>();
  driver->status = 4;
  D2XXUnit unit(std::move(driver), testOperator());
  // With reporting off, a failure is only returned, never shown.
  unit.setErrorReport(false);
  DialogRecorder dialogs;
  EXPECT_EQ(unit.ResetFTDevice(), 4u);
  EXPECT_TRUE(dialogs.shown.empty());
}

// The D2XX link through the whole output.
struct DirectRig {
  // The type defaults to 0. Connection 1 makes the writes land in the scripted driver rather than
  // the FakePort, which is what the D2xxLink tests check.
  explicit DirectRig(int type = 0) : host(S) {
    S.InterfaceType = type;
    S.DmxConnection = 1;
    S.MaxChannels = 512;
    S.InterfaceOpen = true;
    auto d = std::make_unique<ScriptedD2xx>();
    driver = d.get();
    driver->devices = {{"B2", "Pro"}};
    dmx = std::make_unique<DmxInterface>(S, host, host, testOperator(),
                                         DmxInterface::Parts{std::make_unique<FakePort>(), std::move(d), {}});
    FT_HANDLE ignored;
    // Opening B2 directly gives the driver an open device before any send, without running
    // discovery. The returned handle is not needed.
    driver->openEx("B2", FtFlag::OpenBySerialNumber, ignored);
  }
  ConsoleState S;
  RecordingHost host;
  ScriptedD2xx* driver;
  std::unique_ptr<DmxInterface> dmx;
};

// Type 2 with 1024 channels gives two frames, labels 0x64 and 0x65. Each is a single 518-byte
// write: 4 header bytes, the start code, 512 levels and the end byte.
TEST(D2xxLink, DmxFramesAreWrittenWhole) {
  DirectRig rig(2);
  rig.S.MaxChannels = 1024;
  rig.dmx->sendDMX();
  ASSERT_EQ(rig.driver->writes.size(), 2u);
  EXPECT_EQ(rig.driver->writes[0].left(5), hexBytes("7E64010200"));
  EXPECT_EQ(rig.driver->writes[1].left(5), hexBytes("7E65010200"));
  EXPECT_EQ(rig.driver->writes[1].size(), 518);
}

// writeStatus 4 makes every write fail. Ten ticks at two ports each give 20 attempts, but only one
// warning and one fade stop. Unlike the serial path, the device is neither closed nor marked shut.
TEST(D2xxLink, AFailedDmxWriteWarnsOnceAndEveryLaterWriteIsAttempted) {
  DirectRig rig(3);
  rig.S.MaxChannels = 1024;
  rig.host.fading = true;
  rig.driver->writeStatus = 4;
  DialogRecorder dialogs;
  dialogs.answerDefaults = true;
  for (int tick = 0; tick < 10; ++tick) rig.dmx->sendDMX();
  ASSERT_EQ(dialogs.shown.size(), 1u);  // no "FT_Write" box per tick
  EXPECT_EQ(
      dialogs.shown[0].text,
      "What happened? The connection to the USB DMX interface went away!\n\rPlease check it and restart the "
      "program.");
  EXPECT_EQ(rig.host.fadeStops, 1);
  // The device stays open and both ports are written on every tick.
  EXPECT_TRUE(rig.S.InterfaceOpen);
  EXPECT_EQ(rig.driver->closes, 0);
  EXPECT_EQ(rig.driver->writeAttempts, 20);

  // The device answers again: the frames arrive, and nothing more is shown.
  rig.driver->writeStatus = 0;
  rig.dmx->sendDMX();
  ASSERT_EQ(rig.driver->writes.size(), 2u);
  EXPECT_EQ(rig.driver->writes[0].left(5), hexBytes("7E06010200"));
  EXPECT_EQ(rig.driver->writes[1].left(5), hexBytes("7EE6010200"));
  rig.driver->writeStatus = 4;
  rig.dmx->sendDMX();
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.host.fadeStops, 1);
}

TEST(D2xxLink, RequestsReadAndDispatchTheAnswer) {
  DirectRig rig;
  // Log level 1 makes the received frame appear as a "Got" trace in the tool.
  rig.S.LogLevel = 1;
  // One scripted reply: label 10 with four payload bytes. The expected serial text 12345678 shows
  // that the bytes 78 56 34 12 are read in reverse order.
  rig.driver->replies = {widgetFrame(10, hexBytes("78563412"))};
  int handled = 0;
  QObject::connect(&rig.dmx->link(), &WidgetLink::replyHandled, [&](int) { ++handled; });
  rig.dmx->discovery().AskSerialNumber();
  EXPECT_EQ(rig.driver->writes[0], hexBytes("7E0A010000E7"));
  EXPECT_EQ(rig.dmx->link().replyState().WidgetSerial, "12345678");
  EXPECT_EQ(rig.dmx->link().replyState().WidgetLabel, 10);
  EXPECT_TRUE(rig.host.tool.contains("Got 7E 0A 04 00 78 56 34 12 E7 "));

  // No answer within the read timeout: nothing is dispatched.
  rig.dmx->discovery().AskSerialNumber();
  // The scripted replies are used up, so the handler count stays at the first answer.
  EXPECT_EQ(handled, 1);
}

TEST(D2xxLink, AVanishedDeviceGetsNoRequest) {
  DirectRig rig;
  // The queue check comes before the write. When it fails, the request is never written and only
  // the FT_GetQueueStatus error is shown.
  rig.driver->queueStatus = 4;
  DialogRecorder dialogs;
  dialogs.answer(DialogResult::Ok);
  rig.dmx->link().SendWidgetCommand(
      hexBytes("0A0100"
               "00"));
  EXPECT_TRUE(rig.driver->writes.empty());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "FT_GetQueueStatus - General IO error...");
}

TEST(D2xxLink, DmxInputIsShownWhileReading) {
  DirectRig rig;
  // Three channels limit the echo to the first three levels of the reply. The two payload bytes
  // ahead of them are not shown.
  rig.S.MaxChannels = 3;
  rig.dmx->link().ReadingDmxIn = true;
  rig.driver->replies = {widgetFrame(5, hexBytes("0000"
                                                 "0A0B0C0D"))};
  rig.dmx->link().SendWidgetCommand(
      hexBytes("080100"
               "00"));
  EXPECT_EQ(rig.host.tool, QStringList{"DMX in: 0A 0B 0C "});  // shown whatever the log level
}

TEST(FtdiDriver, CountsDevicesWithoutFailingWhenThereAreNone) {
  // Whatever USB this machine has, listing never fails: no device found is a count of 0.
  FtdiD2xxDriver driver;
  // 99 is a sentinel the call must overwrite, however many devices it finds.
  uint32_t count = 99;
  EXPECT_EQ(driver.listDeviceCount(count), 0u);
  EXPECT_LT(count, 99u);
  FT_HANDLE handle = nullptr;
  EXPECT_NE(driver.openEx("NO-SUCH-SERIAL", FtFlag::OpenBySerialNumber, handle), 0u);
  // A null handle is answered with InvalidHandle.
  EXPECT_EQ(driver.close(nullptr), FtStatus::InvalidHandle);
}

}  // namespace
