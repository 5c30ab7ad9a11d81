/*
 * Drives one FTDI device through a D2xxDriver, using a single handle that the open call fills and
 * the later calls use. Each call keeps its result in a member that an accessor reads back: the
 * count, the listed text, the queue count or the transfer status. A non-zero status goes to the
 * Operator unless reporting is switched off. Transfers copy to or from two 64 KB buffers made on
 * first use, and their counts are clamped to the buffer size. writeDmxFrame alone never reports.
 */
#include "console/output/d2xx_unit.h"

#include <algorithm>
#include <cstring>

#include "platform/operator.h"

D2XXUnit::D2XXUnit(std::unique_ptr<D2xxDriver> driver, Operator& op) : driver_(std::move(driver)), op_(op) {}

// Codes 1 to 17 have a text; 0 and every other code give an empty string.
QString D2XXUnit::statusSuffix(FT_STATUS status) {
  switch (status) {
    case 1:
      return " - Invalid handle...";
    case 2:
      return " - Device not found...";
    case 3:
      return " - Device not opened...";
    case 4:
      return " - General IO error...";
    case 5:
      return " - Insufficient resources...";
    case 6:
      return " - Invalid parameter...";
    case 7:
      return " - Invalid baud rate...";
    case 8:
      return " Device not opened for erase...";
    case 9:
      return " Device not opened for write...";
    case 10:
      return " - Failed to write...";
    case 11:
      return " - EEPROM read failed...";
    case 12:
      return " - EEPROM write failed...";
    case 13:
      return " - EEPROM erase failed...";
    case 14:
      return " - EEPROM not present...";
    case 15:
      return " - EEPROM not programmed...";
    case 16:
      return " - Invalid arguments...";
    case 17:
      return " - Other error ...";
    default:
      return QString();
  }
}

void D2XXUnit::ReportFTError(const QString& label, FT_STATUS status) {
  // Nothing is shown on success or while reporting is off.
  if (!errorReport_ || status == 0) return;
  // Codes without a description of their own are reported with an empty text.
  const QString suffix = statusSuffix(status);
  op_.tell("Error", suffix.isEmpty() ? QString() : label + suffix, DialogIcon::Error);
}

void D2XXUnit::SetDeviceStringBuffer(const QString& serial) {
  // Zeroed first, and at most 49 of the 50 bytes are copied, so the last byte is always NUL: a
  // 60-character serial keeps its first 49. Characters outside Latin-1 become '?'.
  openSerial_.fill(0);
  const QByteArray bytes = serial.toLatin1();
  std::memcpy(openSerial_.data(), bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), 49)));
}

FT_STATUS D2XXUnit::GetFTDeviceCount() {
  uint32_t count = 0;
  const FT_STATUS status = driver_->listDeviceCount(count);
  // On failure deviceCount_ keeps the count from the last successful call.
  if (status == 0) deviceCount_ = count;
  ReportFTError("GetFTDeviceCount", status);
  return status;
}

namespace {
QString textUpToNul(const char* buffer, size_t size) {
  // strnlen stops at the buffer's end, so a 16-byte serial with no NUL still gives at most 16
  // characters.
  return QString::fromLatin1(buffer, qsizetype(strnlen(buffer, size)));
}
}  // namespace

FT_STATUS D2XXUnit::GetFTDeviceSerialNo(uint32_t index) {
  // Zeroed so that no bytes of an earlier, longer answer trail the new one. The serial and the
  // description share listedText_, which holds whichever succeeded last and is left unchanged on
  // failure.
  listedSerial_.fill(0);
  const FT_STATUS status =
      driver_->listDeviceByIndex(index, listedSerial_.data(), uint32_t(listedSerial_.size()),
                                 FtFlag::ListByIndex | FtFlag::OpenBySerialNumber);
  if (status == 0) listedText_ = textUpToNul(listedSerial_.data(), listedSerial_.size());
  ReportFTError("GetFTDeviceSerialNo", status);
  return status;
}

FT_STATUS D2XXUnit::GetFTDeviceDescription(uint32_t index) {
  listedDescription_.fill(0);
  const FT_STATUS status =
      driver_->listDeviceByIndex(index, listedDescription_.data(), uint32_t(listedDescription_.size()),
                                 FtFlag::ListByIndex | FtFlag::OpenByDescription);
  if (status == 0) listedText_ = textUpToNul(listedDescription_.data(), listedDescription_.size());
  ReportFTError("GetFTDeviceDescription", status);
  return status;
}

FT_STATUS D2XXUnit::Open_USB_Device_By_Serial_Number(const QString& serial) {
  SetDeviceStringBuffer(serial);
  // The driver writes the new handle into handle_ through its reference.
  const FT_STATUS status = driver_->openEx(openSerial_.data(), FtFlag::OpenBySerialNumber, handle_);
  ReportFTError("Open_USB_Device_By_Serial_Number", status);
  return status;
}

FT_STATUS D2XXUnit::CloseFTDevice() {
  const FT_STATUS status = driver_->close(handle_);
  ReportFTError("FT_Close", status);
  return status;
}

uint32_t D2XXUnit::ReadFTBuffer(uint32_t count) {
  uint32_t got = 0;
  // Clamped to 65536; calling readBuffer() also creates the buffer on first use.
  count = std::min<uint32_t>(count, uint32_t(readBuffer().size()));
  lastTransferStatus_ = driver_->read(handle_, readBuffer().data(), count, got);
  ReportFTError("FT_Read", lastTransferStatus_);
  // got is clamped too, so the result never exceeds the bytes requested.
  return lastTransferStatus_ == 0 ? std::min(got, count) : 0;
}

uint32_t D2XXUnit::WriteFTBuffer(uint32_t count) {
  uint32_t written = 0;
  count = std::min<uint32_t>(count, uint32_t(writeBuffer().size()));
  lastTransferStatus_ = driver_->write(handle_, writeBuffer().data(), count, written);
  ReportFTError("FT_Write", lastTransferStatus_);
  // Returns the driver's count even when the status is non-zero.
  return written;
}

FT_STATUS D2XXUnit::writeDmxFrame(const uint8_t* bytes, uint32_t count) {
  // `bytes` must hold at least the clamped count. It is copied into the write buffer first, so the
  // driver always writes from the unit's own buffer.
  count = std::min<uint32_t>(count, uint32_t(writeBuffer().size()));
  std::memcpy(writeBuffer().data(), bytes, count);
  uint32_t written = 0;
  lastTransferStatus_ = driver_->write(handle_, writeBuffer().data(), count, written);
  // A short write becomes IoError, so callers judge the write by the status alone.
  if (lastTransferStatus_ == 0 && written != count) lastTransferStatus_ = FtStatus::IoError;
  return lastTransferStatus_;
}

FT_STATUS D2XXUnit::ResetFTDevice() {
  const FT_STATUS status = driver_->resetDevice(handle_);
  ReportFTError("FT_ResetDevice", status);
  return status;
}

FT_STATUS D2XXUnit::SetFTTimeouts(uint32_t readMs, uint32_t writeMs) {
  const FT_STATUS status = driver_->setTimeouts(handle_, readMs, writeMs);
  ReportFTError("FT_SetTimeouts", status);
  return status;
}

FT_STATUS D2XXUnit::GetFTQueueStatus() {
  const FT_STATUS status = driver_->getQueueStatus(handle_, queueCount_);
  ReportFTError("FT_GetQueueStatus", status);
  return status;
}
