// The template gallery shared by the New dialog and the New Project dialog: one tab per category,
// the category's items as large icons sorted by name, the selected item's description, OK and
// Cancel.
#pragma once

#include "templateitem.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;

class CTemplateDialog : public QDialog
{
  public:
    using ItemFactory = std::function<std::unique_ptr<CTemplateItem>()>;

    explicit CTemplateDialog(const std::string& title, QWidget* parent = nullptr);
    ~CTemplateDialog() override;

    // A folder whose subfolders are categories.
    void AddTemplateDirectory(const std::string& path);
    // One item made by factory for every file of a category folder that matches pattern.
    void AddTemplateClass(const std::string& pattern, ItemFactory factory);
    // A built-in item; not added when its Init fails.
    void AddTemplateItem(const std::string& category, std::unique_ptr<CTemplateItem> item);

    // Reads the folders, makes the tabs (categories with items, in name order) and fills the list
    // of the first tab. Runs before the dialog is shown.
    void LoadTemplates();
    void FillItemList();
    void UpdateDescription();
    virtual void UpdateOkButton();

    CTemplateItem* GetSelectedItem() const;
    QTabBar* GetTabs() const { return m_tabs; }
    QListWidget* GetList() const { return m_list; }
    QPushButton* GetOkButton() const { return m_ok; }
    QLabel* GetDescriptionLabel() const { return m_description; }

  protected:
    // Carries OK out; the subclasses end the dialog themselves.
    virtual void OnOk() {}
    // The grid below the gallery where the subclasses put their fields.
    QGridLayout* GetFieldLayout() const { return m_fields; }
    int exec() override;

  private:
    QTabBar* m_tabs = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_description = nullptr;
    QGridLayout* m_fields = nullptr;
    QPushButton* m_ok = nullptr;
    std::vector<std::string> m_directories;
    std::vector<std::pair<std::string, ItemFactory>> m_classes;
    std::map<std::string, std::vector<std::unique_ptr<CTemplateItem>>> m_categories;
    std::vector<QIcon> m_icons;
    bool m_loaded = false;
};
