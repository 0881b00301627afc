// The Find in Files dialog: what to search for (with a menu of regular-expression building
// blocks), in which files and folder, with which options and into which Find pane. It keeps the
// last texts and folders as histories and its options in the options record.
#pragma once

#include <QDialog>
#include <string>

class CBrowseButton;
class CMRUComboBox;
class CMRUTrackSelComboBox;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QRadioButton;

class CFindInFilesDialog : public QDialog
{
    Q_OBJECT
  public:
    static constexpr int IDD = 211;
    static constexpr int IDC_FIND = 1123;
    static constexpr int IDC_TOKEN_MENU = 1124;
    static constexpr int IDC_FILE_TYPES = 1125;
    static constexpr int IDC_DIRECTORY = 1126;
    static constexpr int IDC_BROWSE = 1127;
    static constexpr int IDC_WHOLE_WORD = 1128;
    static constexpr int IDC_MATCH_CASE = 1129;
    static constexpr int IDC_REGULAR_EXPRESSION = 1130;
    static constexpr int IDC_SUBFOLDERS = 1131;
    static constexpr int IDC_OUTPUT_1 = 1132;
    static constexpr int IDC_OUTPUT_2 = 1133;
    // The building blocks' commands (the menu holds 33401 to 33422).
    static constexpr unsigned ID_TOKEN_FIRST = 33400;
    static constexpr unsigned ID_TOKEN_LAST = 33499;

    // The values start from the options record; the text and the folder start empty.
    explicit CFindInFilesDialog(QWidget* parent = nullptr);
    ~CFindInFilesDialog() override;

    // Find: checks the folder and the expression, keeps the histories and the options.
    void accept() override;

    // The building-block menu (menu 213), commands going to this dialog; the caller owns it.
    QMenu* CreateTokenMenu();
    // Types the building block of the command where the Find what box's remembered selection
    // is, puts the caret at its mark and switches "Regular expression" on.
    void OnInsertToken(unsigned id);
    // Enables Find exactly when the text, the folder and the file types are all given.
    void UpdateFindButton();

    int m_bMatchCase = 0;
    int m_bSubFolders = 1;
    int m_nOutput = 0; // 0 Find 1, 1 Find 2
    int m_bRegExp = 0;
    std::string m_strFind;
    std::string m_strDirectory;
    std::string m_strFileTypes;
    int m_bWholeWord = 0;
    // The open project's file, or empty: the folder above it is the folder to search when no
    // history gives one.
    std::string m_strProjectPath;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnInitDialog();
    void OnTokenMenu();
    void LoadControls();
    void StoreControls();

    CBrowseButton* m_browse;
    QCheckBox* m_regularExpression;
    QPushButton* m_find;
    QComboBox* m_fileTypes;
    CMRUTrackSelComboBox* m_findHistory;
    CMRUComboBox* m_directoryHistory;
    QPushButton* m_tokenButton;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
    QCheckBox* m_subFolders;
    QRadioButton* m_output1;
    QRadioButton* m_output2;
    bool m_initialised = false;
};
