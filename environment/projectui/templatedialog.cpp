// The template gallery.
#include "templatedialog.h"

#include "controlid.h"
#include "newdialogids.h"
#include "promptservice.h"
#include "wildcard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <filesystem>

namespace
{

// Collects template items into named categories and shows them as a tabbed icon gallery with a
// description. Directories, pattern and factory pairs and ready-made items are registered first;
// the first exec then scans the directories and builds the tabs. Switching a tab refills the list,
// and the selection drives both the description and the OK button. m_categories owns the items,
// while list rows hold plain pointers to them.
constexpr int kItemRole = Qt::UserRole;

} // namespace

CTemplateDialog::CTemplateDialog(const std::string& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(title));
    auto* outer = new QVBoxLayout(this);
    auto* gallery = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    m_tabs = new QTabBar(this);
    SetControlId(m_tabs, IDC_TEMPLATE_CATEGORIES);
    m_list = new QListWidget(this);
    SetControlId(m_list, IDC_TEMPLATE_LIST);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(32, 32));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setWordWrap(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(true);
    m_list->setMinimumSize(360, 260);
    left->addWidget(m_tabs);
    left->addWidget(m_list);
    gallery->addLayout(left, 3);
    m_description = new QLabel(this);
    SetControlId(m_description, IDC_TEMPLATE_DESCRIPTION);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_description->setMinimumWidth(180);
    gallery->addWidget(m_description, 1);
    outer->addLayout(gallery);
    m_fields = new QGridLayout;
    outer->addLayout(m_fields);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton("OK", this);
    SetControlId(m_ok, IDC_TEMPLATE_OK);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    SetControlId(cancel, IDCANCEL);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    // Connected only after the list, label and OK button exist, because both calls use them.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        FillItemList();
        UpdateDescription();
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateDescription(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CTemplateDialog::~CTemplateDialog() = default;

void CTemplateDialog::AddTemplateDirectory(const std::string& path)
{
    m_directories.push_back(path);
}

void CTemplateDialog::AddTemplateClass(const std::string& pattern, ItemFactory factory)
{
    m_classes.emplace_back(pattern, std::move(factory));
}

void CTemplateDialog::AddTemplateItem(const std::string& category,
                                      std::unique_ptr<CTemplateItem> item)
{
    // Only an item whose Init succeeds is kept; one that fails is destroyed here. The path is
    // empty because the item comes from the caller, not from a file.
    if (item && item->Init(std::string(), m_icons))
        m_categories[category].push_back(std::move(item));
}

// Appends to m_categories, so items from AddTemplateItem stay and share a tab with a folder of the
// same name. A second call would add the files' items again, which m_loaded prevents in exec.
void CTemplateDialog::LoadTemplates()
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const std::string& directory : m_directories) {
        std::vector<fs::path> folders;
        // With the error overload, a directory that can't be opened yields an empty range, so it
        // just adds no folders.
        for (const auto& entry : fs::directory_iterator(directory, error))
            if (entry.is_directory(error))
                folders.push_back(entry.path());
        std::sort(folders.begin(), folders.end());
        for (const fs::path& folder : folders) {
            // Folders with the same name in two directories merge into one category. The entry is
            // created even if no file matches, which is why empty categories are skipped when the
            // tabs are made.
            auto& items = m_categories[folder.filename().string()];
            // Items follow the order of the registered patterns, then the sorted file paths. A
            // file that matches two patterns gives two items.
            for (const auto& [pattern, factory] : m_classes) {
                std::vector<fs::path> files;
                for (const auto& entry : fs::directory_iterator(folder, error))
                    if (!entry.is_directory(error) &&
                        MatchWildcardUnchecked(pattern.c_str(),
                                               entry.path().filename().string().c_str()))
                        files.push_back(entry.path());
                std::sort(files.begin(), files.end());
                for (const fs::path& file : files) {
                    std::unique_ptr<CTemplateItem> item = factory();
                    if (item && item->Init(file.string(), m_icons))
                        items.push_back(std::move(item));
                }
            }
        }
    }
    // Keeps currentChanged from refilling the list at each tab removed or added. It blocks until
    // the function returns, hence the explicit FillItemList and UpdateDescription below.
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (const auto& [name, items] : m_categories)
        if (!items.empty())
            m_tabs->addTab(QString::fromStdString(name));
    m_tabs->setCurrentIndex(0);
    m_loaded = true;
    FillItemList();
    UpdateDescription();
}

void CTemplateDialog::FillItemList()
{
    m_list->clear();
    // The tab text is the key into m_categories, so a tab must show the category name unchanged.
    const std::string category = m_tabs->tabText(m_tabs->currentIndex()).toStdString();
    const auto found = m_categories.find(category);
    if (found == m_categories.end())
        return;
    QListWidgetItem* first = nullptr;
    for (const auto& item : found->second) {
        auto* line = new QListWidgetItem(QString::fromStdString(item->GetName()));
        const int icon = item->GetIconIndex();
        // An index outside m_icons leaves the row without an icon: with 3 icons, 0 to 2 are used,
        // -1 and 3 are not.
        if (icon >= 0 && icon < static_cast<int>(m_icons.size()))
            line->setIcon(m_icons[icon]);
        // The row borrows the item. Growing the category's vector moves only the unique_ptr, so
        // the pointer holds until the item itself is destroyed.
        line->setData(kItemRole, QVariant::fromValue<void*>(item.get()));
        m_list->addItem(line);
        if (!first)
            first = line;
    }
    if (first)
        first->setSelected(true);
}

CTemplateItem* CTemplateDialog::GetSelectedItem() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    // The cast must name the same type that FillItemList stored, since void* carries no type.
    return static_cast<CTemplateItem*>(selected.front()->data(kItemRole).value<void*>());
}

void CTemplateDialog::UpdateDescription()
{
    // Runs before the label is set, so OK is refreshed even when nothing is selected and the text
    // is cleared.
    UpdateOkButton();
    const CTemplateItem* item = GetSelectedItem();
    m_description->setText(item ? QString::fromStdString(item->GetDescription()) : QString());
}

void CTemplateDialog::UpdateOkButton()
{
    m_ok->setEnabled(GetSelectedItem() != nullptr);
}

int CTemplateDialog::exec()
{
    // Loading waits until here so that everything registered before the first exec is included;
    // later runs reuse the same tabs and items.
    if (!m_loaded)
        LoadTemplates();
    return QDialog::exec();
}
