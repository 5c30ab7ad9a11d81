/*
 * Edits the console's preferences in a fixed-size tool dialog that stays on top. Checkboxes and
 * most menus write their setting through `settings_` as soon as they change, and some also tell
 * the console through the `host_` callbacks. Each time the dialog is shown, FormShow refills the
 * controls from the state `S`, with `loading_` raised so the handlers that check it write nothing
 * back. The network and channel edits are taken only on Exit, which writes the settings file,
 * moves the OSC listener if its port changed, closes the dialog, and restarts the console when a
 * change needs that.
 */
#include "console/editors/preferences_window.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "console/editors/s2l_window.h"
#include "console/engine/console_settings.h"
#include "console/engine/console_state.h"
#include "console/engine/preference_rules.h"
#include "console/engine/preferences_edit.h"
#include "console/engine/tavro_utils.h"
#include "platform/message_dialog.h"

namespace {

// A line edit that accepts only text matching `pattern` (digits alone by default), up to
// `maxLength` characters. The validator is parented to the edit, so it is deleted with it.
QLineEdit* digitsEdit(QWidget* parent, const char* name, int maxLength, const QString& pattern = "[0-9]*") {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
  return e;
}

// Reads a trimmed integer and gives `fallback` when the text is not a number: " 12 " gives 12, and
// an empty text gives `fallback`.
int numberOf(const QString& text, int fallback = 0) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : fallback;
}

// The clock colours on offer (0x00BBGGRR).
const std::pair<const char*, int> kClockColours[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

}  // namespace

TPreferences::TPreferences(const ConsoleState& state, ConsoleSettings& settings, PreferencesHost host,
                           QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      S(state),
      settings_(settings),
      host_(std::move(host)) {
  setObjectName("Preferences");
  setWindowTitle("Preferences");
  auto* layout = new QVBoxLayout(this);
  // Twenty-odd rows share the window's designed 670 pixels of height.
  layout->setSpacing(DpiScale(3));
  layout->setContentsMargins(DpiScale(8), DpiScale(6), DpiScale(8), DpiScale(6));
  // Widgets join the vertical layout in the order they are created, so the order of the calls
  // below is the dialog's order from top to bottom.
  auto button = [this, layout](const char* name, const QString& caption, const QString& hint = {}) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
  };
  auto labelled = [this, layout](const QString& caption, QWidget* field) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    row->addWidget(field);
    layout->addLayout(row);
  };

  QPushButton* user = button("btnUser", "Set User Palette", "Select the current Designer's palette");
  connect(user, &QPushButton::clicked, this, [this] {
    if (host_.selectUser) host_.selectUser();
  });

  // The menu's handler keeps its own copy of the names, so item i maps to the name that was at i
  // when the menu was built.
  QStringList styles = host_.styleNames ? host_.styleNames() : QStringList();
  styleMenu = radioMenu("styleMenu", styles, [this, styles](int i) {
    const QString name = styles.value(i);
    if (host_.setStyle) host_.setStyle(name);
  });
  QPushButton* style = button("spSkinMenuButton1", "Select UI Style");
  // The menus pop up at fixed, unscaled offsets from the dialog's top-left corner, not at the
  // clicked button.
  connect(style, &QPushButton::clicked, this, [this] { styleMenu->popup(mapToGlobal(QPoint(16, 140))); });

  QPushButton* setclock = button("setclock", "Set Clock Color");
  auto* clkColor = new QComboBox(this);
  clkColor->setObjectName("ClkColor");
  for (const auto& [name, bgr] : kClockColours) clkColor->addItem(name, bgr);
  clkColor->hide();
  layout->addWidget(clkColor);
  // The button gives way to the colour list until a colour is chosen, and then the two swap back.
  connect(setclock, &QPushButton::clicked, this, [setclock, clkColor] {
    setclock->hide();
    clkColor->show();
  });
  connect(clkColor, &QComboBox::activated, this, [this, setclock, clkColor](int i) {
    // The item data holds the colour as 0x00BBGGRR and is stored as it is.
    settings_.ClkColor = clkColor->itemData(i).toInt();
    if (host_.setClockColour) host_.setClockColour(S.ClkColor);
    clkColor->hide();
    setclock->show();
  });

  renumberButton = button("spSkinButton1", "Renumber Cues");
  connect(renumberButton, &QPushButton::clicked, this, &TPreferences::spSkinButton1Click);
  increment = digitsEdit(this, "increment", 6);
  labelled("Increment", increment);
  connect(increment, &QLineEdit::textChanged, this, [this](const QString& t) {
    // An empty edit gives an increment of 10.
    if (!loading_) settings_.Increment = t.isEmpty() ? 10 : numberOf(t, 10);
  });
  warmup = digitsEdit(this, "warmup", 2);
  warmup->setToolTip("Minimum DMX level for Intensity");
  labelled("Warm Up Level", warmup);
  connect(warmup, &QLineEdit::textChanged, this, [this] {
    if (!loading_) warmupChange();
  });
  maxchannels = digitsEdit(this, "maxchannels", 4);
  labelled("# of Channels", maxchannels);
  // textEdited fires only when the operator types, so the setText that caps an over-long count to
  // the interface's limit does not come back here.
  connect(maxchannels, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString capped = capChannelCountText(t, S.InterfaceType);
    if (capped != t) maxchannels->setText(capped);
    btnexit->setEnabled(true);
  });
  // The fixture check runs when the edit loses focus or Return is pressed. It may disable Exit,
  // and any new typing enables Exit again.
  connect(maxchannels, &QLineEdit::editingFinished, this, &TPreferences::maxchannelsExit);

  QPushButton* s2l = button("spSkinButton2", "Set S2L Channels", "Channels by band for the ETC program");
  // Made once and kept as this dialog's child. It receives the band file and band callbacks as
  // they are, without checking them.
  S2Lset = new TS2Lset(host_.bandFile, host_.applyBand, host_.applyBandMinimum, this);
  connect(s2l, &QPushButton::clicked, this, [this] {
    S2Lset->move(x(), y() + 190);
    S2Lset->exec();
  });
  QPushButton* cuefont = button("cuefont", "Set Cue List Font");
  connect(cuefont, &QPushButton::clicked, this, [this] {
    bool ok = false;
    // The font dialog starts from the cue list's font when the host gives one, and otherwise from
    // this dialog's font.
    const QFont chosen = QFontDialog::getFont(&ok, host_.cueListFont ? host_.cueListFont() : font(), this);
    if (ok && host_.setCueListFont) host_.setCueListFont(chosen);
  });

  backgroundMenu = radioMenu("backgroundMenu", {"Light", "Skin", "Black"}, [this](int i) {
    // The menu index is the stored background: 0 Light, 1 Skin, 2 Black.
    settings_.DarkColor = i;
    if (host_.applyCueListLook) host_.applyCueListLook(i);
  });
  QPushButton* background =
      button("cuebackground", "Set Cue Background", "Set the background color of the cue list");
  connect(background, &QPushButton::clicked, this,
          [this] { backgroundMenu->popup(mapToGlobal(QPoint(16, 250))); });
  fileSourceMenu = radioMenu("fileSourceMenu", {"Files follow Stagora", "Files follow the Cue File"},
                             [this](int i) { chooseFileSource(i == 0); });
  QPushButton* files =
      button("filepref", "Set Auxillary files source", "Softpatch, Fixture, Group, and Scene file source");
  connect(files, &QPushButton::clicked, this,
          [this] { fileSourceMenu->popup(mapToGlobal(QPoint(16, 288))); });
  // Maps the menu index to the wheel step. FormShow checks the item whose step equals the stored
  // one, so a stored step other than 1, 2, 5 or 10 checks none.
  static const int kWheel[] = {1, 2, 5, 10};
  wheelMenu = radioMenu("wheelMenu", {"1 per move", "2 per move", "5 per move", "10 per move"},
                        [this](int i) { settings_.Wheel = kWheel[i]; });
  QPushButton* wheel = button("spSkinMenuButton4", "Set Mouse Wheel step", "Level increment per whell move");
  connect(wheel, &QPushButton::clicked, this, [this] { wheelMenu->popup(mapToGlobal(QPoint(16, 324))); });
  scrollmax100 = new QRadioButton("Color Scrollers go 0-100", this);
  scrollmax100->setObjectName("scrollmax100");
  scrollmax255 = new QRadioButton("Color Scrollers go 0-255", this);
  scrollmax255->setObjectName("scrollmax255");
  layout->addWidget(scrollmax100);
  layout->addWidget(scrollmax255);
  connect(scrollmax100, &QRadioButton::clicked, this, [this] { setScrollerRange(false); });
  connect(scrollmax255, &QRadioButton::clicked, this, [this] { setScrollerRange(true); });
  fadeMenu = radioMenu("fadeMenu", {"1 second", "2 seconds", "3 seconds", "4 seconds", "5 seconds"},
                       [this](int i) { settings_.FadeTime = i + 1; });
  QPushButton* fade = button("scButton1", "Set Fade Default", "Default fade time for new cues");
  connect(fade, &QPushButton::clicked, this, [this] { fadeMenu->popup(mapToGlobal(QPoint(16, 402))); });
  QStringList refresh;
  for (const DisplayRefresh& r : kDisplayRefresh) refresh << r.caption;
  refreshMenu = radioMenu("refreshMenu", refresh, [this](int i) {
    // An interval above 0 turns the progress display on, and 0 turns it off. FormShow checks item
    // 0 whenever progress is off.
    const int interval = kDisplayRefresh[size_t(i)].interval;
    if (host_.setDisplayInterval) host_.setDisplayInterval(interval);
    settings_.DisplayInterval = interval;
    settings_.ShowProgress = interval > 0;
  });
  QPushButton* display = button("spSkinMenuButton2", "Set Display Refresh", "Progress Display refresh");
  connect(display, &QPushButton::clicked, this, [this] { refreshMenu->popup(mapToGlobal(QPoint(16, 436))); });

  auto check = [this, layout](const char* name, const QString& caption, const QString& hint) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(name);
    c->setToolTip(hint);
    layout->addWidget(c);
    return c;
  };
  CueAdvance = check("CueAdvance", "Advance then Play", "ETC mode");
  connect(CueAdvance, &QCheckBox::toggled, this, [this](bool on) { settings_.ETCmode = on; });
  promptfornew =
      check("promptfornew", "Prompt for Save or Add", "Enter will prompt to record as a new cue or not.");
  connect(promptfornew, &QCheckBox::toggled, this, [this](bool on) { settings_.Newprompt = on; });
  promptforscroll = check("promptforscroll", "Prompt for Mover/Scroller cue",
                          "Save will prompt to add a mover/scroller cue or not.");
  connect(promptforscroll, &QCheckBox::toggled, this, [this](bool on) { settings_.Scrollprompt = on; });
  Checkdimmer = check("Checkdimmer", "Show Dimmer patches", "Softpatch Dimmer column click shows Channel");
  connect(Checkdimmer, &QCheckBox::toggled, this,
          [this](bool on) { settings_.dimmerprompt = on ? 3 : -2000; });
  usecurve = check("usecurve", "Use LED curve", "Activates use of LED.txt curve");
  connect(usecurve, &QCheckBox::toggled, this, [this](bool on) {
    // Returns early while loading, so that FormShow setting the box does not reload the curve
    // tables.
    if (loading_) return;
    settings_.LEDcurve = on;
    // Both ways: the curve tables follow the setting.
    if (host_.loadCurve) host_.loadCurve();
  });
  // Accepts digits and dots only, up to 15 characters, the length of the longest dotted IPv4
  // address. The form of the address is not checked here.
  netaddr = digitsEdit(this, "netaddr", 15, "[0-9.]*");
  netaddr->setToolTip("IP address");
  labelled("Stagora Divuvaz addr:", netaddr);
  tnetport = digitsEdit(this, "tnetport", 5);
  tnetport->setToolTip("IP Port #");
  labelled("Stagora Divuvaz port #:", tnetport);
  oscportnum = digitsEdit(this, "oscportnum", 5);
  labelled("OSC port #:", oscportnum);
  layout->addStretch(1);
  btnexit = button("btnexit", "Exit");
  connect(btnexit, &QPushButton::clicked, this, &TPreferences::btnexitClick);
  // Fixed at the designed 250 by 670 pixels, scaled for the screen's DPI.
  setFixedSize(DpiScale(250), DpiScale(670));
}

// Builds a popup of mutually exclusive checkable items, one per caption; triggering item i calls
// `chosen(i)`.
QMenu* TPreferences::radioMenu(const QString& name, const QStringList& captions,
                               const std::function<void(int)>& chosen) {
  auto* menu = new QMenu(this);
  menu->setObjectName(name);
  auto* group = new QActionGroup(menu);
  for (int i = 0; i < captions.size(); ++i) {
    QAction* a = menu->addAction(captions[i]);
    a->setCheckable(true);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [chosen, i] { chosen(i); });
  }
  return menu;
}

void TPreferences::checkItem(QMenu* menu, int index) {
  // QList::value gives null for an index out of range, so -1 (a style not in the list) or an index
  // past the end checks nothing.
  if (QAction* a = menu->actions().value(index)) a->setChecked(true);
}

// The controls are refilled each time the dialog is shown, before it is drawn.
void TPreferences::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TPreferences::FormShow() {
  // Raised while the controls are filled, so the handlers that check it neither write the same
  // values back nor reload the curve.
  loading_ = true;
  checkItem(backgroundMenu, S.DarkColor);
  increment->setText(QString::number(S.Increment));
  warmup->setText(QString::number(S.WarmUp));
  netaddr->setText(S.PeerAddress);
  tnetport->setText(QString::number(S.NetPort));
  // The interface's digit limit is set before the count is written, because the edit truncates
  // text beyond its limit.
  maxchannels->setMaxLength(channelCountDigits(S.InterfaceType));
  maxchannels->setText(QString::number(S.MaxChannels));
  scrollmax100->setChecked(S.MaxfixtureRange == 2);
  scrollmax255->setChecked(S.MaxfixtureRange != 2);
  CueAdvance->setChecked(S.ETCmode);
  promptfornew->setChecked(S.Newprompt);
  promptforscroll->setChecked(S.Scrollprompt);
  Checkdimmer->setChecked(S.dimmerprompt >= 0);
  usecurve->setChecked(S.LEDcurve);
  checkItem(fileSourceMenu, S.FileSource ? 0 : 1);
  const QStringList styles = host_.styleNames ? host_.styleNames() : QStringList();
  checkItem(styleMenu, int(styles.indexOf(host_.activeStyle ? host_.activeStyle() : S.Style)));
  const int interval = host_.displayInterval ? host_.displayInterval() : S.DisplayInterval;
  // Item 0 stands for progress off. With progress on, the item whose interval matches the current
  // one is checked.
  for (size_t i = 0; i < kDisplayRefresh.size(); ++i)
    if ((i == 0 && !S.ShowProgress) || (S.ShowProgress && kDisplayRefresh[i].interval == interval))
      checkItem(refreshMenu, int(i));
  checkItem(fadeMenu, S.FadeTime - 1);
  for (int i : {0, 1, 2, 3})
    if (QList<int>{1, 2, 5, 10}.at(i) == S.Wheel) checkItem(wheelMenu, i);
  oscportnum->setText(QString::number(host_.oscPort ? host_.oscPort() : S.OSCListen));
  oscportnum->setToolTip("Listening Port for " + S.OSCAddress);
  loading_ = false;
  // Each showing starts with no restart pending and with Exit enabled.
  RestartPending = false;
  btnexit->setEnabled(true);
  btnexit->setFocus();
}

void TPreferences::spSkinButton1Click() {
  if (host_.renumberCues) host_.renumberCues(S.Increment);
}

void TPreferences::warmupChange() {
  // An empty edit stores 0, and the state's warm-up is then passed to the host's rewrite.
  settings_.WarmUp = numberOf(warmup->text());
  if (host_.rewriteWarmUp) host_.rewriteWarmUp(S.WarmUp);
}

void TPreferences::maxchannelsExit() {
  // A count of 0 or less, or no number, is ignored. Otherwise, the first channel from 1 to
  // patch::kMaxChannels whose fixture address lies beyond the count brings one warning and
  // disables Exit. For example, with a count of 100 and a channel patched at 120, Exit stays off
  // until the count is edited again.
  const int n = numberOf(maxchannels->text());
  if (n <= 0) return;
  btnexit->setEnabled(true);
  for (int c = 1; c <= patch::kMaxChannels; ++c)
    if (S.Patch.ChannelFixture[size_t(c)] > n) {
      showNotice("More channels needed", "There are fixture addresses beyond " + maxchannels->text() + ".",
                 DialogIcon::Warning, NoticeButton::Cancel);
      btnexit->setEnabled(false);
      return;
    }
}

void TPreferences::setScrollerRange(bool to255) {
  if (host_.setScrollerRange) host_.setScrollerRange(to255);
}

void TPreferences::chooseFileSource(bool followProgram) {
  // Marks a restart as pending before Exit runs. This keeps Exit from showing its own
  // channel-count notice as well, and the console restarts once the dialog closes.
  settings_.FileSource = followProgram;
  showNotice("Patch file change", "Changing the Patch file source requires a restart.", DialogIcon::Warning);
  RestartPending = true;
  btnexitClick();
}

bool TPreferences::btnexitClick() {
  // An empty count is taken as 128.
  if (maxchannels->text().isEmpty()) maxchannels->setText("128");
  PreferencesEdit edit;
  edit.peerAddress = netaddr->text();
  edit.netPort = numberOf(tnetport->text());
  edit.showDimmerPatches = Checkdimmer->isChecked();
  edit.channels = numberOf(maxchannels->text());
  edit.oscPort = oscportnum->text();
  // Moves the edited values into the settings; the result says whether the channel count differs
  // from the current one.
  const bool channelsChanged = takePreferencesEdit(edit, settings_, S.MaxChannels);
  if (host_.applyCompanion) host_.applyCompanion();
  SettingsFile ini(S.MainIniFile);
  // Rewrites the settings file from the state, with the OSC port as typed and the current display
  // interval. This happens before the port is checked.
  writePreferenceSettings(ini.values(), S, edit.oscPort,
                          host_.displayInterval ? host_.displayInterval() : S.DisplayInterval);
  if (channelsChanged && !RestartPending) {
    showNotice("Channel count change", "Changing the number of channels requires a restart.",
               DialogIcon::Warning);
    RestartPending = true;
  }
  // A failed save only warns, and Exit carries on.
  if (!ini.save())
    showNotice("Preferences",
               "The settings file " + S.MainIniFile + " could not be written.\n" + ini.errorString(),
               DialogIcon::Error);

  // The OSC listener moves only here, once, and only to a port number there can be.
  const int port = numberOf(oscportnum->text(), -1);
  const int current = host_.oscPort ? host_.oscPort() : S.OSCListen;
  if (port != current) {
    const bool valid = port >= 1 && port <= 65535;
    // rebindOsc is tried only for a port from 1 to 65535 and only when the host provides it. A
    // missing callback or a failed rebind is reported as a port already in use.
    if (!valid || !host_.rebindOsc || !host_.rebindOsc(port)) {
      showNotice("OSC Network problem",
                 valid ? "The OSC receive port " + oscportnum->text() + " is already in use."
                       : "The OSC receive port " + oscportnum->text() + " is not a valid port number.",
                 DialogIcon::Warning);
      // The dialog stays open with the file already saved. `settings_.OSCListen` keeps the old
      // port, and any pending restart waits for the next Exit.
      return false;
    }
    settings_.OSCListen = port;
  }
  if (host_.focusCueList) host_.focusCueList();
  close();
  // The restart comes only after the dialog has closed.
  if (RestartPending && host_.restart) host_.restart();
  return true;
}
