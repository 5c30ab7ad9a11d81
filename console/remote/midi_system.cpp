// The program's MIDI system: RtMidi and ALSA are in a module of their own, loaded the first time the
// devices are listed on a machine that has an ALSA sequencer. Without one (most servers and
// containers) MIDI input is off and the console does not carry the sound libraries at all.

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "console/remote/midi_input.h"
#include "platform/program_folder.h"

namespace {

class SystemMidiPort : public MidiPort {
 public:
  SystemMidiPort(QString sequencer, QString module)
      : sequencer_(std::move(sequencer)), module_(std::move(module)) {}

  QStringList deviceNames() override {
    MidiPort* port = loaded();
    return port ? port->deviceNames() : QStringList();
  }

  bool open(int index, Sink sink) override {
    MidiPort* port = loaded();
    return port && port->open(index, std::move(sink));
  }

  void close() override {
    if (real_) real_->close();
  }

 private:
  // The real port, loaded at the first call that finds a sequencer; looked for again at every call
  // until then, so a sequencer that comes later (a USB interface plugged in) is found.
  MidiPort* loaded() {
    if (real_) return real_.get();
    if (!QFileInfo::exists(sequencer_)) {
      reportOnce("no ALSA sequencer on this machine");
      return nullptr;
    }
    // The module stays loaded for the life of the process: the port's code is in it.
    void* handle = dlopen(QFile::encodeName(module_).constData(), RTLD_NOW | RTLD_LOCAL);
    auto make = handle ? reinterpret_cast<MidiPort* (*)()>(dlsym(handle, "vqlMakeMidiPort")) : nullptr;
    if (!make) {
      reportOnce("the MIDI module " + module_ + " cannot be loaded: " + QString::fromLocal8Bit(dlerror()));
      return nullptr;
    }
    real_.reset(make());
    return real_.get();
  }

  void reportOnce(const QString& why) {
    if (reported_) return;
    reported_ = true;
    std::fprintf(stderr, "MIDI input is off: %s\n", why.toLocal8Bit().constData());
  }

  const QString sequencer_;
  const QString module_;
  std::unique_ptr<MidiPort> real_;
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<MidiPort> makeSystemMidiPort() {
  return makeSystemMidiPort("/dev/snd/seq", programFolder() + "/vqlmidi.so");
}

std::unique_ptr<MidiPort> makeSystemMidiPort(const QString& sequencer, const QString& module) {
  return std::make_unique<SystemMidiPort>(sequencer, module);
}
