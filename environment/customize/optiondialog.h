// The Options dialog of the Tools menu: the "General" and "File" pages over the options record.
#pragma once

#include "optionpagefile.h"
#include "optionpagegeneric.h"

#include <QDialog>

class QTabWidget;

class COptionDialog : public QDialog
{
    Q_OBJECT
  public:
    // Built without a parent by the Options command; the pages copy the options now.
    explicit COptionDialog(QWidget* parent = nullptr);

    // Runs the dialog modally: IDOK after the pages wrote the options, IDCANCEL otherwise.
    int DoModal();

    COptionPageGeneric& GenericPage() { return m_generic; }
    COptionPageFile& FilePage() { return m_file; }
    QTabWidget* Tabs() const { return m_tabs; }

    void accept() override;

  private:
    void OnPageChanging(int index);

    COptionPageGeneric m_generic;
    COptionPageFile m_file;
    QTabWidget* m_tabs = nullptr;
    int m_current = 0;
    bool m_switching = false;
};
