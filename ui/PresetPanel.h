#pragma once
// TPresetPanel: preset slots 1-9 and named presets (the Presets group of the
// Generator tab), the start-frequency history, and the Generator tab's boxes
// kept in the settings file. The window owns it.
#include <QObject>

#include "logic/uHistory.h"
#include "logic/uPresets.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TfrmAD9854;

class TPresetPanel : public QObject {
public:
    // Builds the Presets group into the window's Generator tab.
    explicit TPresetPanel(TfrmAD9854& window);

    // Slots 1-9 (Ctrl+n, Ctrl+Shift+n; the remote *RCL n / *SAV n call these).
    // RecallSlot is false for an empty slot or n outside 1-9, and changes nothing
    // then; StoreSlot throws std::out_of_range for such an n, and
    // platform::EProfileWriteError when the file cannot be written.
    bool RecallSlot(int n);
    void StoreSlot(int n);
    void btnPresetSaveClick();
    void btnPresetLoadClick();
    void btnPresetDeleteClick();
    void FillPresetNames();
    uPresets::TPreset CurrentPreset() const;
    void ApplyPreset(const uPresets::TPreset& preset);

    void HistoryBack();
    void HistoryForward();
    uHistory::THistory StartHistory;  // start frequencies set by any path

    // The Generator tab's boxes in the settings file; loading sends nothing.
    void LoadBoxSettings();
    void SaveBoxSettings();

    QGroupBox* gbPresets = nullptr;
    QComboBox* cbPresets = nullptr;  // named presets; its text names the one to save
    QToolButton *btnPresetSave = nullptr, *btnPresetLoad = nullptr, *btnPresetDelete = nullptr;
    QLabel* lbPresetInfo = nullptr;  // what the last slot or preset action did

private:
    TfrmAD9854& window_;
};
