/*
 * Appends each line to one process-wide path, reopening the file every time; SetReportFile must
 * come first.
 */
#include "report.h"

#include <QFile>

namespace {
QString g_path;
}

void SetReportFile(const QString& path) { g_path = path; }

void Report(const QString& line) {
  QFile file(g_path);
  if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) return;
  file.write((line + "\n").toUtf8());
  file.flush();
}
