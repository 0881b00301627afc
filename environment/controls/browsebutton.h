// The "..." button beside a field: opens the folder chooser and writes the chosen folder into its
// buddy field, which then gets the focus.
#pragma once

#include "folderdialog.h"

#include <QPushButton>
#include <string>

class CBrowseButton : public QPushButton
{
    Q_OBJECT

  public:
    CBrowseButton(int buddyId, std::string title, unsigned flags = 0,
                  CFolderDialog::StartCallback start = nullptr, QWidget* parent = nullptr);

    void Browse();

  protected:
    // Browsing starts before the button's own handling, so that it still looks pressed while the
    // chooser is open.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    int m_buddyId;
    std::string m_title;
    unsigned m_flags;
    CFolderDialog::StartCallback m_start;
};
