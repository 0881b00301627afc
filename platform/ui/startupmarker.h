// Marks on standard error for the start-up benchmark: when OSTRAKINE_MARKERS is set, the first
// time each named moment comes (the main window's first paint, the first painted text, start-up
// done) is written as one line, which the benchmark times as it reads it.
#pragma once

// Writes "osw-marker: <name>" once per name; nothing when OSTRAKINE_MARKERS is not set.
void MarkStartupMoment(const char* name);
