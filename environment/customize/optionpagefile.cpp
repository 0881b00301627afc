// The "File" page of the Options dialog.
#include "optionpagefile.h"

#include "controlid.h"
#include "options.h"
#include "promptservice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace
{

// The class library's message for a field that must hold an integer.
constexpr const char* PARSE_INT_MESSAGE = "Please enter an integer.";

// The edit box's integer: digits with an optional sign and blanks around; nothing when the text
// holds none or a number that does not fit an int.
std::optional<int> ParseInt(const QString& text)
{
    // An empty text and an overflow both clear ok, which keeps them apart from a real zero: " 0 "
    // gives 0, "99999999999" gives nothing.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

// A pair of arrow buttons that steps the number in the edit box beside it. The buttons and the
// box's Up and Down keys, caught by the event filter, share Step.
COptionPageFile::CIntervalSpin::CIntervalSpin(QLineEdit* buddy, QWidget* parent)
    : QWidget(parent), m_buddy(buddy)
{
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up, down}) {
        button->setAutoRepeat(true);
        // Without focus of their own, the buttons leave the cursor in the edit box while they are
        // clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
    }
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    m_buddy->installEventFilter(this);
}

// lower must not exceed upper, as std::clamp requires. Only the stored position is clamped; the
// text in the box stays as it is until the next Step.
void COptionPageFile::CIntervalSpin::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    m_position = std::clamp(m_position, lower, upper);
}

// With a range of 1 to 10, a text of 50 counts as 10: up leaves 10, down gives 9. With an empty
// text and a last position of 4, up gives 5.
void COptionPageFile::CIntervalSpin::Step(int delta)
{
    // A number in the buddy outside the range counts as the nearest end; one that is no number
    // leaves the last position.
    if (const auto value = ParseInt(m_buddy->text()))
        m_position = std::clamp(*value, m_lower, m_upper);
    m_position = std::clamp(m_position + delta, m_lower, m_upper);
    m_buddy->setText(QString::number(m_position));
}

bool COptionPageFile::CIntervalSpin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // The key is used up here, so the edit box does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Copies the options into members at once; the controls stay unloaded until Create calls
// DoDataExchange(false). Changes reach theOptions only in OnOK, so Cancel has nothing to undo.
COptionPageFile::COptionPageFile()
    : COptionPage(IDD, "File"), m_bSaveAutomatic(theOptions.m_SaveAutomatic != 0),
      m_bSaveBeforeCompilation(theOptions.m_SaveBeforeCompilation != 0),
      m_nSaveInterval(theOptions.m_SaveInterval)
{
    auto* group = new QGroupBox("Save", this);
    m_saveBeforeCompilation = new QCheckBox("Save all before &compilation", group);
    SetControlId(m_saveBeforeCompilation, IDC_SAVE_BEFORE_COMPILATION);
    m_saveAutomatic = new QCheckBox("Save &automatic every", group);
    SetControlId(m_saveAutomatic, IDC_SAVE_AUTOMATIC);
    m_interval = new QLineEdit(group);
    SetControlId(m_interval, IDC_SAVE_INTERVAL);
    m_interval->setAlignment(Qt::AlignCenter);
    // Keeps signs and letters from being typed, but accepts an empty text and any number of
    // digits, so DoDataExchange still has to parse and may refuse.
    m_interval->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_interval));
    m_interval->setFixedWidth(48);
    m_spin = new CIntervalSpin(m_interval, group);
    SetControlId(m_spin, IDC_SAVE_INTERVAL_SPIN);
    m_minutes = new QLabel("minutes", group);
    SetControlId(m_minutes, IDC_MINUTES);

    auto* interval = new QHBoxLayout;
    interval->setSpacing(2);
    interval->addWidget(m_saveAutomatic);
    interval->addWidget(m_interval);
    interval->addWidget(m_spin);
    interval->addSpacing(4);
    interval->addWidget(m_minutes);
    interval->addStretch();
    auto* rows = new QVBoxLayout(group);
    rows->addWidget(m_saveBeforeCompilation);
    rows->addLayout(interval);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    // clicked comes from the user only, not from setChecked. With toggled, loading the check box
    // would run OnSaveAutomatic while the interval is still empty and bring up the error message.
    connect(m_saveAutomatic, &QCheckBox::clicked, this, [this] { OnSaveAutomatic(); });
}

// On saving, the two check boxes are taken before the interval is parsed, so after a false return
// they are already in the members while m_nSaveInterval keeps its old value. The interval must
// parse even when automatic saving is off.
bool COptionPageFile::DoDataExchange(bool save)
{
    if (!save) {
        m_saveBeforeCompilation->setChecked(m_bSaveBeforeCompilation);
        m_saveAutomatic->setChecked(m_bSaveAutomatic);
        m_interval->setText(QString::number(m_nSaveInterval));
        return true;
    }
    m_bSaveBeforeCompilation = m_saveBeforeCompilation->isChecked();
    m_bSaveAutomatic = m_saveAutomatic->isChecked();
    const auto interval = ParseInt(m_interval->text());
    if (!interval) {
        AfxMessageBox(this, PARSE_INT_MESSAGE, "", MB_OK | MB_ICONWARNING);
        m_interval->setFocus();
        m_interval->selectAll();
        return false;
    }
    m_nSaveInterval = *interval;
    return true;
}

// Create calls this after the controls are loaded, which EnableInterval relies on to read the
// right check state.
void COptionPageFile::OnInitDialog()
{
    m_spin->SetRange(INTERVAL_MIN, INTERVAL_MAX);
    EnableInterval();
}

void COptionPageFile::OnSaveAutomatic()
{
    DoDataExchange(true);
    EnableInterval();
}

void COptionPageFile::EnableInterval()
{
    const bool on = m_saveAutomatic->isChecked();
    m_interval->setEnabled(on);
    // Disabling the spin also stops its event filter from stepping on keys, since the filter tests
    // isEnabled.
    m_spin->setEnabled(on);
    m_minutes->setEnabled(on);
}

// COptionDialog::accept calls this only after each page that was shown has passed
// DoDataExchange(true), so the members hold parsed values. The flags are stored as 1 or 0,
// matching the test against 0 in the constructor.
void COptionPageFile::OnOK()
{
    theOptions.m_SaveAutomatic = m_bSaveAutomatic ? 1 : 0;
    theOptions.m_SaveBeforeCompilation = m_bSaveBeforeCompilation ? 1 : 0;
    theOptions.m_SaveInterval = m_nSaveInterval;
}
