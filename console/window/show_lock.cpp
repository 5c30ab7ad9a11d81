// The show lock ("Lock out Cue changes") and the About box.

#include "console/engine/show_lock.h"

#include <QAction>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>

#include "console/window/main_window.h"
#include "console/window/splash_window.h"
#include "platform/message_dialog.h"

void Tform1::menlockClick() {
  // The item's check has already toggled when the menu calls here.
  const bool locked = menlock->isChecked();
  // The core stores the lock and reports one of three outcomes: written to the cue file, kept for
  // this session because there are no cues, or failed with an error text.
  const showlock::Stored stored = core_.lockShow(cueFile_, locked);
  // Only locking closes the keypad, and only when a closer has been set.
  if (locked && closeKeypad_) closeKeypad_();
  if (stored.how == showlock::Stored::How::NoCues)
    showNotice("Lock out Cue changes",
               "The show has no cues yet, so the lock is kept for this session only: nothing is "
               "written to the cue file.",
               DialogIcon::Information);
  else if (stored.how == showlock::Stored::How::Failed)
    showNotice("Lock out Cue changes", "The lock could not be written to the cue file: " + stored.error,
               DialogIcon::Warning);
}

void Tform1::menAboutClick() {
  if (!splash_) return;
  // The loopback address is shown when no other IPv4 address is found. Otherwise it is the first
  // non-loopback IPv4 address in the order allAddresses gives.
  QString address = "127.0.0.1";
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
      address = a.toString();
      break;
    }
  // The splash window serves as the About box. Its close button is made visible so it can be
  // dismissed.
  splash_->CloseButton()->setVisible(true);
  splash_->setStatus(address);
  splash_->show();
}
