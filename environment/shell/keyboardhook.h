// A keyboard hook for the whole program: an application event filter that sees every key of the
// user-interface thread before the focused window, in dialogs as well. One hook is active at a
// time.
#pragma once

#include <QObject>

class QKeyEvent;

class CKeyboardHook : public QObject
{
  public:
    CKeyboardHook() = default;
    // Removes the hook when this object is the active one.
    ~CKeyboardHook() override;

    // False when another hook is active or this one is installed already.
    bool Install();
    void Uninstall();
    bool IsInstalled() const;

    // A key went down (also each auto-repeat); true swallows it. The modifiers are those of the
    // event: a hook never trusts a state remembered across events.
    virtual bool KeyDown(const QKeyEvent& event) = 0;
    // A key went up; true swallows it.
    virtual bool KeyUp(const QKeyEvent& event) = 0;
    // Asked before a key goes to the shortcuts: true keeps every shortcut from taking it, so that
    // the key reaches KeyDown.
    virtual bool ClaimsKey(const QKeyEvent& event)
    {
        (void)event;
        return false;
    }
    // The program lost the keyboard (another program became active): no key release will come.
    virtual void KeyboardLost() {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
