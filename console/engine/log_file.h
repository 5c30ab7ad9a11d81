#pragma once

// The console's log file: "LogFile.txt" in a folder the console names (the settings file's folder),
// one line "hh:mm:ss.zzz - text" per entry, CR LF at the end. Writing a line runs no other event, so
// logging on or off never changes what happens around it; the file is bounded: at kLogFileLimit it is
// moved aside to "LogFile.old.txt" (the one before it is dropped) and a new file is begun.

#include <QString>
#include <QtGlobal>

class Operator;

inline constexpr qint64 kLogFileLimit = 4 * 1024 * 1024;

// Where the log goes: "LogFile.txt" in `folder`; an empty folder (the default) writes nothing.
void setLogFolder(const QString& folder);
// The path lines are appended to; empty while no folder is set.
QString logFilePath();
// Appends one line. A log that cannot be written is reported once (to the operator set below) and
// never stops the caller.
void WriteLog(const QString& text);
// Who a log that cannot be written is reported to; none (the default): it is not reported.
void setLogOperator(Operator* op);
