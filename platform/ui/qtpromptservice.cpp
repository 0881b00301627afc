// Qt message boxes and file dialogs behind the prompt service.
#include "qtpromptservice.h"

#include "controlid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace
{

// The read-only check box of the open dialog carries the id of the system's own.
constexpr int IDC_OPEN_READ_ONLY = 1040;

QString NameFilters(const std::vector<CFileFilter>& filters)
{
    QStringList list;
    for (const CFileFilter& filter : filters) {
        // "*.*" stands for every file, also those without a dot in their names.
        QString pattern = QString::fromStdString(filter.pattern);
        pattern.replace("*.*", "*");
        pattern.replace(';', ' ');
        QString label = QString::fromStdString(filter.label);
        // Qt reads the patterns from the last parentheses of an entry; give it exactly ours.
        list << QString("%1 (%2)").arg(label.section(" (", 0, 0), pattern);
    }
    return list.join(";;");
}

// The file list's columns take the width of their longest text each time a folder has been read,
// and the dialog grows (within its screen) so that they all show.
void FitColumnsToText(QFileDialog& dialog)
{
    // Qt's dialog has its widgets once it runs; a dialog of the desktop's own has none of ours.
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* list = dialog.findChild<QTreeView*>();
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (!list || !model)
            return;
        const auto fit = [&dialog, list] {
            QHeaderView* header = list->header();
            for (int column = 0; column < header->count(); ++column)
                if (!header->isSectionHidden(column))
                    list->resizeColumnToContents(column);
            const int missing = header->length() - list->viewport()->width();
            if (missing <= 0)
                return;
            const QScreen* screen = dialog.screen();
            const int room =
                screen ? screen->availableGeometry().width() : dialog.width() + missing;
            dialog.resize(std::max(dialog.width(), std::min(dialog.width() + missing, room)),
                          dialog.height());
        };
        QObject::connect(model, &QFileSystemModel::directoryLoaded, list, fit);
        fit();
    });
}

// The read-only choice of the open dialog, below the file type list; its tick is read on OK.
QCheckBox* AddReadOnlyChoice(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return nullptr;
    auto* box = new QCheckBox("Open as &read-only", &dialog);
    SetControlId(box, IDC_OPEN_READ_ONLY);
    grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

std::optional<std::string> RunFileDialog(QWidget* parent, const CFileDialogRequest& request,
                                         QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, QString::fromStdString(request.title),
                       QString::fromStdString(request.initialFolder));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (!request.filters.empty())
        dialog.setNameFilter(NameFilters(request.filters));
    if (!request.defaultExtension.empty()) {
        std::string ext = request.defaultExtension;
        if (ext.front() == '.')
            ext.erase(0, 1);
        dialog.setDefaultSuffix(QString::fromStdString(ext));
    }
    if (!request.initialName.empty())
        dialog.selectFile(QString::fromStdString(request.initialName));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    QCheckBox* readOnly = nullptr;
    if (request.openReadOnly && mode == QFileDialog::AcceptOpen) {
        // Only Qt's own dialog takes a widget of ours.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        readOnly = AddReadOnlyChoice(dialog);
    }
    FitColumnsToText(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    if (request.openReadOnly)
        *request.openReadOnly = readOnly && readOnly->isChecked();
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

int CQtPromptService::MessageBox(QWidget* parent, const std::string& text,
                                 const std::string& caption, unsigned style)
{
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Ok:
        return IDOK;
    default:
        // Closing the box by its frame answers as Cancel would, or as No where there is none.
        if ((style & MB_TYPEMASK) == MB_YESNO)
            return IDNO;
        return (style & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
}

std::optional<std::string> CQtPromptService::GetOpenFileName(QWidget* parent,
                                                             const CFileDialogRequest& request)
{
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> CQtPromptService::GetSaveFileName(QWidget* parent,
                                                             const CFileDialogRequest& request)
{
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<std::string> CQtPromptService::BrowseForFolder(QWidget* parent,
                                                             const std::string& title,
                                                             const std::string& initialFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, QString::fromStdString(title),
                                                             QString::fromStdString(initialFolder));
    if (folder.isEmpty())
        return std::nullopt;
    return folder.toStdString();
}

std::optional<std::vector<std::string>>
CQtPromptService::GetOpenFileNames(QWidget* parent, const CFileDialogRequest& request)
{
    // The list keeps the order in which the files were chosen.
    const QStringList files = QFileDialog::getOpenFileNames(
        parent, QString::fromStdString(request.title),
        QString::fromStdString(request.initialFolder), NameFilters(request.filters));
    if (files.isEmpty())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    return paths;
}

void CQtPromptService::MessageBeep(unsigned)
{
    QApplication::beep();
}
