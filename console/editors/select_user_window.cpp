/*
 * Picks the designer, a name with a one-letter tag, from the list kept in folder_. Two editable
 * boxes hold names and letters at matching indexes, and choosing in either moves the other to the
 * same index. LoadUsers refills both and selects the current user. New User clears both boxes and
 * turns Select into Save, so the next selectClick stores the new designer with saveUser before
 * taking it into use. Taking a designer sets the settings, writes the settings file and reloads
 * the list.
 */
#include "console/editors/select_user_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "console/engine/console_settings.h"
#include "console/engine/console_state.h"
#include "console/patch/gel_palettes.h"
#include "platform/message_dialog.h"

Tusers::Tusers(const ConsoleState& state, ConsoleSettings& settings, const QString& folder, QWidget* parent)
    : QDialog(parent), S(state), settings_(settings), folder_(folder) {
  setObjectName("users");
  setWindowTitle("Select User");
  auto* grid = new QGridLayout(this);
  userlist = new QComboBox(this);
  userlist->setObjectName("userlist");
  userlist->setEditable(true);
  userletter = new QComboBox(this);
  userletter->setObjectName("userletter");
  userletter->setEditable(true);
  userletter->installEventFilter(this);
  userletter->lineEdit()->installEventFilter(this);
  grid->addWidget(new QLabel("Name", this), 0, 0);
  grid->addWidget(new QLabel("Letter", this), 0, 1);
  grid->addWidget(userlist, 1, 0);
  grid->addWidget(userletter, 1, 1);
  btnexit = new QPushButton("Exit", this);
  btnselect = new QPushButton("Select", this);
  btnnew = new QPushButton("New User", this);
  grid->addWidget(btnexit, 2, 0);
  grid->addWidget(btnselect, 2, 1);
  grid->addWidget(btnnew, 3, 0, 1, 2);
  // Each box follows the other by index, so a name and its letter share the same position.
  connect(userlist, &QComboBox::activated, userletter, &QComboBox::setCurrentIndex);
  connect(userletter, &QComboBox::activated, userlist, &QComboBox::setCurrentIndex);
  connect(btnexit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnselect, &QPushButton::clicked, this, &Tusers::selectClick);
  connect(btnnew, &QPushButton::clicked, this, &Tusers::newUserClick);
  LoadUsers();
}

void Tusers::LoadUsers() {
  // Resetting the caption makes any reload leave New User's Save mode.
  btnselect->setText("Select");
  const DesignerList list = loadUsers(folder_);
  userlist->clear();
  userletter->clear();
  userlist->addItems(list.names);
  userletter->addItems(list.letters);
  // An index of -1 leaves both boxes with nothing selected.
  const int at = list.indexOf(S.UserName);
  userlist->setCurrentIndex(at);
  userletter->setCurrentIndex(at);
}

void Tusers::showEvent(QShowEvent* event) {
  LoadUsers();
  QDialog::showEvent(event);
}

bool Tusers::eventFilter(QObject* watched, QEvent* event) {
  // Keys typed into the box reach the box, which hands them to its line without filters.
  if ((watched == userletter || watched == userletter->lineEdit()) && event->type() == QEvent::KeyRelease)
    userletter->setEditText(userletter->currentText().toUpper());
  return QDialog::eventFilter(watched, event);
}

void Tusers::newUserClick() {
  btnselect->setText("Save");
  userlist->setCurrentIndex(-1);
  userletter->setCurrentIndex(-1);
  userlist->setEditText(QString());
  userletter->setEditText(QString());
  userlist->setFocus();
}

bool Tusers::SaveUser() {
  // saveUser gives back a refusal with a title, a text and an error flag, or nothing when the user
  // was saved; the flag chooses the icon and the button.
  if (const auto refused = saveUser(folder_, userlist->currentText(), userletter->currentText())) {
    showNotice(refused->title, refused->text, refused->error ? DialogIcon::Error : DialogIcon::Information,
               refused->error ? NoticeButton::Cancel : NoticeButton::Ok);
    return false;
  }
  return true;
}

void Tusers::selectClick() {
  const QString name = userlist->currentText().trimmed();
  // The letter is trimmed, cut to its first character and uppercased: " b x" gives "B".
  const QString letter = userletter->currentText().trimmed().left(1).toUpper();
  // A new designer is taken into use only once it is in the palette file.
  if (btnselect->text() == "Save" && !SaveUser()) return;
  // An empty name or letter writes nothing, after any Save has already stored the user.
  if (name.isEmpty() || letter.isEmpty()) return;
  settings_.UserName = name;
  settings_.UserLetter = letter;
  // The settings file is opened, the user settings are written from S, and it is saved; a failed
  // save is reported, but the new user name and letter are already set in the settings.
  SettingsFile settings(S.MainIniFile);
  writeUserSettings(settings.values(), S);
  if (!settings.save())
    showNotice("File Error",
               "The settings file " + S.MainIniFile + " could not be written.\n" + settings.errorString(),
               DialogIcon::Error, NoticeButton::Cancel);
  // Reloading shows a user saved just now and puts the button back to Select.
  LoadUsers();
}
