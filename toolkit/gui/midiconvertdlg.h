// The MIDI conversion set-up: the application to convert (an ELF file, boot code included) and the
// MIDI file to create, with what the application is.
#pragma once

#include "setupdlgbase.h"

class CColorLabel;

class CMidiConvertDlg : public CSetupDlgBase
{
    Q_OBJECT
  public:
    enum {
        IDD = 140,
        IDC_MIDI_BROWSE = 1026,
        IDC_FLASH_USED = 1035,
        IDC_FLASH_FREE = 1036,
        IDC_MIDI_PATH = 1037,
    };

    CMidiConvertDlg(CAppImage& image, QWidget* parent = nullptr);

    std::string MidiPath() const { return m_midiPath; }

    void OnMidiBrowse();

    // The version text of an application or a boot image.
    static std::string ImageVersionText(const CAppImage& image);

  public Q_SLOTS:
    void accept() override;

  protected:
    void AddControls(QGridLayout& grid, int& row) override;
    bool LoadImage() override;
    bool IsUsable(const CAppImage& image) const override;
    void FillValueLabels() override;
    void ClearValueLabels() override;
    void OnImageLoaded() override;
    std::vector<CFileFilter> AppFilters() const override;

  private:
    void UpdateOk();

    std::string m_midiPath;
    bool m_loaded = false;
    CColorLabel* m_midiLabel = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_used = nullptr;
    QLabel* m_free = nullptr;
};
