// Moving and copying tool bar buttons with the mouse.
#include "toolbareditor.h"

#include "commandmanager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace
{

// The index of the bar's action whose button is widget (or holds it), or -1.
int ActionIndexOf(const QToolBar* bar, const QWidget* widget)
{
    // A press may arrive at a child inside a control, so a button that is an ancestor of the
    // widget matches too. Actions without a widget are passed over but still use up an index.
    const QList<QAction*> actions = bar->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QWidget* button = bar->widgetForAction(actions[i]);
        if (button && (button == widget || button->isAncestorOf(widget)))
            return static_cast<int>(i);
    }
    return -1;
}

// The bar that shows where a dragged button will go.
class CInsertionMark : public QWidget
{
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::WindowText));
    }
};

// The cast is unchecked: call this only for mouse events, as the filter does after testing the
// type.
QPoint GlobalPos(const QEvent* event)
{
    return static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
}

} // namespace

CToolBarEditor::CToolBarEditor(ApplyButtons apply, QObject* parent)
    : QObject(parent), m_apply(std::move(apply))
{
}

CToolBarEditor::~CToolBarEditor()
{
    // The override cursor belongs to the whole application and would outlast the editor, so a
    // gesture still running is ended first.
    if (m_state != State::Idle)
        Cancel();
}

void CToolBarEditor::AddBar(QToolBar* bar)
{
    if (!bar)
        return;
    // The pointer to a destroyed bar turns null; such entries are dropped here so that the list
    // does not grow as bars come and go.
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), nullptr), m_bars.end());
    if (std::find(m_bars.begin(), m_bars.end(), bar) != m_bars.end())
        return;
    m_bars.emplace_back(bar);
    bar->installEventFilter(this);
    // Covers the buttons the bar has now; later ones are picked up from the ChildAdded events that
    // reach the filter just installed.
    for (QObject* child : bar->children())
        if (child->isWidgetType())
            Watch(static_cast<QWidget*>(child));
}

void CToolBarEditor::Watch(QWidget* widget)
{
    // Installing twice would filter twice; removing first keeps it once.
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
}

QWidget* CToolBarEditor::InsertionMark() const
{
    // A mark left hidden after a drag counts as none.
    return m_mark && m_mark->isVisible() ? m_mark.data() : nullptr;
}

std::vector<UINT> CToolBarEditor::Buttons(const QToolBar* bar)
{
    std::vector<UINT> buttons;
    if (!bar)
        return buttons;
    for (const QAction* action : bar->actions()) {
        if (action->isSeparator()) {
            buttons.push_back(0);
        } else if (const UINT id = CCommandManager::CommandId(action)) {
            // An action without a command id is left out, because its 0 would read as a separator.
            buttons.push_back(id);
        }
    }
    return buttons;
}

void CToolBarEditor::Fill(QToolBar* bar, const std::vector<UINT>& buttons,
                          CCommandManager* commands, const ControlFactory& makeControl)
{
    if (!bar || !commands)
        return;
    // The bar's own actions (separators, controls, stand-ins) go with it; the commands' stay.
    const QList<QAction*> old = bar->actions();
    // clear() only takes the actions off the bar. Those the bar owns must be deleted too, or they
    // would pile up with each rebuild; the list is copied beforehand because the bar's own is
    // empty afterwards.
    bar->clear();
    for (QAction* action : old)
        if (action->parent() == bar)
            delete action;
    for (UINT id : buttons) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        if (makeControl && makeControl(bar, id))
            continue;
        QAction* action = commands->Action(id);
        if (!bar->actions().contains(action)) {
            bar->addAction(action);
            continue;
        }
        // A second button of the same command on this bar: Qt shows an action once per widget.
        QAction* standIn = commands->MakeStandIn(id, action->text(), bar);
        standIn->setToolTip(action->toolTip());
        standIn->setEnabled(action->isEnabled());
        // Checkable has to be set first: Qt ignores setChecked on an action that is not checkable.
        standIn->setCheckable(action->isCheckable());
        standIn->setChecked(action->isChecked());
        bar->addAction(standIn);
    }
}

std::vector<UINT> CToolBarEditor::TidySeparators(std::vector<UINT> buttons)
{
    std::vector<UINT> tidy;
    // For 0 5 0 0 7 0 the first 0 meets an empty list and the second of the pair follows a 0, so
    // both are skipped; the last is popped below, leaving 5 0 7. As no two zeros get in side by
    // side, one pop is enough.
    for (UINT id : buttons) {
        if (id == 0 && (tidy.empty() || tidy.back() == 0))
            continue;
        tidy.push_back(id);
    }
    if (!tidy.empty() && tidy.back() == 0)
        tidy.pop_back();
    return tidy;
}

std::string CToolBarEditor::ButtonsText(const std::vector<UINT>& buttons)
{
    std::string text;
    for (UINT id : buttons)
        text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

std::vector<UINT> CToolBarEditor::ParseButtonsText(const std::string& text)
{
    std::vector<UINT> buttons;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        // strtoll reports overflow through errno but never clears it, so it is reset for each
        // word. "12x" fails because end stops at the x, and 70000 and -1 fail the range test.
        errno = 0;
        const long long id = std::strtoll(word.c_str(), &end, 10);
        if (errno != 0 || end == word.c_str() || *end != '\0' || id < 0 || id > 0xFFFF)
            continue; // command ids are 16-bit
        buttons.push_back(static_cast<UINT>(id));
    }
    return buttons;
}

bool CToolBarEditor::eventFilter(QObject* watched, QEvent* event)
{
    // When idle, the filter sits on the bars and their child widgets and looks for a press. During
    // a gesture it also sits on the application, which sees events first, so a swallowed event
    // does not reach the bar's filter a second time.
    if (m_state != State::Idle) {
        // While a button is held or dragged every mouse event of the program is the drag's, so
        // no button presses, no menu opens and the drop is seen wherever it happens.
        switch (event->type()) {
        case QEvent::MouseMove:
            OnMove(GlobalPos(event), static_cast<QMouseEvent*>(event)->modifiers());
            return true;
        case QEvent::MouseButtonRelease:
            // Releasing another button is swallowed as well, and the gesture goes on until the
            // left one is let go.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                OnRelease(GlobalPos(event), static_cast<QMouseEvent*>(event)->modifiers());
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::ShortcutOverride:
            // Escape is the editor's shortcut; during a drag it is the drag's.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Accepting the override makes Qt deliver Escape as a normal KeyPress, which is
                // where the drag is cancelled.
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                Cancel();
                return true;
            }
            break;
        case QEvent::ApplicationDeactivate:
            // Once another program is in front, the release may never arrive here, so the gesture
            // ends without a drop.
            Cancel();
            break;
        default:
            break;
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // A rebuilt bar gets new button widgets; this makes them draggable without another AddBar.
    if (event->type() == QEvent::ChildAdded) {
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() && qobject_cast<QToolBar*>(watched))
            Watch(static_cast<QWidget*>(child));
        return false;
    }
    // Qt sends a double click in place of the second press, so it has to be able to start a drag
    // too.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return OnPress(widget, event);
    return false;
}

bool CToolBarEditor::OnPress(QWidget* widget, QEvent* event)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool customizing = m_customizing && m_customizing();
    if (!(mouse->modifiers() & Qt::AltModifier) && !customizing)
        return false;
    QToolBar* bar = nullptr;
    // Climbs from the pressed widget to the nearest bar that was given to AddBar; other tool bars
    // are ignored.
    for (QWidget* w = widget; w && !bar; w = w->parentWidget())
        if (auto* candidate = qobject_cast<QToolBar*>(w))
            if (std::find(m_bars.begin(), m_bars.end(), candidate) != m_bars.end())
                bar = candidate;
    if (!bar)
        return false;
    // A press on the bar's empty area matches no action and gives -1. That press, like one on a
    // separator, goes on to the widget as usual.
    const int index = ActionIndexOf(bar, widget);
    if (index < 0 || bar->actions()[index]->isSeparator())
        return false;
    m_source = bar;
    m_sourceIndex = index;
    m_pressPos = mouse->globalPosition().toPoint();
    m_state = State::Pressed;
    // Installed only for the length of the gesture; Finish removes it again.
    qApp->installEventFilter(this);
    // The press is the drag's: the button is not pressed and a box does not open.
    return true;
}

void CToolBarEditor::OnMove(const QPoint& globalPos, Qt::KeyboardModifiers modifiers)
{
    if (m_state == State::Pressed) {
        // The distance is |dx| + |dy|: with a start distance of 10, a move of 6 and 3 makes 9 and
        // is still a press. Once dragging, coming back near the start does not undo it.
        if ((globalPos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_state = State::Dragging;
    }
    int index = 0;
    QToolBar* target = BarAt(globalPos, &index);
    if (target)
        ShowMark(target, index);
    else
        HideMark();
    const Qt::CursorShape shape = (modifiers & Qt::ControlModifier) ? Qt::DragCopyCursor
                                  : target                          ? Qt::DragMoveCursor
                                                                    : Qt::ForbiddenCursor;
    // Qt stacks override cursors. Only the first is pushed and later ones replace it, so that the
    // single restore in Finish is enough.
    if (m_overrideCursor) {
        QApplication::changeOverrideCursor(shape);
    } else {
        QApplication::setOverrideCursor(shape);
        m_overrideCursor = true;
    }
}

void CToolBarEditor::OnRelease(const QPoint& globalPos, Qt::KeyboardModifiers modifiers)
{
    // Finish clears the state, the source and its index, so what the drop needs is copied first. A
    // release before the drag began only ends the gesture.
    const bool dragged = m_state == State::Dragging;
    int index = 0;
    QToolBar* bar = dragged ? BarAt(globalPos, &index) : nullptr;
    QPointer<QToolBar> target = bar;
    // Tells a drop outside every bar from a target destroyed before the queued call runs: both
    // leave target null, but only the first may take the button off.
    const bool onBar = bar != nullptr;
    const bool copy = (modifiers & Qt::ControlModifier) != 0;
    QPointer<QToolBar> source = m_source;
    const int sourceIndex = m_sourceIndex;
    Finish();
    if (!dragged)
        return;
    // The bars are rebuilt after this event is done: the widget it goes to may be one of them.
    QMetaObject::invokeMethod(
        this,
        [this, source, sourceIndex, target, onBar, index, copy] {
            // A bar that went meanwhile takes nothing (and the button stays where it was).
            if (!source || (onBar && !target))
                return;
            // Drop reads the source from these members, which Finish has cleared, so they are set
            // again for the call.
            m_source = source;
            m_sourceIndex = sourceIndex;
            Drop(target, index, copy);
            m_source = nullptr;
        },
        Qt::QueuedConnection);
}

void CToolBarEditor::Drop(QToolBar* target, int index, bool copy)
{
    QToolBar* source = m_source;
    std::vector<UINT> from = Buttons(source);
    // The bar may have changed between the release and this queued call, so the index is checked
    // against the list as it is now.
    if (m_sourceIndex < 0 || m_sourceIndex >= static_cast<int>(from.size()))
        return;
    const UINT id = from[static_cast<size_t>(m_sourceIndex)];
    // Clamping keeps the iterator between begin and end, and inserting at end appends.
    const auto at = [](std::vector<UINT>& list, int i) {
        return list.begin() + std::clamp<std::ptrdiff_t>(i, 0, std::ssize(list));
    };
    if (!target) {
        // Dropped outside every bar: a moved button is taken off; a copy goes nowhere.
        if (copy)
            return;
        from.erase(at(from, m_sourceIndex));
        m_apply(source, TidySeparators(from));
        return;
    }
    if (target == source) {
        std::vector<UINT> list = from;
        if (!copy) {
            list.erase(at(list, m_sourceIndex));
            // Erasing shifts the later places down by one. Moving 10 in 10 20 30 40 to index 3
            // leaves 20 30 40 and index 2, giving 20 30 10 40; without the step it would land
            // behind 40.
            if (index > m_sourceIndex)
                --index;
        }
        list.insert(at(list, index), id);
        list = TidySeparators(list);
        // A button dropped back in its own place does not cause a rebuild.
        if (list != from)
            m_apply(source, list);
        return;
    }
    // Both lists are read before either bar is applied.
    std::vector<UINT> to = Buttons(target);
    to.insert(at(to, index), id);
    if (!copy) {
        from.erase(at(from, m_sourceIndex));
        m_apply(source, TidySeparators(from));
    }
    m_apply(target, TidySeparators(to));
}

void CToolBarEditor::Cancel()
{
    Finish();
}

void CToolBarEditor::Finish()
{
    // Every gesture ends here, whether dropped or cancelled. The application object is checked
    // because the destructor can come here after it is gone.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_state = State::Idle;
    m_source = nullptr;
    m_sourceIndex = -1;
    HideMark();
    if (m_overrideCursor) {
        QApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
}

QToolBar* CToolBarEditor::BarAt(const QPoint& globalPos, int* index) const
{
    for (const QPointer<QToolBar>& bar : m_bars) {
        if (!bar || !bar->isVisible())
            continue;
        const QPoint local = bar->mapFromGlobal(globalPos);
        if (!bar->rect().contains(local))
            continue;
        const bool vertical = bar->orientation() == Qt::Vertical;
        const QList<QAction*> actions = bar->actions();
        // Stays at the end unless the point lies before the centre of some visible button. With
        // centres at 12, 36 and 60, x = 30 gives 1 and x = 70 gives 3. Hidden buttons are skipped
        // but keep their index.
        int before = static_cast<int>(actions.size());
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const QWidget* button = bar->widgetForAction(actions[i]);
            if (!button || !button->isVisible())
                continue;
            const QPoint center = button->geometry().center();
            if (vertical ? local.y() < center.y() : local.x() < center.x()) {
                before = static_cast<int>(i);
                break;
            }
        }
        *index = before;
        return bar;
    }
    return nullptr;
}

void CToolBarEditor::ShowMark(QToolBar* bar, int index)
{
    // The mark is a child of the bar it is drawn on, so crossing to another bar means making a new
    // one. If the old bar was destroyed, its mark went with it and m_mark is already null.
    if (!m_mark || m_mark->parentWidget() != bar) {
        delete m_mark;
        auto* mark = new CInsertionMark(bar);
        mark->setObjectName("ToolBarInsertionMark");
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mark = mark;
    }
    // Between the button before and the one after the drop place.
    const bool vertical = bar->orientation() == Qt::Vertical;
    const QList<QAction*> actions = bar->actions();
    // Each visible button before index moves the edge to its far side, and the first one from
    // index on sets it to its near side. With no visible button the edge stays at the start of the
    // bar. QRect's right() and bottom() name the last pixel inside, hence the + 1.
    int edge = vertical ? bar->contentsRect().top() : bar->contentsRect().left();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QWidget* button = bar->widgetForAction(actions[i]);
        if (!button || !button->isVisible())
            continue;
        const QRect r = button->geometry();
        if (i < index)
            edge = vertical ? r.bottom() + 1 : r.right() + 1;
        else {
            edge = vertical ? r.top() : r.left();
            break;
        }
    }
    const QRect area = bar->contentsRect();
    // The mark is three pixels thick and centred on the edge: an edge of 40 covers 39 to 41. It
    // stops two pixels short of the contents area at both ends.
    if (vertical)
        m_mark->setGeometry(area.left() + 2, edge - 1, area.width() - 4, 3);
    else
        m_mark->setGeometry(edge - 1, area.top() + 2, 3, area.height() - 4);
    // Buttons are siblings of the mark and could otherwise cover it.
    m_mark->raise();
    m_mark->show();
}

void CToolBarEditor::HideMark()
{
    // Only hidden, so that returning to the same bar can show it again.
    if (m_mark)
        m_mark->hide();
}
