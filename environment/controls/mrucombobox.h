// A combo box whose drop-down list is a history of the texts last entered, newest first, kept in
// a section of the application's profile.
#pragma once

#include "mrulist.h"

#include <QComboBox>
#include <memory>
#include <string>

class CMRUComboBox : public QComboBox
{
    Q_OBJECT

  public:
    CMRUComboBox(std::string section, std::string format, int maximum, bool loadNow = true,
                 bool saveOnDestroy = true, bool saveAfterAdd = false, bool refreshAfterAdd = false,
                 QWidget* parent = nullptr);
    ~CMRUComboBox() override;

    bool IsConfigValid() const;
    bool LoadMRU();
    bool AddToMRU(const std::string& text);
    bool SaveMRU();
    void RefreshList();
    // Both give the previous setting.
    bool SetAutoSave(bool on);
    bool SetAutoRefresh(bool on);

    // The history, or null before its first load or addition.
    const CMRUList* GetHistory() const { return m_history.get(); }
    // The edit text as document bytes are kept: UTF-8.
    std::string GetText() const { return currentText().toStdString(); }
    void SetText(const std::string& text) { setEditText(QString::fromStdString(text)); }

  protected:
    // Enter belongs to the dialog's default button, also when the edit's inline completion took
    // it (it does while the whole text is selected and the history holds an entry).
    void keyPressEvent(QKeyEvent* event) override;
    bool RebuildList();

    std::unique_ptr<CMRUList> m_history;
    std::string m_section;
    std::string m_format;
    int m_maximum = 0;
    bool m_saveOnDestroy = true;
    bool m_saveAfterAdd = false;
    bool m_refreshAfterAdd = false;
    bool m_settingsChanged = true;
};
