// The prompt service's Qt file dialog, offscreen: the folder it starts in, its read-only choice,
// and a file list whose columns fit their text.
#include "controlid.h"
#include "promptservice.h"
#include "qtpromptservice.h"
#include "testsupport.h"
#include "windowtestsupport.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>
#include <gtest/gtest.h>

namespace
{

using testsupport::TempFolder;

// The file list has read the folder: a row for every file in it.
bool Listed(QTreeView* list, int files)
{
    QAbstractItemModel* model = list ? list->model() : nullptr;
    return model && model->rowCount(list->rootIndex()) == files;
}

// Every shown column is at least as wide as its widest text and its title: what the list's own
// fitting gives it (the width is put back after asking).
std::string NarrowColumns(QTreeView* list)
{
    std::string narrow;
    QHeaderView* header = list->header();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int size = header->sectionSize(column);
        list->resizeColumnToContents(column);
        const int needed = header->sectionSize(column);
        header->resizeSection(column, size);
        if (size < needed)
            narrow += std::to_string(column) + ": " + std::to_string(size) + " < " +
                      std::to_string(needed) + "; ";
    }
    return narrow;
}

class QtPromptService : public ::testing::Test
{
  protected:
    QtPromptService()
    {
        // The file dialog keeps its state in the user's settings: a folder of the test's own.
        testsupport::EnsureQApplication();
        testsupport::WriteWholeFile(files.File(longName), "int a;\n");
        testsupport::WriteWholeFile(files.File("b.c"), "int b;\n");
        request.initialFolder = files.Path();
        request.filters = {{"C Files (.c)", "*.c"}, AllFilesFilter()};
    }

    TempFolder config;
    testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", config.Path()};
    TempFolder files;
    const std::string longName =
        "a_source_file_whose_name_is_much_longer_than_the_list_shows_at_first.c";
    CFileDialogRequest request;
    CQtPromptService service;
};

TEST_F(QtPromptService, OpenDialogStartsInTheFolderAndOffersReadOnly)
{
    for (const bool tick : {true, false}) {
        bool readOnly = !tick;
        request.openReadOnly = &readOnly;
        std::string folder;
        bool offered = false;
        testsupport::WhenModal([](QDialog* d) { return qobject_cast<QFileDialog*>(d) != nullptr; },
                               [&](QDialog* d) {
                                   auto* dialog = qobject_cast<QFileDialog*>(d);
                                   folder = dialog->directory().absolutePath().toStdString();
                                   auto* box = FindControl<QCheckBox>(dialog, 1040);
                                   offered = box && box->isVisible() &&
                                             box->text() == "Open as &read-only";
                                   if (box)
                                       box->setChecked(tick);
                                   if (tick)
                                       testsupport::SaveScreenshot(*d, "filedialog_readonly");
                                   // The name typed into the file name box.
                                   auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                                   if (!name)
                                       return false;
                                   name->setText("b.c");
                                   d->accept();
                                   return !d->isVisible();
                               },
                               20000, true);
        const auto path = service.GetOpenFileName(nullptr, request);
        EXPECT_EQ(folder, QDir(QString::fromStdString(files.Path())).absolutePath().toStdString());
        EXPECT_TRUE(offered);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, files.File("b.c"));
        EXPECT_EQ(readOnly, tick);
    }

    // Not asked for, not shown.
    request.openReadOnly = nullptr;
    bool shown = true;
    testsupport::WhenModal([](QDialog* d) { return qobject_cast<QFileDialog*>(d) != nullptr; },
                           [&](QDialog* dialog) {
                               shown = FindControl<QCheckBox>(dialog, 1040) != nullptr;
                               dialog->reject();
                               return true;
                           },
                           20000, true);
    EXPECT_FALSE(service.GetOpenFileName(nullptr, request).has_value());
    EXPECT_FALSE(shown);
}

TEST_F(QtPromptService, TheFileListsColumnsFitTheirText)
{
    for (const bool save : {false, true}) {
        std::string narrow = "the folder was never listed";
        testsupport::WhenModal(
            [](QDialog* d) { return qobject_cast<QFileDialog*>(d) != nullptr; },
            [&](QDialog* dialog) {
                // Detail view: the columns show.
                if (auto* details = dialog->findChild<QWidget*>("detailModeButton"))
                    if (auto* button = qobject_cast<QAbstractButton*>(details))
                        button->click();
                auto* list = dialog->findChild<QTreeView*>();
                // Wait for the folder's files (and all filters show them).
                if (!Listed(list, 2))
                    return false;
                narrow = NarrowColumns(list);
                if (!narrow.empty())
                    return false;
                testsupport::SaveScreenshot(*dialog, save ? "filedialog_save" : "filedialog_open");
                // Every column shows without scrolling, or the dialog took the screen's width.
                const QScreen* screen = dialog->screen();
                EXPECT_TRUE(list->header()->length() <= list->viewport()->width() ||
                            (screen && dialog->width() >= screen->availableGeometry().width()))
                    << list->header()->length() << " > " << list->viewport()->width();
                dialog->reject();
                return true;
            },
            10000, true);
        request.filters = {AllFilesFilter()};
        if (save)
            service.GetSaveFileName(nullptr, request);
        else
            service.GetOpenFileName(nullptr, request);
        EXPECT_EQ(narrow, "") << (save ? "save" : "open");
    }
}

} // namespace
