// CEditViewEx: the edit view of a program's documents: keeps its caret and scroll position in the
// session file and scrolls by two lines per wheel notch, sideways for a sideways wheel.
#pragma once

#include "editview.h"

#include <string>

class CIniFile;

class CEditViewEx : public CEditView
{
    Q_OBJECT

  public:
    explicit CEditViewEx(QWidget* parent = nullptr);

    // Writes or reads "Cursor.row", "Cursor.column" and "TopSubLine" of section. Stored values
    // that do not fit the present text are ignored one by one; always true.
    bool SerializeSession(CIniFile& ini, const std::string& section, bool store);

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    // The wheel's angle not yet turned into a scroll step (below one notch), per direction.
    int m_wheelRestX = 0;
    int m_wheelRestY = 0;
};
