// The main window of osw: menu bar, the Standard, Find & Bookmarks and Build tool bars, the
// status bar, the navigator bar on the left and the output bar at the bottom around the
// document windows. It offers commands to the bars and the output document before the usual
// route, saves automatically on a timer and has the documents look at their files whenever it
// becomes active.
#pragma once

#include "customizehost.h"
#include "mdiframewnd.h"
#include "settingsnotifier.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <future>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QToolBar;
class QMenu;
class COutputBar;
class COutputDoc;
class CWorkspaceBar;
class CUserToolbars;
class CBuiltInToolbars;
class CToolBarEditor;

class CMainFrame : public CMDIFrameWnd, public CCustomizeHost
{
    Q_OBJECT
  public:
    static constexpr int AUTOSAVE_TIMER = 1;

    // toolBarImages: the strip of ToolBarImageCommands() being drawn (DrawToolBarImagesAsync), when
    // the start began it before the frame; the frame begins it itself otherwise.
    explicit CMainFrame(std::future<QImage> toolBarImages = {});
    ~CMainFrame() override;

    // Builds the bars and loads the workspace state below "User Interface"; false when a bar
    // cannot be made. The window is placed first, where it was when it last closed; without a
    // readable stored place (a first start), once its tool bars are made, at three quarters of
    // the screen and no narrower than their row (PlaceWindowByDefault). placed runs as soon as
    // the window has its place: a window shown there maps while the rest is built.
    bool LoadFrame(const std::function<void()>& placed = {});
    // The width that the visible tool bars at the top take on one row.
    int ToolBarRowWidth() const;
    // Whether the window was painted once.
    bool IsPainted() const { return m_painted; }

    COutputBar* GetOutputBar() const { return m_pOutputBar; }
    COutputDoc* GetOutputDoc() const;
    CWorkspaceBar* GetNavigatorBar() const { return m_pNavigatorBar; }
    QToolBar* GetToolBar(UINT id) const override;
    CUserToolbars* GetUserToolbars() const override { return m_pUserToolbars; }
    CBuiltInToolbars* GetBuiltInToolbars() const override { return m_pBuiltInToolbars; }
    CToolBarEditor* GetToolBarEditor() const { return m_pToolBarEditor; }
    // The buttons of a tool bar by its control id (the kit's bars 128, 194, 199 and the user's
    // 900 to 999), 0 for a separator; setting them rebuilds the bar.
    std::vector<UINT> GetBarButtons(UINT barId) const override;
    bool SetBarButtons(UINT barId, const std::vector<UINT>& buttons) override;
    // One of the kit's bars gets its resource buttons back and forgets its stored list; the
    // Active Configuration box is made anew and filled.
    bool ResetToolBar(UINT barId) override;
    // The tool bar menu: the bars to show or hide (the user's own among them) and Customize.
    QMenu* BuildToolBarMenu();

    // Shows tab 0 (Build), 1 (Find 1) or 2 (Find 2) of the output bar.
    bool SetActiveOutputTab(int tab);
    // The bar a bar toggle command stands for, or nullptr.
    QWidget* GetBarByCommand(UINT id) const override;

    // The next tool bar button of the command, for enumerating: position 0 starts; the Find &
    // Bookmarks, Build and Standard tool bars are searched in this order, then the user's own
    // tool bars, each button of the command in the order of its bar. The button's widget (a
    // combo box for the Active Configuration box), or nullptr when none is left.
    QWidget* FindToolbarButton(UINT id, int& position) const;
    // Makes a button (makeButton puts it into the bar before the given action) in place of the
    // first button of the command in the first of the Find & Bookmarks, Build and Standard tool
    // bars that holds it; false when none does.
    bool
    ReplaceToolbarButton(UINT id,
                         const std::function<QAction*(QToolBar* bar, QAction* before)>& makeButton);
    // Puts an Active Configuration box (command 33514) into the tool bar before the action
    // (at the end for nullptr); its choices reach the route as that command.
    QAction* InsertConfigurationBox(QToolBar* bar, QAction* before);
    // The Active Configuration box whose choice is being carried out, else the first one.
    QComboBox* GetChosenConfigurationBox() const;
    bool IsAutoSaveRunning() const { return m_autoSaveTimer.isActive(); }
    int AutoSaveInterval() const { return m_autoSaveTimer.interval(); }
    // Replaces the timer's period (tests run it in milliseconds).
    void SetAutoSavePeriodForTest(int milliseconds);

    // Every open document that watches its file looks at it now.
    void CheckFilesChanged();

    // The workspace state below "User Interface": bar layout and document tabs.
    void SaveWorkspaceState();
    void LoadWorkspaceState();

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // CCustomizeHost: the frame's own commands and bars; the user tools and the configuration
    // boxes are the application's.
    QWidget* GetCustomizeWindow() override { return this; }
    CCommandManager* GetCommandManager() const override
    {
        return CMDIFrameWnd::GetCommandManager();
    }
    void ConnectToolBarButtonsChanged(QObject* receiver,
                                      std::function<void(UINT barId)> changed) override;
    CUserToolsManager* GetUserToolsManager() const override;
    void UpdateConfigurationCombos() override;

  signals:
    // The buttons of a tool bar were changed (by the mouse, a page of the sheet or a reset).
    void toolBarButtonsChanged(UINT barId);

  protected:
    bool OnFrameCmdMsg(UINT id, int code, CCmdUI* ui) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dropped anywhere on the window (views that refuse file drags pass them on) open.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Puts the window where it was when it last closed, as stored below "User Interface"; false
    // when nothing readable is stored.
    bool RestorePlacement();
    // The tool bars; then the menu bar, the status bar and the docking bars.
    bool CreateToolBars();
    void CreateOtherBars();
    // A bar was reset to its resource: a fresh Active Configuration box, filled.
    void OnToolbarReset(UINT barId);
    void OnAutoSaveTimer();
    void OnSettingsChanged(CSettingsNotifier::Change change);
    void OnActivateEditor();
    void OnActivateNavigator();
    // 33272 and 33274 also choose their tab: the Explorer, the project's tree.
    void OnActivateExplorerTab();
    void OnActivateProjectTab();
    void OnActivateOutput();
    void OnViewOutputTab(UINT id);
    void OnBarCheck(UINT id);
    void OnUpdateBarCheck(CCmdUI* ui);
    void OnViewDocumentTabs();
    void OnUpdateViewDocumentTabs(CCmdUI* ui);
    void OnWindowNext();
    void OnWindowPrevious();
    void OnUpdateWindowNextPrevious(CCmdUI* ui);
    void OnWindowArrange(UINT id);
    void OnUpdateWindowArrange(CCmdUI* ui);
    void OnHelpNothing();
    void OnUpdateIndicatorBlank(CCmdUI* ui);
    void OnWindowManager();
    void OnHelpKeyboardMap();
    void OnToolsCustomize();
    void ShowToolBarMenu(const QPoint& globalPos);
    void ShowClientAreaMenu(const QPoint& globalPos);
    // Gives the focus to the active tab's window of a bar, showing the bar first.
    static void FocusBarTab(QWidget* bar, QWidget* tabWindow);

    CWorkspaceBar* m_pNavigatorBar = nullptr;
    COutputBar* m_pOutputBar = nullptr;
    QToolBar* m_pStandardBar = nullptr;
    QToolBar* m_pFindBar = nullptr;
    QToolBar* m_pBuildBar = nullptr;
    CUserToolbars* m_pUserToolbars = nullptr;
    CBuiltInToolbars* m_pBuiltInToolbars = nullptr;
    CToolBarEditor* m_pToolBarEditor = nullptr;
    // The Active Configuration box that the user chose in last.
    QPointer<QComboBox> m_pChosenConfigurationBox;
    QTimer m_autoSaveTimer;
    // Set while the timer's or the activation's work runs (and so while its message boxes are
    // open): neither starts again inside itself.
    bool m_inAutoSave = false;
    bool m_inFileCheck = false;
    bool m_painted = false;
    // Drawn on a thread of its own while the frame is made, taken by CreateToolBars.
    std::future<QImage> m_toolBarImages;
};
