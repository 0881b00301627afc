// The dialog that writes the MIDI file on a worker thread and shows how far it got.
#pragma once

#include "midifile.h"

#include <QDialog>
#include <atomic>
#include <string>
#include <thread>

class CColorLabel;
class QProgressBar;

class CMidiSaveDlg : public QDialog, protected CMidiProgress
{
    Q_OBJECT
  public:
    enum { IDD = 141, IDC_PROGRESS = 1009, IDC_PATH = 1010 };

    // The image belongs to the caller and must outlive the dialog.
    CMidiSaveDlg(const std::string& midiPath, const CAppImage& image, QWidget* parent = nullptr);
    ~CMidiSaveDlg() override;

    // Starts the writer and runs until it has finished: Accepted when the file is complete.
    // When no thread can be had it says so and gives Rejected without showing.
    int exec() override;

  public Q_SLOTS:
    // Esc and closing the window while the writer runs: the writer stops, the file it began is
    // removed and the dialog ends with Cancel.
    void reject() override;
    void accept() override {}

  protected:
    // The writer's work, on the worker thread; true when the file is complete.
    virtual bool WriteFile();
    // Starts the worker thread; false when the system has none to give.
    virtual bool StartWriter();

    bool event(QEvent* event) override;

    // Called on the worker thread: hands the figures to the dialog's thread.
    void PostMidiProgress(uint32_t code, uint32_t value) override;
    bool IsMidiWriteCancelled() const override { return m_cancel; }

    const std::string m_midiPath;
    const CAppImage& m_image;

  private:
    void OnProgress(uint32_t code, uint32_t value);
    void StopWriter();

    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    bool m_ended = false;
    QProgressBar* m_progress = nullptr;
    CColorLabel* m_pathLabel = nullptr;
};
