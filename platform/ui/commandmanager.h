// CCommandManager: one QAction per command id, the menus, tool bars, accelerators and status
// panes built from tables, and update-UI along the program's command route.
//
// Contract:
// - Action(id) is the one action of the command, made on first use and owned by the main
//   window; its data() is the id. Texts come from the tables (menu text first, else the tool
//   tip), tool tips and status texts from the string source ("status text\ntool tip"), images
//   from image strips (16 x 15 by default, magenta transparent), keys from accelerator tables.
// - A triggered action (menu, tool bar button, key) runs Execute(id): the route is asked for
//   the command's state first; a disabled command is not carried out.
// - Update-UI: a menu built here is updated when it is about to show (every item, as a menu
//   item); an idle timer updates the actions of visible tool bar buttons and the status panes;
//   a key that is an accelerator updates its command just before Qt matches it, so a command
//   that only a key reaches is never stale. Update handlers see a CActionCmdUI that names the
//   menu and the action they update.
// - A status pane with an update handler shows its text while enabled and nothing while
//   disabled; a pane that no handler answers stays as it is. Pane 0 is the message area.
// - A menu item whose text differs from its action's (the same command with another text in
//   another menu) gets a stand-in action in that menu that carries out the same id.
// - The route is a CCmdTarget that the program supplies (by default the main frame); it must
//   outlive the manager or be reset.
#pragma once

#include "cmdui.h"

#include <QKeyCombination>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CCmdTarget;
class CCommandManager;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;

// One entry of a menu table: a command (id and text), a separator (id 0, no text, no items)
// or a submenu (id 0, a text and items).
struct CMenuDef {
    UINT id = 0;
    std::string text;
    std::vector<CMenuDef> items;

    static CMenuDef Item(UINT id, std::string text) { return {id, std::move(text), {}}; }
    static CMenuDef Separator() { return {}; }
    static CMenuDef Popup(std::string text, std::vector<CMenuDef> items)
    {
        return {0, std::move(text), std::move(items)};
    }
    bool IsSeparator() const { return id == 0 && text.empty() && items.empty(); }
    bool IsPopup() const { return id == 0 && !text.empty(); }
};

// One key of an accelerator table: a key as Qt writes it ("Ctrl+Shift+S", "Alt+Return").
struct CAccelDef {
    std::string key;
    UINT id = 0;
};

// A tool bar: its id (the object name), title and buttons (0 is a separator).
struct CToolBarDef {
    UINT id = 0;
    std::string title;
    std::vector<UINT> buttons;
};

// A status bar pane: its id (0 for the message area) and its initial text, whose width the pane
// keeps.
struct CStatusPaneDef {
    UINT id = 0;
    std::string text;
};

// The update state the manager hands to update handlers.
class CActionCmdUI : public CCmdUI
{
  public:
    using CCmdUI::CCmdUI;
    CCommandManager* m_pManager = nullptr;
    QMenu* m_pMenu = nullptr;     // the menu being shown (menu items)
    QAction* m_pAction = nullptr; // the action being updated (menu items, tool bar buttons)
};

class CCommandManager : public QObject
{
    Q_OBJECT

  public:
    explicit CCommandManager(QMainWindow* owner, CCmdTarget* route = nullptr);
    ~CCommandManager() override;

    void SetRoute(CCmdTarget* route) { m_pRoute = route; }
    CCmdTarget* GetRoute() const { return m_pRoute; }

    QAction* Action(UINT id);
    QAction* FindAction(UINT id) const;

    // "status text\ntool tip" of a command id (empty: none).
    void SetStringSource(std::function<std::string(UINT)> source);
    // Image k of strip (images of size side by side) goes to the k-th non-zero id of ids.
    void AddImages(const QPixmap& strip, const std::vector<UINT>& ids, QSize size = {16, 15});
    // The same with a strip that makeStrip gives the first time one of its images is drawn or
    // measured: the commands have their images at once, and a bar is measured with them (a
    // button without an image shows its text) while the strip is still being drawn. An id
    // beyond the end of the strip gets an empty image.
    void AddImages(std::function<QPixmap()> makeStrip, const std::vector<UINT>& ids,
                   QSize size = {16, 15});
    void AddAccelerators(const std::vector<CAccelDef>& table);

    QMenu* BuildMenu(const std::string& title, const std::vector<CMenuDef>& items, QWidget* parent);
    void BuildMenuBar(QMenuBar* bar, const std::vector<CMenuDef>& menus);
    QToolBar* BuildToolBar(const CToolBarDef& def);
    void BuildStatusBar(QStatusBar* bar, const std::vector<CStatusPaneDef>& panes);
    QLabel* StatusPane(UINT id) const;

    // Carries id out along the route when the route enables it; true when a handler ran.
    bool Execute(UINT id);

    // Update-UI passes. UpdateIdle covers visible tool bar buttons and the status panes.
    void UpdateMenu(QMenu* menu);
    void UpdateIdle();
    // Updates one action as the given kind of item.
    void UpdateAction(QAction* action, CCmdUI::Kind kind, QMenu* menu = nullptr);
    void UpdateStatusPanes();

    // The idle timer's period (default 100 ms); 0 stops it.
    void SetIdleInterval(int milliseconds);

    // The id of an action made here (or a stand-in), 0 for others.
    static UINT CommandId(const QAction* action);
    // Makes an action stand for the command: another action than the command's own (a control
    // on a tool bar, say) that the update passes and CommandId treat as the command's.
    static void SetCommandId(QAction* action, UINT id);
    // A second action of the command, owned by parent: the same command under another text, or
    // a second button of it on one tool bar (Qt shows an action once per widget). It shows the
    // command's icon and status text and carries the command out.
    QAction* MakeStandIn(UINT id, const QString& text, QObject* parent);

  signals:
    // After a command was carried out by a triggered action or Execute.
    void commandExecuted(UINT id);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Apply(QAction* action, const CCmdUI& ui);
    void ApplyText(UINT id, QAction* action);

    QMainWindow* m_pOwner;
    CCmdTarget* m_pRoute;
    QTimer* m_pIdleTimer;
    std::unordered_map<UINT, QAction*> m_actions;
    std::unordered_map<UINT, std::string> m_menuTexts;
    std::map<int, std::vector<UINT>> m_accelerators; // key combination -> ids
    std::vector<QPointer<QToolBar>> m_toolBars;
    std::vector<std::pair<UINT, QPointer<QLabel>>> m_panes;
    std::unordered_map<UINT, std::string> m_paneTexts;
    std::function<std::string(UINT)> m_strings;
};
