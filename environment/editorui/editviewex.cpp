// CEditViewEx: session state of an edit view and its wheel scrolling.
#include "editviewex.h"

#include "inifile.h"
#include "textbuffer.h"

#include <QWheelEvent>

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

void CEditViewEx::wheelEvent(QWheelEvent* event)
{
    // Two lines per message, whatever the wheel's step: a fast wheel does not race away.
    const int delta = event->angleDelta().y();
    int top = GetTopLine() + (delta >= 0 ? -2 : 2);
    if (top < 0)
        top = 0;
    if (top < GetLineCount())
        ScrollToLine(top, true);
    event->accept();
}
