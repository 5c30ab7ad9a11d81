#include "console/window/help_window.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle("Stagora Lighting Help");
  browser_ = new QTextBrowser(this);
  browser_->setObjectName("helpBrowser");
  // The help is a page written for a light ground (blue links, keys on light grey): it keeps that
  // ground in the dark styles too.
  browser_->setStyleSheet(
      "QTextBrowser { background-color: #ffffff; color: #000000; selection-background-color: #6d8fb3; }");
  // Links inside the help move within it; a link to elsewhere goes to whatever the desktop opens
  // it with (nothing happens where nothing can).
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme().isEmpty() || url.isLocalFile())
      browser_->setSource(browser_->source().resolved(url));
    else
      QDesktopServices::openUrl(url);
  });
  contents_ = new QToolButton(this);
  contents_->setObjectName("helpContents");
  contents_->setText("Contents");
  back_ = new QToolButton(this);
  back_->setObjectName("helpBack");
  back_->setText("Back");
  forward_ = new QToolButton(this);
  forward_->setObjectName("helpForward");
  forward_->setText("Forward");
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(contents_, &QToolButton::clicked, browser_, &QTextBrowser::home);
  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents_);
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);
  resize(720, 600);
}

bool HelpWindow::showContents(const QString& file) {
  const QFileInfo info(file);
  if (!info.isFile() || !info.isReadable()) return false;
  const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  if (browser_->source() != url) {
    browser_->clearHistory();
    browser_->setSource(url);
  }
  browser_->verticalScrollBar()->setValue(0);
  show();
  raise();
  activateWindow();
  return true;
}
