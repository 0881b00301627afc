// The history combo box.
#include "mrucombobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <vector>

// Couples an editable combo box to a history object that is created on the first load or addition.
// The history holds the texts, and the drop-down is a copy that RefreshList fills. An addition
// goes into the history first, then into the drop-down and the profile as the two flags ask.
// LoadMRU leaves the drop-down alone, so RefreshList must follow before loaded entries show.
CMRUComboBox::CMRUComboBox(std::string section, std::string format, int maximum, bool loadNow,
                           bool saveOnDestroy, bool saveAfterAdd, bool refreshAfterAdd,
                           QWidget* parent)
    : QComboBox(parent), m_section(std::move(section)), m_format(std::move(format)),
      m_maximum(maximum), m_saveOnDestroy(saveOnDestroy), m_saveAfterAdd(saveAfterAdd),
      m_refreshAfterAdd(refreshAfterAdd)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    if (loadNow)
        LoadMRU();
}

CMRUComboBox::~CMRUComboBox()
{
    // Without a history SaveMRU writes nothing, so a box that never loaded or added leaves the
    // stored section as it is.
    if (m_saveOnDestroy)
        SaveMRU();
}

bool CMRUComboBox::IsConfigValid() const
{
    return !m_section.empty() && m_format.find("%d") != std::string::npos && m_maximum > 0;
}

bool CMRUComboBox::RebuildList()
{
    if (!IsConfigValid())
        return false;
    std::vector<std::string> kept;
    if (m_history) {
        const int n = std::min(m_maximum, m_history->GetSlotCount());
        for (int i = 0; i < n; ++i)
            kept.push_back((*m_history)[i]);
        m_history.reset();
    }
    m_history = std::make_unique<CMRUList>(m_section, m_format, m_maximum);
    // Runs from oldest to newest because each addition goes to the front: a, b, c are added as c,
    // b, a and keep their order.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (!it->empty())
            m_history->AddToFront(*it);
    m_settingsChanged = false;
    return true;
}

bool CMRUComboBox::LoadMRU()
{
    if (!RebuildList())
        return false;
    // A failed read leaves the entries that RebuildList carried over.
    return m_history->ReadList();
}

bool CMRUComboBox::AddToMRU(const std::string& text)
{
    if (!m_history && !RebuildList())
        return false;
    m_history->AddToFront(text);
    if (m_refreshAfterAdd)
        RefreshList();
    if (m_saveAfterAdd)
        SaveMRU();
    return true;
}

bool CMRUComboBox::SaveMRU()
{
    if (!m_history || !IsConfigValid())
        return false;
    if (m_settingsChanged && !RebuildList())
        return false;
    return m_history->WriteList();
}

void CMRUComboBox::RefreshList()
{
    // clear() and setCurrentIndex(-1) also empty the edit field, so the typed text is saved here
    // and put back last, with signals blocked throughout.
    const QString edit = currentText();
    const bool blocked = blockSignals(true);
    clear();
    if (m_history)
        for (int i = 0; i < m_history->GetSlotCount(); ++i)
            if (!(*m_history)[i].empty())
                addItem(QString::fromStdString((*m_history)[i]));
    setCurrentIndex(-1);
    setEditText(edit);
    blockSignals(blocked);
}

void CMRUComboBox::keyPressEvent(QKeyEvent* event)
{
    QComboBox::keyPressEvent(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && lineEdit() && !view()->isVisible())
        event->ignore();
}

bool CMRUComboBox::SetAutoSave(bool on)
{
    const bool previous = m_saveAfterAdd;
    m_saveAfterAdd = on;
    return previous;
}

bool CMRUComboBox::SetAutoRefresh(bool on)
{
    const bool previous = m_refreshAfterAdd;
    m_refreshAfterAdd = on;
    return previous;
}
