#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;

// The console's own help: the delivered HTML help shown in a window of the console, with its links,
// its contents and Back/Forward, so that help needs neither a web browser nor a network and works
// for any user the console runs as (root included).
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the help file `file` at its beginning (the table of contents) and brings the window to
  // the front. False when the file cannot be read (nothing is shown then).
  bool showContents(const QString& file);

  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
  QToolButton* contents_;
  QToolButton* back_;
  QToolButton* forward_;
};
