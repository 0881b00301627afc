// The MIDI saving dialog.
#include "midisavedlg.h"

#include "colorlabel.h"
#include "controlid.h"
#include "promptservice.h"
#include "windowmessage.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <system_error>

namespace
{

// Writes a MIDI file on a worker thread while a modal dialog shows the progress. The worker's
// figures leave through PostMidiProgress as posted messages, and event() passes them to OnProgress
// on the dialog's thread, so widgets are touched there only. Either the end message or reject
// joins the worker and ends the dialog; m_ended makes the first of them the one that counts.
QEvent::Type ProgressType()
{
    static const QEvent::Type type = RegisterWindowMessage("UM_MIDI_PROGRESS");
    return type;
}

} // namespace

CMidiSaveDlg::CMidiSaveDlg(const std::string& midiPath, const CAppImage& image, QWidget* parent)
    : QDialog(parent), m_midiPath(midiPath), m_image(image)
{
    SetControlId(this, IDD);
    setWindowTitle("Saving MIDI file...");

    m_pathLabel = new CColorLabel(this);
    SetControlId(m_pathLabel, IDC_PATH);
    m_pathLabel->SetDrawFrame(false);
    m_pathLabel->SetFormat(Qt::AlignHCenter);
    m_pathLabel->setMinimumWidth(360);
    m_pathLabel->setText(QString::fromStdString(m_midiPath));

    m_progress = new QProgressBar(this);
    SetControlId(m_progress, IDC_PROGRESS);
    m_progress->setTextVisible(false);

    auto* layout = new QVBoxLayout;
    layout->addWidget(m_pathLabel);
    layout->addWidget(m_progress);
    setLayout(layout);
}

CMidiSaveDlg::~CMidiSaveDlg()
{
    // Destroying a std::thread that is still joinable terminates the program, and the worker uses
    // this object, so it must have ended first.
    StopWriter();
}

int CMidiSaveDlg::exec()
{
    // An empty range shows a busy bar until the start message brings the real total.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_pathLabel->setText(QString::fromStdString(m_midiPath));
    m_pathLabel->setToolTip(QString::fromStdString(m_midiPath));
    if (!StartWriter()) {
        MessageBeep(MB_ICONWARNING);
        AfxMessageBox(parentWidget(), "Can't create thread", "ERROR",
                      MB_ICONWARNING | MB_OK | MB_TASKMODAL);
        // Nothing would end the dialog now: it ends by itself.
        m_ended = true;
        // QDialog::exec is never entered on this path, so the result is set by hand to agree with
        // the returned value.
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

bool CMidiSaveDlg::StartWriter()
{
    // The std::thread constructor reports that no thread could be started by throwing
    // system_error; it becomes a plain false for exec.
    try {
        m_worker = std::thread([this] {
            // A failed write becomes an end message with value 1, which OnProgress turns into
            // Rejected; without it the dialog would go on waiting.
            if (!WriteFile())
                PostMidiProgress(MIDI_PROGRESS_END, 1);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CMidiSaveDlg::WriteFile()
{
    return WriteMidiFile(m_midiPath, m_image, this);
}

void CMidiSaveDlg::PostMidiProgress(uint32_t code, uint32_t value)
{
    PostMessage(this, ProgressType(), intptr_t(code), intptr_t(value));
}

void CMidiSaveDlg::StopWriter()
{
    // The flag has to be set before the join, or the join would last until the whole file was
    // written.
    m_cancel = true;
    // The writer only posts to this thread, never waits for it: joining here cannot deadlock.
    if (m_worker.joinable())
        m_worker.join();
}

void CMidiSaveDlg::reject()
{
    if (m_ended)
        return;
    // The writer stops after the event it is writing and removes its unfinished file itself.
    StopWriter();
    m_ended = true;
    done(Rejected);
}

bool CMidiSaveDlg::event(QEvent* event)
{
    if (event->type() == ProgressType()) {
        const auto* message = static_cast<CWindowMessage*>(event);
        OnProgress(uint32_t(message->WParam()), uint32_t(message->LParam()));
        return true;
    }
    return QDialog::event(event);
}

void CMidiSaveDlg::OnProgress(uint32_t code, uint32_t value)
{
    // Messages posted before a cancel can still be in the queue; they must not end the dialog a
    // second time.
    if (m_ended)
        return;
    switch (code) {
    case MIDI_PROGRESS_START:
        m_progress->setRange(0, int(value));
        break;
    case MIDI_PROGRESS_STEP:
        // Each step message counts for one: after a start value of 200, fifty steps fill a quarter
        // of the bar.
        m_progress->setValue(m_progress->value() + 1);
        break;
    case MIDI_PROGRESS_END:
        // The image belongs to the caller: the writer is done with it before the dialog ends.
        if (m_worker.joinable())
            m_worker.join();
        m_ended = true;
        done(value == 0 ? Accepted : Rejected);
        break;
    default:
        break;
    }
}
