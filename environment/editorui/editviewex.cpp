// CEditViewEx: session state of an edit view and its wheel scrolling.
#include "editviewex.h"

#include "inifile.h"
#include "textbuffer.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

CEditViewEx::CEditViewEx(QWidget* parent) : CEditView(parent) {}

bool CEditViewEx::SerializeSession(CIniFile& ini, const std::string& section, bool store)
{
    if (store) {
        const TextPos cursor = GetCursorPos();
        ini.SetInt(section, "Cursor.row", cursor.y, true);
        ini.SetInt(section, "Cursor.column", cursor.x, true);
        ini.SetInt(section, "TopSubLine", GetTopLine(), true);
        return true;
    }
    const int lines = GetLineCount();
    const int row = ini.GetInt(section, "Cursor.row", 0);
    const int column = ini.GetInt(section, "Cursor.column", 0);
    if (row >= 0 && column >= 0 && row < lines && column <= GetLineLength(row)) {
        const TextPos pos{column, row};
        SetAnchor(pos);
        SetCursorPos(pos);
        SetSelection(pos, pos);
    }
    const int top = ini.GetInt(section, "TopSubLine", 0);
    if (top >= 0 && top < lines)
        ScrollToLine(top, true);
    return true;
}

namespace
{

constexpr int kNotch = 120; // the wheel's angle of one notch, in eighths of a degree
constexpr int kLinesPerNotch = 2;
constexpr int kColumnsPerNotch = 3;

// Adds delta to what is left of earlier messages and gives the notches made complete, positive
// forward (up, or left); a turn the other way drops what was left.
int CompleteNotches(int& rest, int delta)
{
    if (delta == 0)
        return 0;
    if (rest != 0 && (rest > 0) != (delta > 0))
        rest = 0;
    rest += delta;
    const int notches = rest / kNotch;
    rest -= notches * kNotch;
    return notches;
}

} // namespace

void CEditViewEx::wheelEvent(QWheelEvent* event)
{
    // A touchpad sends many small steps: they add up to a notch before anything moves. A message
    // of several notches still moves one step, so that a fast wheel does not race away.
    const QPoint angle = event->angleDelta();
    if (const int notches = CompleteNotches(m_wheelRestY, angle.y()); notches != 0) {
        const int top =
            std::max(0, GetTopLine() + (notches > 0 ? -kLinesPerNotch : kLinesPerNotch));
        if (top < GetLineCount())
            ScrollToLine(top, true);
    }
    if (const int notches = CompleteNotches(m_wheelRestX, angle.x()); notches != 0) {
        const int last = std::max(0, horizontalScrollBar()->maximum());
        const int first = std::clamp(GetFirstVisibleColumn() +
                                         (notches > 0 ? -kColumnsPerNotch : kColumnsPerNotch),
                                     0, last);
        if (first != GetFirstVisibleColumn()) {
            ScrollToColumn(first, true);
            SyncSiblingPanes(false);
        }
    }
    event->accept();
}
