// A private X server (Xvfb) for tests and benchmarks that run whole programs, and xdotool to look
// for their windows.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <memory>
#include <string>

class CXvfbSession
{
  public:
    // Starts Xvfb on a free display; Display() is empty when that failed (no Xvfb installed).
    CXvfbSession();
    ~CXvfbSession();
    CXvfbSession(const CXvfbSession&) = delete;
    CXvfbSession& operator=(const CXvfbSession&) = delete;

    const std::string& Display() const { return m_display; }
    // The environment for a program on this display: DISPLAY set, the offscreen platform unset.
    QProcessEnvironment Environment() const;

    // Runs xdotool with the arguments; its standard output, or nothing when it failed.
    std::string XdoTool(const QStringList& arguments, int timeoutMs = 5000) const;
    // The id of a visible window whose name contains name, waiting at most timeoutMs; 0 when none.
    unsigned long WaitForWindow(const std::string& name, int timeoutMs) const;
    // Writes the whole screen as a PNG file with the grabbing program (the tests' xscreenshot);
    // true when it was written.
    bool Screenshot(const std::string& grabber, const std::string& file) const;

  private:
    std::unique_ptr<QProcess> m_server;
    std::string m_display;
};
