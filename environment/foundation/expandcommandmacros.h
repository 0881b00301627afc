// Expansion of the placeholders in a command line before a program starts: the project's
// folder, the current document's path and its parts, the current line and the selected text.
#pragma once

#include <string>

// Replaces the placeholders of format. projectPath, documentPath and selectedText may each be
// null (absent); line is negative for none. A placeholder whose value is absent stays as typed,
// "%%" gives "%", and text that a value brings in is never expanded again.
std::string ExpandCommandMacros(const char* format, const char* projectPath,
                                const char* documentPath, int line, const char* selectedText);
