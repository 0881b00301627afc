// Helpers of the windowed tests: the one QApplication of a test program and screenshots for
// people to look at.
#pragma once

#include <string>

class QWidget;

namespace testsupport {

// Makes the test program's QApplication on the first call. It is left to the end of the
// process: windows grabbed for screenshots keep resources that a static application's
// destructor would free too late.
void EnsureQApplication();

// Shows the widget as the test left it and renders it to <build>/screenshots/<name>.png; true
// when the file was written.
bool SaveScreenshot(QWidget& widget, const std::string& name);

} // namespace testsupport
