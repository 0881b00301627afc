// CCustomizePageToolbars: the "Toolbars" page of the Customize sheet: which of the main frame's
// tool bars show, the kit's own bars reset to their buttons, and the user's own tool bars made,
// renamed and deleted.
#pragma once

#include "cmdtarget.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class CCustomizeHost;

class CCustomizePageToolbars : public QWidget
{
    Q_OBJECT
  public:
    explicit CCustomizePageToolbars(CCustomizeHost* host, QWidget* parent = nullptr);

    // Each tool bar with a check box: ticked while it shows.
    QListWidget* ToolbarList() const { return m_list; }
    QPushButton* NewButton() const { return m_newButton; }
    QPushButton* RenameButton() const { return m_renameButton; }
    QPushButton* DeleteButton() const { return m_deleteButton; }
    QPushButton* ResetButton() const { return m_resetButton; }
    // The list follows the bars (they may have been shown, hidden, made or deleted meanwhile).
    void Refresh();

    // Asks for a tool bar's name (the proposal given); nothing when cancelled. Tests replace it.
    std::function<std::optional<std::string>(const std::string& proposal)> m_askName;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnItemChanged(QListWidgetItem* item);
    void OnNew();
    void OnRename();
    void OnDelete();
    void OnReset();
    void UpdateButtons();
    // The index of the user's bar that is selected, or -1.
    int SelectedUserBar() const;
    // The control id of the kit's bar that is selected, or 0.
    UINT SelectedKitBar() const;

    CCustomizeHost* m_pHost;
    QListWidget* m_list = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    bool m_filling = false;
};
