// The command manager: actions per command id, menus, tool bars, status panes and update-UI.
#include "commandmanager.h"

#include "cmdtarget.h"
#include "deferredicons.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace
{
// Stand-in actions (another text for the same command in another menu) carry the id in a
// property; the manager's own actions carry it in data().
const char* const g_proxyProperty = "ostrakineCommandId";

QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

// Key and modifiers packed into one int. AddAccelerators files ids under this value and
// eventFilter looks them up with it, so both must go through here.
int KeyOf(QKeyCombination combination)
{
    return combination.toCombined();
}

// The k-th non-zero id of ids with the k-th cell of a strip of images of size side by side.
std::vector<std::pair<UINT, QRect>> StripCells(const std::vector<UINT>& ids, QSize size)
{
    std::vector<std::pair<UINT, QRect>> cells;
    // The column is the number of cells made so far, so a 0 in ids uses up no image: with 16-pixel
    // images, {5, 0, 7} puts 5 at x = 0 and 7 at x = 16.
    for (UINT id : ids)
        if (id != 0)
            cells.emplace_back(id, QRect(static_cast<int>(cells.size()) * size.width(), 0,
                                         size.width(), size.height()));
    return cells;
}

// A strip without an alpha channel is transparent where it is magenta.
QPixmap Transparent(QPixmap strip)
{
    if (!strip.isNull() && !strip.hasAlphaChannel())
        strip.setMask(strip.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    return strip;
}
} // namespace

CCommandManager::CCommandManager(QMainWindow* owner, CCmdTarget* route)
    : QObject(owner), m_pOwner(owner), m_pRoute(route), m_pIdleTimer(new QTimer(this))
{
    connect(m_pIdleTimer, &QTimer::timeout, this, &CCommandManager::UpdateIdle);
    m_pIdleTimer->start(100);
    // Filtering the application rather than the main window lets eventFilter see key events
    // whichever widget has the focus.
    qApp->installEventFilter(this);
}

CCommandManager::~CCommandManager()
{
    // qApp is already null when the manager outlives the application object.
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

UINT CCommandManager::CommandId(const QAction* action)
{
    if (action == nullptr)
        return 0;
    // The property is asked first, so an id given by SetCommandId wins over whatever the action
    // holds in data().
    const QVariant proxy = action->property(g_proxyProperty);
    if (proxy.isValid())
        return proxy.toUInt();
    const QVariant data = action->data();
    // Only an unsigned value counts as an id; an action that keeps a string or a signed int in
    // data() is reported as 0 and left alone by the update passes.
    return data.typeId() == QMetaType::UInt ? data.toUInt() : 0;
}

void CCommandManager::SetCommandId(QAction* action, UINT id)
{
    if (action)
        action->setProperty(g_proxyProperty, QVariant::fromValue(id));
}

QAction* CCommandManager::MakeStandIn(UINT id, const QString& text, QObject* parent)
{
    QAction* action = Action(id);
    auto* standIn = new QAction(text, parent);
    SetCommandId(standIn, id);
    standIn->setIcon(action->icon());
    standIn->setStatusTip(action->statusTip());
    connect(standIn, &QAction::triggered, this, [this, id] { Execute(id); });
    return standIn;
}

QAction* CCommandManager::FindAction(UINT id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction* CCommandManager::Action(UINT id)
{
    if (QAction* action = FindAction(id))
        return action;
    auto* action = new QAction(m_pOwner);
    // fromValue keeps the type unsigned, which CommandId insists on.
    action->setData(QVariant::fromValue(id));
    action->setObjectName(QString::number(id));
    // Shortcuts work in the whole main window, whether or not a menu shows the command.
    m_pOwner->addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.emplace(id, action);
    ApplyText(id, action);
    return action;
}

// Splits the string at its first newline: "Save the file\nSave" gives the status text "Save the
// file" and the tool tip "Save". Without a newline the whole string is the status text. An empty
// part leaves what the action already has.
void CCommandManager::ApplyText(UINT id, QAction* action)
{
    std::string prompt = m_strings ? m_strings(id) : std::string();
    std::string status = prompt;
    std::string tip;
    if (const size_t newline = prompt.find('\n'); newline != std::string::npos) {
        status = prompt.substr(0, newline);
        tip = prompt.substr(newline + 1);
    }
    if (!status.empty())
        action->setStatusTip(ToQString(status));
    if (!tip.empty())
        action->setToolTip(ToQString(tip));
    // The menu text wins whenever one is known; the tool tip serves as text only for an action
    // that has none yet.
    const auto menuText = m_menuTexts.find(id);
    if (menuText != m_menuTexts.end())
        action->setText(ToQString(menuText->second));
    else if (action->text().isEmpty() && !tip.empty())
        action->setText(ToQString(tip));
}

void CCommandManager::SetStringSource(std::function<std::string(UINT)> source)
{
    m_strings = std::move(source);
    // Actions made earlier get their texts now and later ones in Action, so the source may be set
    // before or after the tables are built.
    for (const auto& [id, action] : m_actions)
        ApplyText(id, action);
}

void CCommandManager::AddImages(const QPixmap& strip, const std::vector<UINT>& ids, QSize size)
{
    const QPixmap images = Transparent(strip);
    for (const auto& [id, cell] : StripCells(ids, size)) {
        // Cells run from left to right, so once one does not fit wholly inside the strip, none
        // after it does. The remaining ids keep the icons they had; a null strip sets none.
        if (!images.rect().contains(cell))
            break;
        Action(id)->setIcon(QIcon(images.copy(cell)));
    }
}

void CCommandManager::AddImages(std::function<QPixmap()> makeStrip, const std::vector<UINT>& ids,
                                QSize size)
{
    // Made once, for the first image that is used.
    struct Strip {
        std::function<QPixmap()> make;
        QPixmap images;
    };
    // Shared by the icon makers of all the ids, so the strip lives as long as one of them does and
    // is made once for all.
    auto strip = std::make_shared<Strip>(Strip{std::move(makeStrip), {}});
    for (const auto& [id, cell] : StripCells(ids, size)) {
        // The cell is copied into the capture because the list being looped over is gone by the
        // time an icon is drawn.
        Action(id)->setIcon(DeferredIcon([strip, cell = cell] {
            if (strip->make) {
                strip->images = Transparent(strip->make());
                // An empty make marks the strip as made, and also frees what the function held.
                // Testing make rather than images means that a null strip is not asked for again.
                strip->make = nullptr;
            }
            // A cell beyond a short strip: an empty image of the cell's size.
            if (!strip->images.rect().contains(cell)) {
                QPixmap empty(cell.size());
                empty.fill(Qt::transparent);
                return QIcon(empty);
            }
            return QIcon(strip->images.copy(cell));
        }));
    }
}

void CCommandManager::AddAccelerators(const std::vector<CAccelDef>& table)
{
    for (const CAccelDef& accel : table) {
        const QKeySequence key(ToQString(accel.key));
        if (key.isEmpty())
            continue;
        QAction* action = Action(accel.id);
        // setShortcuts replaces the whole list, so a further key for the same command has to be
        // added to the keys it already has.
        QList<QKeySequence> keys = action->shortcuts();
        if (!keys.contains(key))
            keys.append(key);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Several commands may share a key; eventFilter then refreshes all of them, so that Qt
        // matches the key against their current states. Only the first combination of a sequence
        // is filed.
        std::vector<UINT>& ids = m_accelerators[KeyOf(key[0])];
        if (std::find(ids.begin(), ids.end(), accel.id) == ids.end())
            ids.push_back(accel.id);
    }
}

QMenu* CCommandManager::BuildMenu(const std::string& title, const std::vector<CMenuDef>& items,
                                  QWidget* parent)
{
    auto* menu = new QMenu(ToQString(title), parent);
    for (const CMenuDef& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            // A submenu is built by the same method and so gets its own aboutToShow connection;
            // UpdateMenu relies on that when it passes over submenus.
            menu->addMenu(BuildMenu(item.text, item.items, menu));
        } else {
            // The first menu text seen for an id becomes the command's text. It is stored before
            // Action is called, so that ApplyText finds it for a new action; an action that a tool
            // bar or key table made earlier is renamed here.
            if (m_menuTexts.find(item.id) == m_menuTexts.end()) {
                m_menuTexts.emplace(item.id, item.text);
                if (QAction* existing = FindAction(item.id))
                    existing->setText(ToQString(item.text));
            }
            QAction* action = Action(item.id);
            if (action->text() == ToQString(item.text)) {
                menu->addAction(action);
                continue;
            }
            // The same command under another text in this menu.
            menu->addAction(MakeStandIn(item.id, ToQString(item.text), menu));
        }
    }
    // Runs before each showing, so the items' states are fresh when the user sees them.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    return menu;
}

void CCommandManager::BuildMenuBar(QMenuBar* bar, const std::vector<CMenuDef>& menus)
{
    for (const CMenuDef& def : menus) {
        if (def.IsPopup())
            bar->addMenu(BuildMenu(def.text, def.items, bar));
        else if (!def.IsSeparator())
            bar->addAction(Action(def.id));
    }
}

QToolBar* CCommandManager::BuildToolBar(const CToolBarDef& def)
{
    auto* bar = new QToolBar(ToQString(def.title), m_pOwner);
    bar->setObjectName(QString::number(def.id));
    bar->setIconSize(QSize(16, 15));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (UINT id : def.buttons) {
        if (id == 0)
            bar->addSeparator();
        else
            bar->addAction(Action(id));
    }
    // Held by QPointer: a bar that is deleted elsewhere turns null, and UpdateIdle skips it.
    m_toolBars.emplace_back(bar);
    return bar;
}

void CCommandManager::BuildStatusBar(QStatusBar* bar, const std::vector<CStatusPaneDef>& panes)
{
    for (const CStatusPaneDef& pane : panes) {
        if (pane.id == 0)
            continue; // the message area is the status bar's own
        auto* label = new QLabel(ToQString(pane.text), bar);
        label->setObjectName(QString::number(pane.id));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Room for the initial text, the frame on both sides and 4 pixels more: a text 30 wide in
        // a frame of 1 gives 30 + 2 + 4 = 36. As a minimum it keeps the pane from shrinking when
        // its text is blanked.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(ToQString(pane.text)) +
                               2 * label->frameWidth() + 4);
        bar->addPermanentWidget(label);
        m_panes.emplace_back(pane.id, label);
        m_paneTexts[pane.id] = pane.text;
    }
}

QLabel* CCommandManager::StatusPane(UINT id) const
{
    for (const auto& [paneId, label] : m_panes)
        if (paneId == id)
            return label;
    return nullptr;
}

bool CCommandManager::Execute(UINT id)
{
    if (m_pRoute == nullptr)
        return false;
    // commandExecuted is emitted only after success, so listeners hear nothing of a command that
    // was refused.
    if (!ExecuteCommand(*m_pRoute, id))
        return false;
    emit commandExecuted(id);
    return true;
}

// Runs for visible buttons at every idle tick, so values are compared first and an unchanged
// action is not written to.
void CCommandManager::Apply(QAction* action, const CCmdUI& ui)
{
    if (action->isEnabled() != ui.m_bEnabled)
        action->setEnabled(ui.m_bEnabled);
    // An action becomes checkable only once a handler calls SetCheck, and it stays so. The
    // indeterminate state 2 shows as unchecked. Qt flips a checkable action by itself when it is
    // clicked; the next pass puts back what the handler says. setChecked does not emit triggered,
    // so no command runs from here.
    if (ui.m_bCheckChanged) {
        if (!action->isCheckable())
            action->setCheckable(true);
        if (action->isChecked() != (ui.m_nCheck == 1))
            action->setChecked(ui.m_nCheck == 1);
    }
    // A tool bar button shows no text; a text given for a button must not rename the menu item
    // of the same action.
    if (ui.m_text && ui.GetKind() == CCmdUI::Kind::MenuItem) {
        const QString text = ToQString(*ui.m_text);
        if (action->text() != text)
            action->setText(text);
    }
}

void CCommandManager::UpdateAction(QAction* action, CCmdUI::Kind kind, QMenu* menu)
{
    const UINT id = CommandId(action);
    // Actions that carry no command id, such as a program's own additions to a bar, keep their
    // state.
    if (id == 0 || m_pRoute == nullptr)
        return;
    CActionCmdUI ui(id, kind);
    ui.m_pManager = this;
    ui.m_pMenu = menu;
    ui.m_pAction = action;
    UpdateCommandState(*m_pRoute, ui);
    Apply(action, ui);
}

void CCommandManager::UpdateMenu(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions(); // handlers may change the menu
    for (QAction* action : actions) {
        // A submenu's items are updated when that submenu is about to show.
        if (action->isSeparator() || action->menu() != nullptr)
            continue;
        // Looked up in the live menu because an earlier handler in this pass may have removed the
        // action. Items that a handler adds are not visited until the menu shows again.
        if (menu->actions().contains(action))
            UpdateAction(action, CCmdUI::Kind::MenuItem, menu);
    }
}

void CCommandManager::UpdateStatusPanes()
{
    if (m_pRoute == nullptr)
        return;
    for (const auto& [id, label] : m_panes) {
        if (label == nullptr || !label->isVisible())
            continue;
        CActionCmdUI ui(id, CCmdUI::Kind::StatusPane);
        ui.m_pManager = this;
        // The route is asked directly because the result is needed here: it tells an unanswered
        // pane from a disabled one.
        if (!m_pRoute->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui))
            continue; // no handler: the pane stays as it is
        // Remembered even while the pane is disabled, so that enabling it later brings the text
        // back without a new SetText.
        if (ui.m_text)
            m_paneTexts[id] = *ui.m_text;
        // m_bEnabled starts out false, so a handler that only calls SetText would otherwise blank
        // its pane; without a call of Enable the pane counts as enabled.
        const bool enabled = ui.m_bEnableChanged ? ui.m_bEnabled : true;
        const QString text = enabled ? ToQString(m_paneTexts[id]) : QString();
        if (label->text() != text)
            label->setText(text);
    }
}

void CCommandManager::UpdateIdle()
{
    // Nothing is asked of the route while the main window is hidden.
    if (m_pRoute == nullptr || !m_pOwner->isVisible())
        return;
    for (const QPointer<QToolBar>& bar : m_toolBars) {
        if (bar == nullptr || !bar->isVisible())
            continue;
        for (QAction* action : bar->actions())
            if (!action->isSeparator())
                UpdateAction(action, CCmdUI::Kind::ToolBarButton);
    }
    UpdateStatusPanes();
}

void CCommandManager::SetIdleInterval(int milliseconds)
{
    if (milliseconds <= 0)
        m_pIdleTimer->stop();
    else
        m_pIdleTimer->start(milliseconds);
}

bool CCommandManager::eventFilter(QObject* watched, QEvent* event)
{
    // Just before Qt matches a key against the shortcuts, the commands of that key get their
    // state: a command enabled since the last pass is not refused, one disabled is not run.
    if (event->type() == QEvent::ShortcutOverride && !m_accelerators.empty()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto it = m_accelerators.find(KeyOf(key->keyCombination()));
        if (it != m_accelerators.end()) {
            // As a Probe the update changes the enabled and checked states but not the action's
            // text.
            for (UINT id : it->second)
                if (QAction* action = FindAction(id))
                    UpdateAction(action, CCmdUI::Kind::Probe);
        }
    }
    // The event is not consumed: this pass only prepares the states, and Qt goes on to match the
    // key.
    return QObject::eventFilter(watched, event);
}
