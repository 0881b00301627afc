// The set-up dialog that picks an application file: its recent-file list, the Browse button, the
// loading of the picked file into the flow's image, the port list where the flow talks to the unit,
// the value labels that describe the application, and a row for a file the flow creates (the
// console log, the MIDI file) with its own Browse button. The base of the debug, flash and MIDI
// set-ups.
#pragma once

#include "promptservice.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CColorLabel;
class CFlatComboBoxFiles;
class QGridLayout;
class QLabel;
class QPushButton;
struct CAppImage;

class CSetupDlgBase : public QDialog
{
    Q_OBJECT
  public:
    enum {
        IDC_PORTS = 1012,
        IDC_APPLICATION = 1013,
        IDC_APP_BROWSE = 1014,
        IDC_VERSION = 1034,
        IDM_REMOVE_ALL = 32778,
    };
    // The newest recent file is loaded this long after the dialog opened.
    static constexpr int LOAD_DELAY_MS = 100;

    std::string PortName() const { return m_portName; }
    // The version text of the set-ups for a debug or release application.
    static std::string VersionText(const CAppImage& image);
    std::string AppPath() const { return m_appPath; }

    // The handlers, as the controls reach them.
    void OnPortSelected();
    void OnAppSelected();
    void OnAppBrowse();
    void OnRemoveAll();
    // The pop-up menu of the application list.
    void ShowAppListMenu(const QPoint& globalPos);

  protected:
    enum class PortList { None, Probed };

    CSetupDlgBase(int templateId, const char* caption, CAppImage& image, PortList ports,
                  QWidget* parent);

    // Builds the controls; subclasses add theirs to the grid in AddControls first.
    void OnInitDialog();
    virtual void AddControls(QGridLayout& grid, int& row) = 0;
    // Loads the application path into the image; false when the file is unusable here.
    virtual bool LoadImage();
    // The file cannot be downloaded or converted although it loaded (a boot image, for instance).
    virtual bool IsUsable(const CAppImage& image) const;
    virtual void FillValueLabels() = 0;
    virtual void ClearValueLabels() = 0;
    // An application was loaded: the flows decide when OK may be pressed.
    virtual void OnImageLoaded();
    virtual std::vector<CFileFilter> AppFilters() const;
    // Controls whose tooltip is their own text.
    void AddTextTip(QWidget* control);

    // The recent-file list "app" into the application list (enabled when it has items), and back.
    void LoadRecentFiles();
    void SaveRecentFiles();

    // A row for a file the flow creates: first (a caption or a check box), a grey path label with
    // labelId and a Browse button with browseId that calls onBrowse. Gives the label.
    CColorLabel* AddPathRow(QGridLayout& grid, int& row, QWidget* first, int labelId, int browseId,
                            std::function<void()> onBrowse);
    // The value labels, one row each under its caption; the version label (IDC_VERSION) is blue
    // and two lines high.
    struct ValueRow {
        const char* caption;
        int id;
        QLabel** label;
    };
    void AddValueLabels(QGridLayout& grid, int& row, std::initializer_list<ValueRow> rows);
    // Asks for a file to create (asking before an existing one is overwritten), starting in the
    // folder last used under folderKey, and stores the chosen file's folder there.
    std::optional<std::string> BrowseForNewFile(const char* title, std::vector<CFileFilter> filters,
                                                const char* defaultExtension, const char* folderKey,
                                                const std::string& initialName = {});

    // UM_APPFILE_CHANGED, which the dialog sends itself when the application path changed.
    void OnAppFileChanged();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The first showing starts the timer that loads the newest recent file.
    void showEvent(QShowEvent* event) override;

    CAppImage& m_image;
    std::string m_portName;
    std::string m_appPath;
    CFlatComboBoxFiles* m_ports = nullptr;
    CFlatComboBoxFiles* m_apps = nullptr;
    QPushButton* m_appBrowse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_loadTimer;

  private:
    const PortList m_portList;
    bool m_started = false;
};

// The "Courier New" font, 12 pixels high, of the value labels.
QFont ValueFont();
// A value label: Courier New, optionally in blue.
QLabel* MakeValueLabel(QWidget* parent, int id, bool blue = false);
