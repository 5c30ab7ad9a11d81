// The printing of a window's picture, built as a module of its own (vqlprint.so in the program
// folder) that the console loads the first time something is printed: Qt's print support is not
// carried by a console that never prints.

#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "console/editors/picture_printing.h"

// The module's one entry point: asks for the printer and prints `picture` scaled to the page.
extern "C" __attribute__((visibility("default"))) int vqlPrintPicture(const QPixmap* picture,
                                                                      QWidget* parent) {
  if (QPrinterInfo::availablePrinters().isEmpty()) return int(PrintOutcome::NoPrinter);
  QPrinter printer;
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return int(PrintOutcome::Cancelled);
  QPainter painter;
  if (!painter.begin(&printer)) return int(PrintOutcome::NoPrinter);
  const QRect page = painter.viewport();
  const QSize size = picture->size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setViewport(page.x(), page.y(), size.width(), size.height());
  painter.setWindow(picture->rect());
  painter.drawPixmap(0, 0, *picture);
  painter.end();
  return int(PrintOutcome::Printed);
}
