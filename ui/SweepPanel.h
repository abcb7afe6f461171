#pragma once
// TSweepPanel: the sweep kinds in the window's Sweep mode panel (kind, log
// points, direction, the list editor with Load and Save, the plot of one pass
// and the progress of a running sweep), their settings, and the relay option
// of the Config tab. The window owns it and reaches it through these members.
#include <QObject>
#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;
class TfrmAD9854;
class TRampControl;
class TSweepPlot;
class TSweepProgressView;

class TSweepPanel : public QObject {
public:
    // Builds the controls into the window's Sweep mode panel and Config tab.
    explicit TSweepPanel(TfrmAD9854& window);
    void Connect();

    void cbSweepKindChange();
    void edSweepPointsChange();
    void cbSweepDirectionChange();
    void edSweepListChange();
    // Shows what the list editor holds; take: make it the list in use when every line is good.
    void TakeSweepList(bool take);
    void btnSweepListLoadClick();
    void btnSweepListSaveClick();
    void chkRelayOnChangeClick();
    // Takes the list in the file when every line is good; the list line
    // below the editor says what became of it. True when taken.
    bool LoadSweepList(const QString& path);
    bool SaveSweepList(const QString& path);
    // Shows the controls of the chosen kind and redraws the plot.
    void ShowSweepKind();
    void LoadSettings();
    void SaveSettings();
    // Why RUN cannot start the chosen sweep; empty when it can.
    std::string SweepRefusal() const;
    // RunSweep with the progress display following it.
    void RunSweepShown();

    QLabel *lbSweepKind = nullptr, *lbSweepPoints = nullptr, *lbSweepDirection = nullptr;
    QComboBox *cbSweepKind = nullptr, *cbSweepDirection = nullptr;  // item data: TSweepKind, TSweepDirection
    QSpinBox* edSweepPoints = nullptr;
    QFrame* pnSweepList = nullptr;  // in place of the stop and step frames for a list sweep
    QPlainTextEdit* edSweepList = nullptr;
    QToolButton *btnSweepListLoad = nullptr, *btnSweepListSave = nullptr;
    QLabel* lbSweepList = nullptr;
    TSweepPlot* pbSweepPlot = nullptr;  // redrawn by every place that changes the sweep
    TSweepProgressView* pnSweepProgress = nullptr;
    TRampControl* Ramp() const { return ramp_; }
    QCheckBox* chkRelayOnChange = nullptr;  // relay frame only when the relay changes

private:
    TfrmAD9854& window_;
    TRampControl* ramp_ = nullptr;  // the ramp in the chip, a sweep kind of its own
};
