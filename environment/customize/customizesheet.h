// CCustomizeSheet: the modeless Customize sheet of osw (one at a time): the commands of the tool
// bars, which tool bars show, the user tools and the text format of the editor,
// navigator and output windows.
#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTabWidget;
class CCustomizePageCommands;
class CCustomizePageEditor;
class CCustomizePageToolbars;
class CCustomizePageTools;
class CCustomizeHost;

class CCustomizeSheet : public QDialog
{
    Q_OBJECT
  public:
    // Shows the sheet over the host's window, or brings the one that is open to the front.
    static CCustomizeSheet* ShowSheet(CCustomizeHost* host);
    // The sheet that is open, or nullptr.
    static CCustomizeSheet* GetOpenSheet();

    explicit CCustomizeSheet(CCustomizeHost* host);
    ~CCustomizeSheet() override;

    QTabWidget* Pages() const { return m_pages; }
    CCustomizePageCommands* CommandsPage() const { return m_commandsPage; }
    CCustomizePageToolbars* ToolbarsPage() const { return m_toolbarsPage; }
    CCustomizePageTools* ToolsPage() const { return m_toolsPage; }
    CCustomizePageEditor* EditorPage() const { return m_editorPage; }
    QPushButton* CloseButton() const { return m_closeButton; }

    // The pages apply what they hold and the sheet goes; false while the page shown refuses to
    // be left (the sheet stays).
    bool CloseSheet();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void OnPageChanged(int index);
    // The host while its window lives, else nullptr.
    CCustomizeHost* Host() const { return m_pWindow ? m_pHost : nullptr; }

    CCustomizeHost* m_pHost = nullptr;
    QPointer<QWidget> m_pWindow;
    QTabWidget* m_pages = nullptr;
    CCustomizePageCommands* m_commandsPage = nullptr;
    CCustomizePageToolbars* m_toolbarsPage = nullptr;
    CCustomizePageTools* m_toolsPage = nullptr;
    CCustomizePageEditor* m_editorPage = nullptr;
    QPushButton* m_closeButton = nullptr;
    int m_currentPage = 0;
    bool m_closing = false;
};
