// The document windows in the order of their last use: Ctrl+Tab and Ctrl+F6 walk that order
// (backwards with Shift), releasing Ctrl commits the choice, Ctrl+F4 closes the active window.
// It is also the first command target of the application (commands 800 to 849 activate a window
// by its place in the order).
#pragma once

#include "cmdtarget.h"
#include "keyboardhook.h"

#include <QPointer>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

// Activates the document window at place id - 800 of the order.
constexpr UINT ID_WINDOW_ACTIVATE_FIRST = 800;
constexpr UINT ID_WINDOW_ACTIVATE_LAST = 849;

class CMDIFrameManager : public CKeyboardHook, public CCmdTarget
{
    Q_OBJECT
  public:
    CMDIFrameManager();
    ~CMDIFrameManager() override;

    // Takes the MDI area of the main frame, takes Qt's own window keys off it and installs the
    // hook; false when another hook is active (the program then runs without these keys).
    bool Attach(QMdiArea* mdiArea);

    // A document window came into being: it goes to the front. Its end removes it by itself.
    void AddFrame(QMdiSubWindow* frame);
    void RemoveFrame(QMdiSubWindow* frame);
    // The window got the focus: it goes to the front unless a walk has just shown it.
    void BringToFront(QMdiSubWindow* frame);

    // Most recently used first.
    const std::vector<QMdiSubWindow*>& GetOrder() const { return m_order; }
    // During a walk the place of the window shown; 0 after a commit; -1 with no window.
    int GetCursor() const { return m_cursor; }

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    bool KeyDown(const QKeyEvent& event) override;
    bool KeyUp(const QKeyEvent& event) override;
    bool ClaimsKey(const QKeyEvent& event) override;
    void KeyboardLost() override;

  protected:
    // Also sees the MDI area take a new document window, which then enters the order.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnActivateWindow(UINT id);
    void Commit();
    void Step(bool backwards);
    int IndexOf(const QMdiSubWindow* frame) const;
    // Ctrl with Tab, Backtab or F6, or Ctrl+F4: the keys this manager owns.
    static bool IsWalkKey(const QKeyEvent& event);
    static bool IsCloseKey(const QKeyEvent& event);

    QPointer<QMdiArea> m_mdiArea;
    std::vector<QMdiSubWindow*> m_order;
    int m_cursor = -1;
};
