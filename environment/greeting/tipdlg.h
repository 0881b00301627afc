// The tip of the day: one tip at a time from the tips file in the program's folder, going on
// where the last showing stopped, and from the first tip again when the file changed.
#pragma once

#include <QDialog>
#include <QImage>
#include <cstdio>
#include <string>

class QCheckBox;

class CTipDlg : public QDialog
{
    Q_OBJECT
  public:
    enum {
        IDD = 103,
        IDC_NEXT_TIP = 170,
        IDC_STARTUP = 171,
        IDC_TIPSTRING = 172,
        IDC_BULB = 102,
        IDC_TIP_FRAME = 158
    };
    // One line of the file is at most this long; the rest of a longer line is the next line.
    static constexpr size_t MAX_LINE = 999;

    // Opens the tips file and reads the tip to show. folder names the folder of the tips file;
    // empty: the program's folder.
    explicit CTipDlg(QWidget* parent = nullptr, const std::string& folder = {});
    // Stores the position of the next tip in the options.
    ~CTipDlg() override;

    // Shows the dialog modally when the tips file is open; otherwise only beeps. Gives IDOK or
    // IDCANCEL.
    int DoModal();
    // Reads the next tip into the tip text; false (and the file closed) when the file holds no tip
    // or cannot be read.
    bool ReadNextTip();

    bool HasTipsFile() const { return m_pStream != nullptr; }
    const std::string& TipText() const { return m_strTip; }
    // The path of the tips file.
    const std::string& TipsPath() const { return m_path; }

    bool m_bStartup;

    void accept() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    enum class LineResult { Line, End, Error };
    LineResult ReadLine(std::string& line);
    void CloseFile();
    void OnNextTip();
    void DrawTip(QPainter& painter);

    std::string m_strTip;
    FILE* m_pStream = nullptr;
    std::string m_path;
    QCheckBox* m_startup = nullptr;
    QWidget* m_frame = nullptr;
    QWidget* m_bulb = nullptr;
    QWidget* m_tipString = nullptr;
    QImage m_bulbPicture;
};
