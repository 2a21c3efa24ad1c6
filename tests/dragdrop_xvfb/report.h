// The two test programs report what happens to them as lines appended to a
// file, each written whole and flushed at once, so a test that reads the
// file sees every line that has happened.
#pragma once

#include <QString>

void Report(const QString& line);
void SetReportFile(const QString& path);
