// A history combo box that remembers where the user last selected in its edit field, so that a
// text can later be inserted there.
#pragma once

#include "mrucombobox.h"

class CMRUTrackSelComboBox : public CMRUComboBox
{
    Q_OBJECT

  public:
    CMRUTrackSelComboBox(std::string section, std::string format, int maximum, bool loadNow = true,
                         bool saveOnDestroy = true, bool saveAfterAdd = false,
                         bool refreshAfterAdd = false, QWidget* parent = nullptr);

    int m_selStart = 0;
    int m_selEnd = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void RememberSelection();
};
