// The fixture of the tests that run osw as a user starts it, on a private X server driven with
// xdotool.
#pragma once

#include "registrystore.h"
#include "testsupport.h"
#include "xvfbsession.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The title of osw's main window.
inline constexpr const char* OSW_TITLE = "Ostrakine Development Environment";

// osw on its own X server (the test is skipped where there is no Xvfb) with the settings in a
// registry sandbox, a folder for the test's files (osw's working folder, mounted as the kit's
// SDK, so start-up asks nothing) and a runtime and home folder of its own. Neither the splash
// window nor the tip of the day shows: they would take the first keys.
class OswOnDisplay : public ::testing::Test
{
  protected:
    void SetUp() override;
    // After a failure, tells how each osw of the test ended or where it stands.
    void TearDown() override;
    // Ends every osw the test left running, stopped ones included.
    ~OswOnDisplay() override;

    // Sets a value of osw's settings: section is the key below osw's own.
    static void SetOption(const std::string& section, const char* name, const RegValue& value);
    // Starts osw with the arguments; the process is the fixture's to the end of the test.
    QProcess& StartOsw(const QStringList& arguments);
    // The visible windows that xdotool's search finds with the criteria ("--name", ...).
    std::vector<unsigned long> VisibleWindows(const QStringList& criteria) const;
    // Polls condition until it holds or timeoutMs passed; gives the condition.
    static bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

    int argc = 0;
    QCoreApplication qt{argc, nullptr};
    testsupport::RegistrySandbox registry;
    testsupport::TempFolder folder;
    testsupport::TempFolder runtime;
    CXvfbSession x;
    std::vector<std::unique_ptr<QProcess>> processes;
};
