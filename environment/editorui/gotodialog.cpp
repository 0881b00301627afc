// CGotoDialog: the line number box with its arrows; OK only while the number is a line, and what
// is wrong with any other text said while typing and again on OK.
#include "gotodialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <afxstrings.h>
#include <promptservice.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

CGotoDialog::CGotoDialog(int maxLine, QWidget* parent)
    : QDialog(parent), m_maxLine(std::max(1, maxLine))
{
    setWindowTitle("Go to");
    auto* label = new QLabel("Go to line:", this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("line");
    label->setBuddy(m_edit);
    // The arrows step through the whole range: a text box alone would not reach the last line
    // of a long file by arrow keys, and a 16-bit range would stop short of it.
    m_upDown = new QSpinBox(this);
    m_upDown->setObjectName("updown");
    m_upDown->setRange(1, m_maxLine);
    m_upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only its arrows show: the number lives in the edit beside it.
    m_upDown->setFrame(false);
    m_upDown->setFixedWidth(18);
    if (auto* inner = m_upDown->findChild<QLineEdit*>())
        inner->setVisible(false);
    m_upDown->setFocusPolicy(Qt::NoFocus);
    connect(m_upDown, &QSpinBox::valueChanged, this, [this](int value) {
        long line = 0;
        if (!ReadLine(line) || line != value)
            m_edit->setText(QString::number(value));
    });
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGotoDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGotoDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_edit);
    row->addWidget(m_upDown);
    // The report has room for its longest text from the start, so that the dialog does not jump
    // as the user types.
    m_report = new QLabel(this);
    m_report->setObjectName("report");
    const QFontMetrics metrics = m_report->fontMetrics();
    m_report->setMinimumSize(
        std::max(
            metrics.horizontalAdvance(QString::fromStdString(
                AfxFormatString2(AFX_IDP_PARSE_INT_RANGE, "1", std::to_string(m_maxLine)))),
            metrics.horizontalAdvance(QString::fromStdString(AfxLoadString(AFX_IDP_PARSE_INT)))),
        metrics.height());
    auto* left = new QVBoxLayout;
    left->addStretch();
    left->addLayout(row);
    left->addWidget(m_report);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(buttons);
    connect(m_edit, &QLineEdit::textChanged, this, &CGotoDialog::OnEditChanged);
}

int CGotoDialog::exec()
{
    m_edit->setText(QString::number(m_nLine));
    m_edit->selectAll();
    m_edit->setFocus();
    return QDialog::exec();
}

bool CGotoDialog::ReadLine(long& line) const
{
    const std::string text = m_edit->text().trimmed().toStdString();
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return false;
    line = value;
    return true;
}

std::string CGotoDialog::Problem() const
{
    long line = 0;
    if (!ReadLine(line))
        return AfxLoadString(AFX_IDP_PARSE_INT);
    if (line < 1 || line > m_maxLine)
        return AfxFormatString2(AFX_IDP_PARSE_INT_RANGE, "1", std::to_string(m_maxLine));
    return {};
}

void CGotoDialog::OnEditChanged()
{
    const std::string problem = Problem();
    m_ok->setEnabled(problem.empty());
    m_report->setText(QString::fromStdString(problem));
    long line = 0;
    if (problem.empty() && ReadLine(line) && m_upDown->value() != line) {
        const QSignalBlocker block(m_upDown);
        m_upDown->setValue(static_cast<int>(line));
    }
}

void CGotoDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter is OK even while OK is greyed: the user is told why the text is refused.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !m_ok->isEnabled() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CGotoDialog::accept()
{
    const std::string problem = Problem();
    if (!problem.empty()) {
        AfxMessageBox(this, problem, "", MB_OK | MB_ICONWARNING);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    ReadLine(m_nLine);
    QDialog::accept();
}
