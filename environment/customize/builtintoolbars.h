// CBuiltInToolbars: the Standard, Find & Bookmarks and Build tool bars as the user edited them:
// made from their resource lists, changed by the Customize sheet and the mouse, kept below the
// application key's "CtrlBar" key and reset to their resource lists.
#pragma once

#include "cmdtarget.h"
#include "commandmanager.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QAction;
class QToolBar;

class CBuiltInToolbars : public QObject
{
    Q_OBJECT
  public:
    using ControlFactory = std::function<QAction*(QToolBar* bar, UINT id)>;

    // appKey: the application's registry key (empty: nothing is stored); the bars' buttons are
    // the actions of commands.
    CBuiltInToolbars(std::string appKey, CCommandManager* commands, QObject* parent = nullptr);
    ~CBuiltInToolbars() override;

    // The commands that show as controls (a combo box) rather than plain buttons.
    void SetControlButtonFactory(ControlFactory factory) { m_makeControl = std::move(factory); }
    // The commands a stored list may hold; others are dropped when it is read (none given:
    // every id in range).
    void SetKnownCommands(std::set<UINT> commands) { m_known = std::move(commands); }

    // Makes the bar of the resource with its resource buttons.
    QToolBar* Create(const CToolBarDef& resource);
    QToolBar* GetBar(UINT id) const;
    std::vector<UINT> GetIds() const;
    std::vector<UINT> GetResourceButtons(UINT id) const;
    std::vector<UINT> GetButtons(UINT id) const;
    bool SetButtons(UINT id, const std::vector<UINT>& buttons);
    // The resource buttons again; the stored list is dropped at once.
    bool Reset(UINT id);

    // The registry key of a bar's stored list.
    std::string Key(UINT id) const;
    // Each bar that has a stored list gets it (before the frame's layout is restored).
    void LoadState();
    // The bars that differ from their resource are written, the others' lists are dropped.
    bool SaveState() const;
    // A stored list as text: command ids and 0 (a separator) separated by blanks; numbers out
    // of range, unknown commands and other words are dropped.
    std::vector<UINT> ParseButtons(const std::string& text) const;

  signals:
    void buttonsChanged(UINT id);

  private:
    struct Bar {
        CToolBarDef resource;
        QPointer<QToolBar> bar;
    };
    const Bar* Find(UINT id) const;

    std::string m_strAppKey;
    QPointer<CCommandManager> m_pCommands;
    std::vector<Bar> m_bars;
    ControlFactory m_makeControl;
    std::set<UINT> m_known;
};
