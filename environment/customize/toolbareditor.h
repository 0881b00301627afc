// CToolBarEditor: moving and copying tool bar buttons with the mouse: Alt + drag moves a button
// within its bar, to another bar or (dropped outside every bar) off its bar; Ctrl + Alt + drag
// copies it. While the frame is being customised, the drag needs no Alt.
#pragma once

#include "cmdtarget.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QToolBar;
class QWidget;
class CCommandManager;

class CToolBarEditor : public QObject
{
    Q_OBJECT
  public:
    // Takes the new button list of a bar (0: a separator) and rebuilds the bar from it.
    using ApplyButtons = std::function<void(QToolBar* bar, const std::vector<UINT>& buttons)>;
    // Makes the button of a command that shows as a control (a combo box) at the end of a bar;
    // nullptr for a command that is a plain button.
    using ControlFactory = std::function<QAction*(QToolBar* bar, UINT id)>;

    explicit CToolBarEditor(ApplyButtons apply, QObject* parent = nullptr);
    ~CToolBarEditor() override;

    // The bar's buttons may be dragged and it takes dropped ones; adding a bar twice is harmless.
    void AddBar(QToolBar* bar);
    // Answers whether the frame is being customised (drags then need no Alt).
    void SetCustomizingCheck(std::function<bool()> check) { m_customizing = std::move(check); }

    bool IsDragging() const { return m_state == State::Dragging; }
    // The insertion mark shown while a button is dragged over a bar (nullptr otherwise).
    QWidget* InsertionMark() const;

    // A bar's buttons as command ids, 0 for a separator.
    static std::vector<UINT> Buttons(const QToolBar* bar);
    // Rebuilds the bar from the list: the commands' own actions, a stand-in for a command the bar
    // already holds (one action shows once per bar), controls from the factory.
    static void Fill(QToolBar* bar, const std::vector<UINT>& buttons, CCommandManager* commands,
                     const ControlFactory& makeControl);
    // No separator first, last or next to another one.
    static std::vector<UINT> TidySeparators(std::vector<UINT> buttons);
    // A button list as the settings keep it: the ids separated by blanks, 0 for a separator.
    static std::string ButtonsText(const std::vector<UINT>& buttons);
    // The list of such a text; words that are not a 16-bit id are skipped.
    static std::vector<UINT> ParseButtonsText(const std::string& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class State { Idle, Pressed, Dragging };

    void Watch(QWidget* widget);
    bool OnPress(QWidget* widget, QEvent* event);
    void OnMove(const QPoint& globalPos, Qt::KeyboardModifiers modifiers);
    void OnRelease(const QPoint& globalPos, Qt::KeyboardModifiers modifiers);
    void Cancel();
    void Finish();
    // The bar under a point of the screen, and the button index a drop there inserts before.
    QToolBar* BarAt(const QPoint& globalPos, int* index) const;
    void ShowMark(QToolBar* bar, int index);
    void HideMark();
    void Drop(QToolBar* target, int index, bool copy);

    ApplyButtons m_apply;
    std::function<bool()> m_customizing;
    std::vector<QPointer<QToolBar>> m_bars;
    State m_state = State::Idle;
    QPointer<QToolBar> m_source;
    int m_sourceIndex = -1;
    QPoint m_pressPos;
    QPointer<QWidget> m_mark;
    bool m_overrideCursor = false;
};
