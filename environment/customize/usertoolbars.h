// CUserToolbars: the tool bars that the user makes in the Customize sheet: up to 100, each with a
// title and the commands of its buttons, shown and hidden by the commands 33300 to 33399, with
// the control ids 900 to 999, kept in the settings below "User Interface".
#pragma once

#include "cmdtarget.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;
class CCommandManager;

class CUserToolbars : public QObject
{
    Q_OBJECT
  public:
    static constexpr int MAX_TOOLBARS = 100;
    static constexpr UINT FIRST_CONTROL_ID = 900;

    // appKey: the application's registry key; the bars dock in frame and their buttons are the
    // actions of commands.
    CUserToolbars(std::string appKey, QMainWindow* frame, CCommandManager* commands);
    ~CUserToolbars() override;

    // The bar with the index (0 to 99), or nullptr.
    QToolBar* GetBar(int index) const;
    // The indexes of the bars that exist, lowest first.
    std::vector<int> GetIndexes() const;
    std::string GetTitle(int index) const;
    std::vector<UINT> GetButtons(int index) const;

    // A new, shown, empty bar with the lowest free index; -1 when all 100 exist.
    int Create(const std::string& title);
    bool Rename(int index, const std::string& title);
    bool Remove(int index);
    // The bar's buttons become the commands (0: a separator).
    bool SetButtons(int index, const std::vector<UINT>& buttons);

    // Makes the button of a command that shows as a control (a combo box) at the end of a bar;
    // nullptr for a command that is a plain button.
    void SetControlButtonFactory(std::function<QAction*(QToolBar* bar, UINT id)> factory)
    {
        m_makeControlButton = std::move(factory);
    }

    // The bars in the settings: made from them (before the frame's layout is restored, so that
    // the layout finds them) and written whole.
    void LoadState();
    bool SaveState() const;

  signals:
    void toolbarsChanged();

  private:
    struct Bar {
        int index = 0;
        std::string title;
        std::vector<UINT> buttons;
        QPointer<QToolBar> bar;
    };
    Bar* Find(int index);
    const Bar* Find(int index) const;
    void Build(Bar& bar);
    std::string Key() const;

    std::string m_strAppKey;
    QMainWindow* m_pFrame;
    QPointer<CCommandManager> m_pCommands;
    std::vector<Bar> m_bars;
    std::function<QAction*(QToolBar* bar, UINT id)> m_makeControlButton;
};
