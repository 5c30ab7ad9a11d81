// The main window's side of MIDI input: the "MIDI Input" menu, opening the device named by
// MidiInPort, and the MIDI event that applies the control map.

#include <QActionGroup>
#include <QMenu>

#include "console/engine/tavro_utils.h"
#include "console/remote/midi_control.h"
#include "console/remote/midi_input.h"
#include "console/window/main_window.h"

class Tform1::MidiHostAdapter : public MidiHost {
 public:
  explicit MidiHostAdapter(Tform1& form) : f(form) {}
  int cueNumber(int row) const override { return f.cueColumn(CueColumn::Number, row); }
  void selectRow(int row) override { f.selectRow(row); }
  void chooseCue(int row, bool presets) override { f.CueListClicked(row, presets ? 1 : 0); }
  void btnPlayClick() override { f.btnPlayClick(); }
  void btnBlackClick() override { f.btnBlackClick(); }
  void toolLog(const QString& line) override { f.toolLog(line); }
  void writeLog(const QString& line) override { WriteLog(line); }

 private:
  Tform1& f;
};

namespace {
// Device names are compared without the "&" that menu captions may carry.
QString withoutAmpersands(QString text) { return text.remove('&'); }
}  // namespace

void Tform1::createMidi() {
  midiHost_ = std::make_unique<MidiHostAdapter>(*this);
  midiMap_ = &core_.createMidi(*midiHost_);
  midiInput_ = core_.midiInput();
  connect(midiInput_, &TMidiInput::MidiInput, this, &Tform1::MidiInput1MidiInput);
}

void Tform1::buildMidiMenu(QMenu* options) {
  MIDIInput1 = options->addMenu("MIDI Input");
  midiDeviceItems_ = new QActionGroup(this);
  NoMidi1 = MIDIInput1->addAction("None");
  NoMidi1->setCheckable(true);
  midiDeviceItems_->addAction(NoMidi1);
  connect(NoMidi1, &QAction::triggered, this, &Tform1::NoMidiClick);
}

void Tform1::setMidiPort(std::unique_ptr<MidiPort> port) {
  midiInput_ = &core_.replaceMidiPort(std::move(port));
  connect(midiInput_, &TMidiInput::MidiInput, this, &Tform1::MidiInput1MidiInput);
  GetMidi();
}

void Tform1::setMidiSubmasters(MidiSubmasters* submasters) { midiMap_->setSubmasters(submasters); }

void Tform1::GetMidi() {
  Session.MidiSurface = -1;
  NoMidi1->setChecked(true);
  // The list is built anew each time, so a device that has gone is not offered any more.
  for (QAction* item : MidiDeviceItems) {
    midiDeviceItems_->removeAction(item);
    MIDIInput1->removeAction(item);
    item->deleteLater();
  }
  MidiDeviceItems.clear();
  const QStringList devices = midiInput_->deviceNames();
  Settings.MidiInPort = withoutAmpersands(Settings.MidiInPort);
  for (int d = 0; d < devices.size(); ++d) {
    const QString name = devices[d];
    QAction* item = MIDIInput1->addAction(QString(name).replace('&', "&&"));
    item->setCheckable(true);
    item->setData(d);
    midiDeviceItems_->addAction(item);
    MidiDeviceItems.append(item);
    connect(item, &QAction::triggered, this, [this, d, name] { MidiClick(d, name); });
    if (S.MidiSurface < 0 && withoutAmpersands(name) == S.MidiInPort) {
      item->setChecked(true);
      Session.MidiSurface = d;
      OpenDevs();
    }
  }
}

void Tform1::MidiClick(int index, const QString& name) {
  midiInput_->StopAndClose();
  if (index >= 0 && index < MidiDeviceItems.size()) MidiDeviceItems[index]->setChecked(true);
  Session.MidiSurface = index;
  Settings.MidiInPort = name;
  OpenDevs();
}

void Tform1::NoMidiClick() {
  if (MidiDeviceItems.isEmpty()) {
    GetMidi();  // no device was known: look again
    return;
  }
  midiInput_->StopAndClose();
  Session.MidiSurface = -1;
  Settings.MidiInPort = "None";
  NoMidi1->setChecked(true);
}

void Tform1::OpenDevs() {
  if (S.MidiSurface < 0) return;
  Settings.MidiInPort = withoutAmpersands(Settings.MidiInPort);
  if (midiInput_->OpenAndStart(S.MidiSurface)) return;
  // A device that cannot be opened leaves MIDI off, without a message.
  Session.MidiSurface = -1;
  Settings.MidiInPort = "None";
  NoMidi1->setChecked(true);
}

void Tform1::MidiInput1MidiInput() { midiMap_->MidiInput1MidiInput(*midiInput_); }

void Tform1::closeMidi() { midiInput_->StopAndClose(); }
