// Support of the toolkit's window tests: the Qt application, a private registry hive, answering
// modal dialogs, and the simulated unit on a pseudo-terminal.
#pragma once

#include "windowtestsupport.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class QDialog;
namespace linktest
{
class SimUnit;
}

// Makes the QApplication of the test program once, under the toolkit's name: the title of its
// message boxes and splash window.
inline void EnsureApp()
{
    testsupport::EnsureQApplication("Ostrakine Toolkit");
}
// The same as a member, to put before the widgets of a fixture.
struct AppInstance {
    AppInstance() { EnsureApp(); }
};

// Points the current user's hive at a file in a new temporary folder for the life of the object,
// and maps COM1 to COM8 to paths that do not exist, so that no real port of the machine is probed.
class TempRegistry
{
  public:
    TempRegistry();
    ~TempRegistry();
    const std::string& Folder() const { return m_folder; }

  private:
    std::string m_folder;
    std::string m_oldHive;
    bool m_hadHive = false;
};

// Runs action on the first modal dialog with the given control id once it shows (polling the
// event loop); false from the action keeps polling. Gives up after timeoutMs.
void WhenModal(int dialogId, std::function<bool(QDialog*)> action, int timeoutMs = 20000);

// Chooses the first item of the next pop-up menu as soon as it shows; its text goes to *text.
void ChooseFromNextMenu(std::string* text);

using testsupport::WaitFor;

// Records the registered messages that reach it (the main dialog's three, by name).
class MessageRecorder : public QWidget
{
  public:
    struct Message {
        std::string name;
        intptr_t wParam;
        bool hasIdentity;
    };
    std::vector<Message> messages;
    int Count(const std::string& name) const;

  protected:
    bool event(QEvent* event) override;
};

// The simulated unit: started with its options on a new pseudo-terminal that the port name
// "COM<n>" leads to (OSTRAKINE_COM<n>); stopped when the object goes.
class SimUnitProcess
{
  public:
    SimUnitProcess(int comNumber, const std::string& folder, std::vector<std::string> options = {});
    ~SimUnitProcess();
    // Ends the unit now (the pseudo-terminal goes with it).
    void Stop();
    bool Started() const;
    const std::string& Device() const;
    std::string PortName() const { return "COM" + std::to_string(m_com); }
    // The transcript so far, one string per line.
    std::vector<std::string> Transcript() const;
    // The lines of the transcript that start with prefix.
    std::vector<std::string> TranscriptLines(const std::string& prefix) const;
    // The codes of the host's messages as the unit received them.
    std::vector<int> HostCodes() const;
    const std::string& SavedImagePath() const { return m_savedImage; }

  private:
    int m_com;
    std::unique_ptr<linktest::SimUnit> m_unit;
    std::string m_transcript;
    std::string m_savedImage;
};
