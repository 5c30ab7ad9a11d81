#pragma once

#include <QString>

class QPixmap;
class QWidget;

enum class PrintOutcome { Printed = 0, Cancelled = 1, NoPrinter = 2, NoPrinting = 3 };

// Asks for a printer and prints `picture` scaled to the page, through the print module of the
// program folder (vqlprint.so), loaded at the first print. NoPrinter: the machine has no printer,
// or the chosen one could not be started. NoPrinting: the module cannot be loaded; `error` says why.
PrintOutcome printPicture(const QPixmap& picture, QWidget* parent, QString* error);
// The same with the module's path given.
PrintOutcome printPicture(const QPixmap& picture, QWidget* parent, QString* error, const QString& module);
