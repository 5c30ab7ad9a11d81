/*
 * A tool window beside the fixtures window for picking an LED colour. The sources are a palette
 * pie or a hexagon on the first page, a gel pie, the designer's own pie, and an HSV wheel. A pick
 * writes its levels into the fixtures window's colour fields, sets its swatch and gel code, and
 * most picks move the wheel's marker to match. Every mouse and key input of the pies, wheels,
 * channel field and intensity slider arrives through eventFilter, which dispatches to the hover,
 * click and drag handlers. The Options page completes a save of the current colour through
 * completeSave, and SaveSameAs copies another channel's colour. installColourPicker creates the
 * window and binds the fixtures window's picker callbacks to it.
 */
#include "console/editors/colour_picker_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/editors/colour_pie.h"
#include "console/editors/colour_wheel.h"
#include "console/editors/fixtures_host.h"
#include "console/editors/fixtures_window.h"
#include "console/engine/console_state.h"
#include "console/patch/colour_picks.h"
#include "console/patch/fixture_colour_mix.h"
#include "platform/ini_file.h"
#include "platform/message_dialog.h"
#include "platform/pumped_wait.h"

namespace {

DialogResult askBeside(QWidget* window, const QString& title, const QString& text, DialogIcon icon) {
  // Questions and notices open at an offset of (50, 100) from this window rather than at the
  // screen's default place.
  return showMessage(Question(title, text, icon, Answers::YesNo).beside(window, QPoint(50, 100)));
}

void tellBeside(QWidget* window, const QString& title, const QString& text, DialogIcon icon) {
  showNotice(Notice(title, text, icon, NoticeButton::Cancel).beside(window, QPoint(50, 100)));
}

// Swaps the red and blue bytes. 0x123456 becomes 0x563412: 0x56 moves up to bits 16-23, 0x34
// stays, and 0x12 moves down. The swatch therefore holds red in its low byte, which is how
// btnCSaveClick reads it back.
int bgrOf(unsigned rgb) { return int((rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)); }

}  // namespace

// The fixtures window is the parent, so the picker goes when the fixtures window is deleted.
// Qt::Tool keeps it as a helper window of its parent.
TColorPick::TColorPick(Tfixtures& fixtures) : QDialog(&fixtures, Qt::Tool), fixtures_(fixtures) {
  setObjectName("ColorPick");
  setWindowTitle("Select a Color");
  buildWindow();
  // The palette pie's slices are set once, here, while the gel pie is drawn again on every visit
  // to its page.
  Image1->setSlices({palettePieColours().begin(), palettePieColours().end()});
  drawGelPie();
}

void TColorPick::buildWindow() {
  auto* top = new QHBoxLayout(this);
  // The window takes the size its pages and buttons need, so that every page's tab is in view (no
  // scroll arrows over the tabs in any style); it is not resized by hand.
  top->setSizeConstraint(QLayout::SetFixedSize);
  auto* left = new QVBoxLayout;
  top->addLayout(left);
  colortabs = new QTabWidget(this);
  colortabs->setObjectName("colortabs");
  colortabs->setMinimumSize(264, 297);
  colortabs->tabBar()->setUsesScrollButtons(false);
  colortabs->tabBar()->setExpanding(false);
  left->addWidget(colortabs);

  auto makePie = [this](const char* name) {
    auto* pie = new ColourPie;
    pie->setObjectName(name);
    pie->setFixedSize(258, 262);
    // The picker filters its own pies, so their mouse events reach eventFilter rather than any
    // handler of the pie.
    pie->installEventFilter(this);
    return pie;
  };
  Image1 = makePie("Image1");
  Image2 = makePie("Image2");
  Image2->setToolTip("Gel name");
  Image3 = makePie("Image3");
  HexaColorPicker1 = new ColourWheel(ColourWheel::Shape::Hexagon);
  HexaColorPicker1->setObjectName("HexaColorPicker1");
  HexaColorPicker1->setMinimumSize(93, 85);
  HexaColorPicker1->installEventFilter(this);
  auto* palette = new QWidget;
  auto* pl = new QVBoxLayout(palette);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addWidget(Image1);
  // The palette page stacks the palette pie over the hexagon. showPicker shows exactly one of
  // them.
  pl->addWidget(HexaColorPicker1);
  HexaColorPicker1->hide();
  colortabs->addTab(palette, "Palette");
  colortabs->addTab(Image2, "Gel #");
  colortabs->addTab(Image3, "User");
  HSVColorPicker1 = new ColourWheel;
  HSVColorPicker1->setObjectName("HSVColorPicker1");
  HSVColorPicker1->installEventFilter(this);
  colortabs->addTab(HSVColorPicker1, "Wheel");

  auto* options = new QWidget;
  auto* ol = new QVBoxLayout(options);
  // The boxes are reached through pointers to the members, so one loop creates all four.
  for (QCheckBox** box : {&opt1, &opt2, &opt3, &opt4}) {
    *box = new QCheckBox(options);
    ol->addWidget(*box);
  }
  opt1->setObjectName("opt1");
  opt2->setObjectName("opt2");
  opt3->setObjectName("opt3");
  opt4->setObjectName("opt4");
  btnCSave = new QPushButton("Complete the\r\nSave", options);
  btnCSave->setObjectName("btnCSave");
  ol->addWidget(btnCSave);
  ol->addWidget(new QLabel("Same color as Channel:", options));
  auto* same = new QHBoxLayout;
  samecolor = new QLineEdit(options);
  samecolor->setObjectName("samecolor");
  samecolor->setMaxLength(4);
  samecolor->setAlignment(Qt::AlignCenter);
  samecolor->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), samecolor));
  btnSamAs = new QPushButton("Save", options);
  btnSamAs->setObjectName("btnSamAs");
  same->addWidget(samecolor);
  same->addWidget(btnSamAs);
  ol->addLayout(same);
  ol->addStretch();
  // The filter is installed so that eventFilter can swallow Backspace in this field.
  samecolor->installEventFilter(this);
  connect(samecolor, &QLineEdit::returnPressed, this, &TColorPick::SaveSameAs);
  connect(btnSamAs, &QPushButton::clicked, this, &TColorPick::SaveSameAs);
  colortabs->addTab(options, "Options");

  auto* buttons = new QHBoxLayout;
  btnexit = new QPushButton("Exit", this);
  btnexit->setObjectName("btnexit");
  gelcode = new QLabel(this);
  gelcode->setObjectName("gelcode");
  gelcode->setFixedSize(92, 25);
  gelcode->setAlignment(Qt::AlignCenter);
  QFont f = gelcode->font();
  f.setPointSize(14);
  gelcode->setFont(f);
  spSkinButton1 = new QPushButton("Save to User", this);
  spSkinButton1->setObjectName("spSkinButton1");
  spSkinButton1->setToolTip("Save this color to your palette");
  buttons->addWidget(btnexit);
  buttons->addWidget(gelcode);
  buttons->addWidget(spSkinButton1);
  left->addLayout(buttons);

  auto* right = new QVBoxLayout;
  trackValue = new QLabel(this);
  trackValue->setObjectName("trackValue");
  scTrackBar1 = new QSlider(Qt::Vertical, this);
  scTrackBar1->setObjectName("scTrackBar1");
  // The slider runs 0 to 100 in steps of 5 and pages of 10. PageUp, PageDown, Home and End are
  // handled by eventFilter through trackBarKey instead.
  scTrackBar1->setRange(0, 100);
  scTrackBar1->setSingleStep(5);
  scTrackBar1->setPageStep(10);
  scTrackBar1->installEventFilter(this);
  right->addWidget(trackValue);
  right->addWidget(scTrackBar1, 1);
  right->addWidget(new QLabel("I", this));
  top->addLayout(right);

  // Each page change runs pageShown, which refreshes that page's pie or texts.
  connect(colortabs, &QTabWidget::currentChanged, this, &TColorPick::pageShown);
  connect(btnCSave, &QPushButton::clicked, this, &TColorPick::btnCSaveClick);
  connect(spSkinButton1, &QPushButton::clicked, this, &TColorPick::saveToUserClick);
  connect(btnexit, &QPushButton::clicked, this, &TColorPick::exitClick);
  connect(scTrackBar1, &QSlider::valueChanged, this, &TColorPick::trackBarChanged);
}

QString TColorPick::folder() const { return fixtures_.host().programFolder(); }

QString TColorPick::gelTable() const {
  // The lime table is used only for five-colour fixtures whose fifth field is not labelled
  // "White". All others use the white table.
  const bool lime = fixtures_.fivecolor->isChecked() && fixtures_.whiteLabel->text() != "White";
  return gelfiles::path(folder(), lime ? gelfiles::kLimeTable : gelfiles::kWhiteTable);
}

void TColorPick::drawGelPie() {
  // pie keeps the keys of the slices last drawn. Hover and click look their keys up in it, so it
  // always matches the last pie shown.
  pie = gelPieList(gelTable());
  Image2->setSlices(pie.colours);
}

bool TColorPick::drawDesignerPie() {
  const QString name = fixtures_.host().state().UserName;
  const std::optional<PieList> list = designerPieList(folder(), name);
  // When no designer list is found, the old pie and its keys stay as they were.
  if (!list) {
    showNotice("Unknown User", "The user " + name + " not found. Please check the User in Preferences.",
               DialogIcon::Warning, NoticeButton::Cancel);
    return false;
  }
  pie = *list;
  Image3->setSlices(pie.colours);
  return true;
}

void TColorPick::showPicker(bool fiveColours) {
  Image1->setVisible(fiveColours);
  HexaColorPicker1->setVisible(!fiveColours);
  const QString name = fixtures_.host().state().UserName;
  if (!name.isEmpty()) {
    colortabs->setTabText(UserPage, name);
    spSkinButton1->setText("Save to " + name);
  }
  // setCurrentIndex emits currentChanged only on a real change, so when the palette page is
  // already current, pageShown is called directly.
  if (colortabs->currentIndex() == PalettePage)
    pageShown(PalettePage);
  else
    colortabs->setCurrentIndex(PalettePage);
  // Setting the slider fires trackBarChanged, which writes the value back to both labels.
  scTrackBar1->setValue(fieldNumber(fixtures_.value->text()));
  // The window is placed at the right edge of the fixtures window only when it is hidden, so a
  // window the operator moved keeps its place while shown.
  if (!isVisible()) {
    const QRect g = fixtures_.frameGeometry();
    move(g.right() + 1, g.top());
  }
  show();
  raise();
}

void TColorPick::showOptions() {
  if (!isVisible()) showPicker(fixtures_.fivecolor->isChecked());
  // The picker is shown first if needed, then switched to the Options page.
  saveToUserClick();
}

void TColorPick::pageShown(int index) {
  // The gel code is kept only for the Options page, whose texts and checks depend on it.
  if (index != OptionsPage) fixtures_.filternum->clear();
  const ConsoleState& S = fixtures_.host().state();
  switch (index) {
    case PalettePage:
      gelcode->clear();
      spSkinButton1->setEnabled(true);
      break;
    case GelPage:
      drawGelPie();
      spSkinButton1->setEnabled(true);
      break;
    case UserPage:
      // Without a designer letter the pie is not drawn, and the save button keeps the enabled
      // state it had.
      if (S.UserLetter.isEmpty()) {
        showNotice("Designer not selected",
                   "A Designer has not been selected. Please use Prefernces to choose.", DialogIcon::Warning);
        break;
      }
      gelcode->clear();
      drawDesignerPie();
      spSkinButton1->setEnabled(true);
      break;
    case WheelPage:
      spSkinButton1->setEnabled(true);
      break;
    case OptionsPage: {
      const QString code = fixtures_.filternum->text();
      opt1->setText("Add as a Gel color to " + S.UserName + "'s Palette");
      opt2->setText("Change the colors of Gel " + code + " on " + S.UserName + "'s Palette");
      opt3->setText("Change the colors of Gel " + code + " for this fixture");
      opt4->setText("Change the colors of Gel " + code + " for All fixtures");
      btnCSave->setText("Complete the\r\nSave");
      opt1->setEnabled(true);
      // Options that change an existing gel need a gel code. Changing it for this fixture also
      // needs a fixture chosen past the first row of the list.
      opt2->setEnabled(!code.isEmpty());
      opt4->setEnabled(!code.isEmpty());
      opt3->setEnabled(!code.isEmpty() && fixtures_.pickfixture->currentIndex() > 0);
      for (QCheckBox* box : {opt1, opt2, opt3, opt4}) box->setChecked(false);
      break;
    }
  }
}

void TColorPick::saveToUserClick() {
  // The current page is remembered so that a completed save returns to it. The save button stays
  // disabled until another page enables it again.
  SaveReturnTab = colortabs->currentIndex();
  colortabs->setCurrentIndex(OptionsPage);
  spSkinButton1->setEnabled(false);
}

void TColorPick::exitClick() {
  fixtures_.btncolor->setFocus();
  hide();
}

void TColorPick::paletteHover(QPoint at) {
  fixtures_.filternum->clear();
  QFont f = gelcode->font();
  f.setPointSize(10);
  gelcode->setFont(f);
  const QString table = gelfiles::path(folder(), gelfiles::kPaletteColourTable);
  // The name comes from the palette colour table entry for the colour under the point, shown in a
  // smaller font than the gel code.
  gelcode->setText(paletteColour(table, Image1->colourAt(at)).name);
}

void TColorPick::pieHover(QPoint at) {
  // Hover on any widget other than the palette pie lands here. The gel page reads the gel pie, and
  // every other page reads the designer pie.
  const ColourPie* shown = colortabs->currentIndex() == GelPage ? Image2 : Image3;
  const QString key = pie.keyOf(shown->colourAt(at));
  // A point outside every slice leaves the last code in view.
  if (key.isEmpty()) return;
  QFont f = gelcode->font();
  f.setPointSize(12);
  gelcode->setFont(f);
  gelcode->setText(key);
}

void TColorPick::paletteClick(QPoint at) {
  const unsigned rgb = Image1->colourAt(at);
  const PaletteColour c = paletteColour(gelfiles::path(folder(), gelfiles::kPaletteColourTable), rgb);
  fixtures_.filternum->clear();
  {
    // Sets fields as a load does: no change flags, no "changed by hand" marks.
    const ChannelLevels::EditsUpdate updating = fixtures_.host().updateLevelEdits();
    fixtures_.fred->setText(c.levels[0]);
    fixtures_.fgreen->setText(c.levels[1]);
    fixtures_.fblue->setText(c.levels[2]);
    // Amber and white are written only when the fixture has those fields enabled.
    if (fixtures_.fAmber->isEnabled()) fixtures_.fAmber->setText(c.levels[3]);
    if (fixtures_.fWhite->isEnabled()) fixtures_.fWhite->setText(c.levels[4]);
  }
  fixtures_.filternum->clear();
  fixtures_.setSwatch(bgrOf(rgb));
  followOnWheel(rgb);
  // A pick clears the pending gel save, since the fields now hold a picked colour.
  fixtures_.SaveGelPending = false;
}

void TColorPick::loadLevels(const ColourString& colour) {
  const GelFields f = gelFields(colour, fixtures_.threecolor->isChecked(), fixtures_.fAmber->isEnabled(),
                                fixtures_.fWhite->isEnabled());
  // Sets fields as a load does: no change flags, no "changed by hand" marks.
  const ChannelLevels::EditsUpdate updating = fixtures_.host().updateLevelEdits();
  fixtures_.fred->setText(f.red);
  fixtures_.fgreen->setText(f.green);
  fixtures_.fblue->setText(f.blue);
  if (f.setAmber) fixtures_.fAmber->setText(f.amber);
  if (f.setWhite) fixtures_.fWhite->setText(f.white);
  // The levels are kept so that a later completeSave can compare with or reuse the last loaded
  // gel.
  LastGelLevels = colour.levelsText();
}

void TColorPick::gelClick(QPoint at) {
  fixtures_.filternum->clear();
  const QString table = gelTable();
  gelcode->clear();
  const unsigned rgb = Image2->colourAt(at);
  const QString key = pie.keyOf(rgb);
  // Outside any slice the code stays cleared and no levels are loaded.
  if (key.isEmpty()) return;
  gelcode->setText(key);
  // A key missing from the table reads as kMissingColour before parsing.
  loadLevels(ColourString::parse(IniFile(table).readString("Values", key, kMissingColour)));
  fixtures_.GelTyped = false;
  fixtures_.filternum->setText(key);
  fixtures_.setSwatch(bgrOf(rgb));
  followOnWheel(rgb);
  fixtures_.SaveGelPending = false;
}

// Loads the designer colour under the point; its key, or empty when no slice is there.
static QString whichPie(TColorPick& picker, Tfixtures& fixtures, QPoint at,
                        const std::function<void(const ColourString&)>& load) {
  const unsigned rgb = picker.Image3->colourAt(at);
  picker.gelcode->clear();
  const QString key = picker.pie.keyOf(rgb);
  if (key.isEmpty()) return key;
  picker.gelcode->setText(key);
  // With no fixture chosen, the key is shown but nothing is loaded. The empty return then stops
  // the caller.
  if (fixtures.pickfixture->currentIndex() < 0) return QString();
  const ConsoleState& S = fixtures.host().state();
  load(ColourString::parse(
      designerColour(fixtures.host().programFolder(), S.UserName, key, fixtures.selectedTypeIdText())));
  fixtures.setSwatch(bgrOf(rgb));
  picker.followOnWheel(rgb);
  fixtures.SaveGelPending = false;
  return key;
}

void TColorPick::designerClick(QPoint at) {
  const QString key = whichPie(*this, fixtures_, at, [this](const ColourString& c) { loadLevels(c); });
  if (key.isEmpty()) return;
  fixtures_.filternum->setText(key);
  fixtures_.GelTyped = false;
}

void TColorPick::designerRightRelease(QPoint at) {
  const QString key = whichPie(*this, fixtures_, at, [this](const ColourString& c) { loadLevels(c); });
  if (key.isEmpty()) return;
  // The colour under the point is loaded first; deletion follows only on an explicit Yes.
  if (askBeside(this, "Delete a Color", "Do you want to delete " + key + "?", DialogIcon::Confirmation) !=
      DialogResult::Yes)
    return;
  const ConsoleState& S = fixtures_.host().state();
  if (!deleteDesignerColour(folder(), S.UserName, key))
    showNotice("File Error", "The color " + key + " could not be deleted.", DialogIcon::Error,
               NoticeButton::Cancel);
  // The pie is redrawn even when the delete failed, so it shows what the file holds.
  drawDesignerPie();
  gelcode->clear();
}

void TColorPick::btnCSaveClick() {
  const ConsoleState& S = fixtures_.host().state();
  ColourSave s;
  s.threeColour = fixtures_.threecolor->isChecked();
  s.lastGelLevels = LastGelLevels;
  // SwatchColour is in BGR order, as bgrOf builds it, so the low byte is red.
  s.swatchRed = fixtures_.SwatchColour & 0xff;
  s.swatchGreen = fixtures_.SwatchColour >> 8 & 0xff;
  s.swatchBlue = fixtures_.SwatchColour >> 16 & 0xff;
  s.red = fixtures_.fred->text();
  s.green = fixtures_.fgreen->text();
  s.blue = fixtures_.fblue->text();
  s.amber = fixtures_.fAmber->text();
  s.white = fixtures_.fWhite->text();
  s.addToPalette = opt1->isChecked();
  s.changeOnPalette = opt2->isChecked();
  s.changeForFixture = opt3->isChecked();
  s.changeForAll = opt4->isChecked();
  s.gelCode = fixtures_.filternum->text();
  s.typeId = fixtures_.selectedTypeIdText();
  // Row 0 of the fixture list is skipped. Each other row gives the text before " -", so "12 - Par"
  // gives "12". A row without " -" adds an empty entry, which keeps positions aligned with the
  // list rows.
  for (int i = 1; i < fixtures_.pickfixture->count(); ++i) {
    const QString text = fixtures_.pickfixture->itemText(i);
    const qsizetype dash = text.indexOf(" -");
    s.allTypeIds << (dash < 0 ? QString() : text.left(dash));
  }
  const ColourSaveResult r = completeSave(folder(), S.UserName, S.UserLetter, s);
  // Any message ends the save on the Options page. "Duplicate palette" shows as a warning and
  // everything else as an error.
  if (r.message) {
    tellBeside(this, r.message->title, r.message->text,
               r.message->title == "Duplicate palette" ? DialogIcon::Warning : DialogIcon::Error);
    return;
  }
  // s.lastGelLevels is taken back as it stands after completeSave, and the tab saved by
  // saveToUserClick comes back.
  LastGelLevels = s.lastGelLevels;
  fixtures_.SaveGelPending = false;
  drawDesignerPie();
  colortabs->setCurrentIndex(SaveReturnTab);
}

void TColorPick::SaveSameAs() {
  const QString typed = samecolor->text();
  if (typed.isEmpty()) return;
  const std::vector<int> starts = fixtures_.checkedStarts();
  // Without checked channels nothing can be changed, so the notice is followed by closing the
  // fixtures window.
  if (starts.empty()) {
    showNotice(Notice("No selected Channels", "Please start over, first selecting the channels to change.",
                      DialogIcon::Warning, NoticeButton::Cancel)
                   .beside(this, QPoint(0, 100)));
    fixtures_.btnexitClick();
    return;
  }
  const ConsoleState& S = fixtures_.host().state();
  const int channel = typed.toInt();
  fixtures_.shownow->setChecked(true);
  const SameColourSource source =
      sameColourSource(channel, S.MaxChannels, S.Patch.ChannelFixture, S.Fixtures, fixtures_.FixtureTypeIds);
  // The channel is recorded on the fixtures window before the checks below, so a refused channel
  // still updates it.
  fixtures_.FixtureFromChannel = source.fromChannel;
  if (source.result == SameColourSource::NotAnLed) {
    tellBeside(this, "Not an LED", "Channel " + typed + " is not registered as an LED instrument. ",
               DialogIcon::Warning);
    return;
  }
  if (source.result == SameColourSource::UnknownType) {
    tellBeside(this, "Unknown fixture type",
               "The fixture type " + QString::number(source.typeId) + " of channel " + typed +
                   " is not in the fixture library.",
               DialogIcon::Warning);
    return;
  }
  // The list's first row is not a fixture type, so type row 0 is list row 1.
  const int row = source.typeRow + 1;
  fixtures_.pickfixture->setCurrentIndex(row);
  // The group text is read before populatefixture and put back as a tooltip with a leading comma.
  const QString kept = fixtures_.FixGroupText();
  fixtures_.populatefixture(row);
  fixtures_.showcolors(source.start);
  fixtures_.fixgroup->setToolTip("," + kept);
  fixtures_.FixgroupPicks(starts);
  // waitPumped lets queued events run before the fixtures window closes.
  fixtures_.host().waitPumped(25);
  fixtures_.btnexitClick();
}

void TColorPick::wheelPick(QPoint at) {
  const std::optional<unsigned> rgb = HSVColorPicker1->colourAt(at);
  if (!rgb) return;  // outside the wheel: no colour
  applyPicked(*rgb);
  // The intensity field follows the saturation of the picked wheel colour through wheelIntensity.
  fixtures_.value->setText(QString::number(wheelIntensity(ColourWheel::saturationOf(*rgb))));
}

void TColorPick::hexagonPick(QPoint at) {
  if (const std::optional<unsigned> rgb = HexaColorPicker1->colourAt(at)) {
    applyPicked(*rgb);
    followOnWheel(*rgb);
  }
}

// The value field's 0-100 is scaled to 0-255 and rounded to the nearest integer. 100 gives 255 and
// 40 gives 102.
void TColorPick::followOnWheel(unsigned rgb) {
  HSVColorPicker1->setSelected(rgb, int(std::lrint(fieldNumber(fixtures_.value->text()) * 2.55)));
}

void TColorPick::applyPicked(unsigned rgb) {
  // Picked colours are 0xRRGGBB, with red in bits 16-23, the reverse of the swatch order.
  const int r = int(rgb >> 16 & 0xff), g = int(rgb >> 8 & 0xff), b = int(rgb & 0xff);
  {
    // Sets fields as a load does: no change flags, no "changed by hand" marks.
    const ChannelLevels::EditsUpdate updating = fixtures_.host().updateLevelEdits();
    fixtures_.fred->setText(QString::number(r));
    fixtures_.fgreen->setText(QString::number(g));
    fixtures_.fblue->setText(QString::number(b));
    // White and amber start at 0. For four- and five-colour fixtures, each enabled one gets the
    // colour's luminance instead.
    fixtures_.fWhite->setText("0");
    fixtures_.fAmber->setText("0");
    if (fixtures_.fourcolor->isChecked() || fixtures_.fivecolor->isChecked()) {
      const QString level = QString::number(luminance(r, g, b));
      if (fixtures_.fWhite->isEnabled()) fixtures_.fWhite->setText(level);
      if (fixtures_.fAmber->isEnabled()) fixtures_.fAmber->setText(level);
    }
  }
  fixtures_.setSwatch(bgrOf(rgb));
}

void TColorPick::trackBarChanged(int v) {
  trackValue->setText(QString::number(v));
  fixtures_.value->setText(QString::number(v));
}

bool TColorPick::eventFilter(QObject* watched, QEvent* event) {
  // The channel number takes digits only; Backspace is not taken either.
  if (watched == samecolor && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace)
    return true;
  // Slider events end here: the pointer entering gives it focus, and the four paging keys jump by
  // trackBarKey and are consumed.
  if (watched == scTrackBar1) {
    if (event->type() == QEvent::Enter) scTrackBar1->setFocus();
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const std::pair<int, TrackKey> keys[] = {{Qt::Key_PageUp, TrackKey::PageUp},
                                               {Qt::Key_Home, TrackKey::Home},
                                               {Qt::Key_PageDown, TrackKey::PageDown},
                                               {Qt::Key_End, TrackKey::End}};
      for (auto [k, step] : keys)
        if (k == key) {
          scTrackBar1->setValue(trackBarKey(scTrackBar1->value(), step));
          return true;
        }
    }
    return false;
  }
  // Non-mouse events stop at the leave and focus checks below.
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  // Leaving the gel pie shows the chosen gel's code again in place of the last hovered one.
  if (watched == Image2 && event->type() == QEvent::Leave && !fixtures_.filternum->text().isEmpty())
    gelcode->setText(fixtures_.filternum->text());
  if ((watched == HSVColorPicker1 || watched == HexaColorPicker1) && event->type() == QEvent::FocusOut)
    PickerDragging = false;
  if (!mouse) return false;
  const QPoint at = mouse->position().toPoint();
  // On the wheel, a press only starts a drag, and colours are picked while the mouse moves during
  // the drag. The hexagon below also picks on the press itself.
  if (watched == HSVColorPicker1) {
    if (event->type() == QEvent::MouseButtonPress) PickerDragging = true;
    if (event->type() == QEvent::MouseButtonRelease) PickerDragging = false;
    if (event->type() == QEvent::MouseMove && PickerDragging) wheelPick(at);
    return false;
  }
  if (watched == HexaColorPicker1) {
    if (event->type() == QEvent::MouseButtonPress) {
      PickerDragging = true;
      hexagonPick(at);
    }
    if (event->type() == QEvent::MouseButtonRelease) PickerDragging = false;
    if (event->type() == QEvent::MouseMove && PickerDragging) hexagonPick(at);
    return false;
  }
  // For move events button() is NoButton, so both flags are false.
  const bool left = mouse->button() == Qt::LeftButton;
  const bool right = mouse->button() == Qt::RightButton;
  switch (event->type()) {
    case QEvent::MouseMove:
      if (watched == Image1)
        paletteHover(at);
      else
        pieHover(at);
      break;
    case QEvent::MouseButtonPress:
      // A right press on the designer pie arms the delete. It runs only on a right release on the
      // same pie.
      if (right && watched == Image3) PieRightButton = true;
      if (!left) break;
      if (watched == Image1) paletteClick(at);
      if (watched == Image2) gelClick(at);
      if (watched == Image3) designerClick(at);
      break;
    case QEvent::MouseButtonRelease:
      if (right && watched == Image3 && PieRightButton) {
        PieRightButton = false;
        designerRightRelease(at);
      }
      break;
    default:
      break;
  }
  // The filter never consumes mouse events, so the widgets still receive them.
  return false;
}

TColorPick& installColourPicker(Tfixtures& fixtures) {
  // The picker is parented to the fixtures window, which outlives it. The callbacks keep a raw
  // pointer to it.
  auto* picker = new TColorPick(fixtures);
  fixtures.showColourPicker = [picker](bool fiveColours) { picker->showPicker(fiveColours); };
  fixtures.showPickerOptions = [picker] { picker->showOptions(); };
  fixtures.closeColourPicker = [picker] { picker->hide(); };
  fixtures.pickerGelCode = [picker] { return picker->gelcode->text(); };
  fixtures.pickerIntensity = [picker](int intensity) {
    ColourWheel& wheel = *picker->HSVColorPicker1;
    // When no colour is selected on the wheel, the marker is set on white (0xffffff). The
    // intensity is scaled from 0-100 to 0-255, as in followOnWheel.
    wheel.setSelected(wheel.selectedColour().value_or(0xffffffu), int(std::lrint(intensity * 2.55)));
  };
  return *picker;
}
