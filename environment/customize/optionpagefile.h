// The "File" page of the Options dialog: saving before a build and the automatic save with its
// interval in minutes.
#pragma once

#include "optionpage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class COptionPageFile : public COptionPage
{
    Q_OBJECT
  public:
    enum {
        IDD = 205,
        IDC_SAVE_BEFORE_COMPILATION = 1085,
        IDC_SAVE_AUTOMATIC = 1086,
        IDC_SAVE_INTERVAL = 1087,
        IDC_SAVE_INTERVAL_SPIN = 1089,
        IDC_MINUTES = 1091
    };
    // The spin control's range: whole minutes from 0 to two hours.
    static constexpr int INTERVAL_MIN = 0;
    static constexpr int INTERVAL_MAX = 120;

    class CIntervalSpin;

    COptionPageFile();

    bool DoDataExchange(bool save) override;
    void OnOK() override;

    bool m_bSaveAutomatic;
    bool m_bSaveBeforeCompilation;
    int m_nSaveInterval;

  protected:
    void OnInitDialog() override;

  private:
    void OnSaveAutomatic();
    void EnableInterval();

    QLabel* m_minutes = nullptr;
    QLineEdit* m_interval = nullptr;
    CIntervalSpin* m_spin = nullptr;
    QCheckBox* m_saveBeforeCompilation = nullptr;
    QCheckBox* m_saveAutomatic = nullptr;
};

// The up-down control beside the interval: it reads its buddy's number, steps it within its range
// and writes it back; the arrow keys in the buddy step it too.
class COptionPageFile::CIntervalSpin : public QWidget
{
  public:
    CIntervalSpin(QLineEdit* buddy, QWidget* parent);
    void SetRange(int lower, int upper);
    void Step(int delta);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* m_buddy;
    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
};
