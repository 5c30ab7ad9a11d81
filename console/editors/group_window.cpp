/*
 * Shows the channel groups as one line edit each, in two columns, and keeps them as a working copy
 * of the groups the host has in use. Each activation of the window refills every edit from the
 * host's groups. Copy replaces the groups in use with those read from the program's own group
 * file. Save hands the edited texts to the host and then writes them to the show's group file. All
 * console access goes through the GroupWindowHost callbacks, so the window keeps no group state
 * beyond its edits.
 */
#include "console/editors/group_window.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "console/editors/picture_printing.h"
#include "console/engine/cue_file.h"
#include "platform/message_dialog.h"

TForm4::TForm4(GroupWindowHost host, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      host_(std::move(host)) {
  setObjectName("Form4");
  setWindowTitle("Channel Groups");
  setFixedSize(579, 461);
  QFont font("Segoe UI");
  font.setPixelSize(11);
  setFont(font);
  QFont editFont("Segoe UI");
  editFont.setPixelSize(14);
  // Only digits and "," can be typed; Backspace and the other editing keys work as usual.
  auto* digitsAndCommas = new QRegularExpressionValidator(QRegularExpression("[0-9,]*"), this);
  // Each column gets a heading pair: "Group #" at x 24 (left) or 312 (right), and "Channels" 72
  // pixels further right.
  for (int column = 0; column < 2; ++column) {
    const int x = column == 0 ? 24 : 312;
    auto* heading = new QLabel("Group #", this);
    heading->move(x, 8);
    auto* channels = new QLabel("Channels", this);
    channels->move(x + 72, 8);
  }
  for (int i = 0; i < kGroupCount; ++i) {
    // Groups fill the left column first: index i goes to column i / 16 and row i % 16. For
    // example, i = 17 lands in the right column, second row, at y 32 + 1 * 24 = 56.
    const int column = i / 16, row = i % 16;
    // Both the label and the edit's object name use the group's file key without its first
    // character.
    const QString key = groupFileKey(i).mid(1);
    auto* label = new QLabel(key, this);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(column == 0 ? 24 : 312, 32 + row * 24, 57, 21);
    auto* edit = new QLineEdit(this);
    edit->setObjectName("ch" + key);
    edit->setGeometry(column == 0 ? 96 : 384, 32 + row * 24, 177, 21);
    edit->setFont(editFont);
    // The text takes the style's colour: black in the light style, as in every field there. A dark
    // style gives its fields light text on a dark ground, where black could not be read.
    edit->setValidator(digitsAndCommas);
    // The edits are stored in the same index order as ChannelGroupTexts, so FormActivate and
    // editsaveClick can read and write them by the same index.
    edits[size_t(i)] = edit;
  }
  // Every button sits on the bottom row at the same height and size; only x differs.
  auto button = [this](const char* name, const QString& text, int x) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(x, 433, 65, 25);
    return b;
  };
  btnCopy = button("btnCopy", "Copy", 96);
  btnCopy->setToolTip("Copy from VqLighting.lgrp");
  editsave = button("editsave", "Save", 208);
  btnPrint = button("btnPrint", "Print", 318);
  editexit = button("editexit", "Exit", 423);
  // Tab runs down the edits in index order (left column, then right), then Copy, Save and Exit,
  // with Print last even though it sits left of Exit.
  for (int i = 1; i < kGroupCount; ++i) setTabOrder(edits[size_t(i - 1)], edits[size_t(i)]);
  setTabOrder(edits.back(), btnCopy);
  setTabOrder(btnCopy, editsave);
  setTabOrder(editsave, editexit);
  setTabOrder(editexit, btnPrint);
  connect(btnCopy, &QPushButton::clicked, this, &TForm4::btnCopyClick);
  connect(editsave, &QPushButton::clicked, this, &TForm4::editsaveClick);
  connect(btnPrint, &QPushButton::clicked, this, &TForm4::btnPrintClick);
  connect(editexit, &QPushButton::clicked, this, &TForm4::editexitClick);
}

bool TForm4::event(QEvent* e) {
  // Unsaved typing is lost each time the window is activated again, because FormActivate rewrites
  // every edit from the groups in use.
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

void TForm4::FormActivate() {
  const ChannelGroupTexts& groups = host_.groups();
  for (int i = 0; i < kGroupCount; ++i) edits[size_t(i)]->setText(groups[size_t(i)]);
  // Copy brings the program's groups into a show whose group file follows its cue file.
  btnCopy->setEnabled(host_.groupFileName() == changeFileExt(host_.cueFileName(), ".lgrp"));
}

void TForm4::btnCopyClick() {
  const QString p = host_.programGroupFile();
  // Without a program group file, Copy does nothing and shows no notice.
  if (!QFileInfo::exists(p)) return;
  host_.useGroups(LoadGroups(p));
  // Refills the edits from the groups just taken into use, and re-decides whether Copy is enabled.
  FormActivate();
}

void TForm4::editsaveClick() {
  ChannelGroupTexts groups;
  for (int i = 0; i < kGroupCount; ++i) groups[size_t(i)] = edits[size_t(i)]->text();
  // The groups are taken into use before the file is written, so a failed write leaves them in use
  // but unsaved.
  host_.useGroups(groups);
  QString error;
  if (!saveGroups(host_.groupFileName(), groups, &error)) {
    showNotice("Channel Groups",
               "The group file " + host_.groupFileName() + " could not be written.\n" + error,
               DialogIcon::Error);
    return;  // the window stays open with the texts, which are in use already
  }
  // The window closes and focus returns to the cue list only after the write succeeded.
  close();
  host_.focusCueList();
}

void TForm4::editexitClick() {
  // Exit hands nothing to the host, so typed changes are dropped.
  host_.focusCueList();
  close();
}

void TForm4::btnPrintClick() {
  QString error;
  // A printed or cancelled picture needs no notice; only a missing printer or a failed print is
  // reported.
  switch (printPicture(grab(), this, &error)) {
    case PrintOutcome::NoPrinter:
      showNotice("No installed printer", "Some features will be unavailable without a printer.",
                 DialogIcon::Information);
      break;
    case PrintOutcome::NoPrinting:
      showNotice("Print", error, DialogIcon::Error);
      break;
    case PrintOutcome::Printed:
    case PrintOutcome::Cancelled:
      break;
  }
}
