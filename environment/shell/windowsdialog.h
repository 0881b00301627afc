// The Windows dialog: the document windows in a list, to activate, save or close them.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class CMDIFrameWnd;

class CWindowsDialog : public QDialog
{
    Q_OBJECT
  public:
    explicit CWindowsDialog(CMDIFrameWnd* frame);

    QListWidget* GetList() const { return m_list; }

  private:
    void Fill();
    void OnActivate();
    void OnSave();
    void OnCloseWindows();
    void UpdateButtons();

    CMDIFrameWnd* m_frame;
    QListWidget* m_list;
    QPushButton* m_activate;
    QPushButton* m_save;
    QPushButton* m_close;
};
