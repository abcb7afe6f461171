#pragma once
// TvGenerator: one generator value shown as eight digit cells, each with a plus
// button above and a minus button below, like the wheels of a counter.
//
// Hosting: the frame is hidden when created; the host makes it a child of a
// panel and shows it. It then keeps itself sized to that panel (it follows the
// panel's resizes), so the host needs no layout; a host that puts it in a
// layout instead is left in charge of its geometry.
#include <QFrame>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

enum TFrameKind : std::uint8_t { fkFreqStart, fkAmplI, fkAmplQ, fkFreqStop, fkFreqStep, fkStepSleep };

// A frame kind is 0-based, the generator value kind it shows 1-based.
constexpr std::int32_t ValueKindOf(TFrameKind kind)
{
    return std::int32_t(kind) + 1;
}

// Called with the new value before the frame stores it; may change it.
using TValueChangeEvent = std::function<void(std::int32_t&)>;

class TvGenerator : public QFrame {
    Q_OBJECT
public:
    explicit TvGenerator(QWidget* parent = nullptr);

    bool Editable = false;
    TFrameKind Kind = fkFreqStart;
    TValueChangeEvent OnStartChange;
    TValueChangeEvent OnStopChange;
    // After a digit step has stored the value.
    std::function<void()> OnValueStored;

    void Init();
    static std::int32_t GetMaxValue(TFrameKind kind);
    std::int32_t MaxValue() const;
    void UpdateLayout();
    void SetEditable(bool flag);
    std::int32_t GetValue() const { return value_; }
    // Shows value clamped to 0 ... MaxValue(); does not store.
    void SetValue(std::int32_t value);
    // Shows a value as it was loaded, outside the limits too; does not store.
    void ShowLoadedValue(std::int32_t value);
    void ClearDigits();
    bool IncrementDigit(QLineEdit* cell);
    bool DecrementDigit(QLineEdit* cell);
    bool BorrowAllowed(QLineEdit* cell) const;
    void StoreValue();
    static std::int32_t DigitValue(char ch);

    // Position p (1 = 1 Hz digit ... 8 = 10 MHz digit).
    void PlusClick(int position);
    void MinusClick(int position);

    void btnP10Click() { PlusClick(8); }
    void btnP1Click() { PlusClick(7); }
    void btnP01Click() { PlusClick(6); }
    void btnP001Click() { PlusClick(5); }
    void btnP0001Click() { PlusClick(4); }
    void btnP00001Click() { PlusClick(3); }
    void btnP000001Click() { PlusClick(2); }
    void btnP0000001Click() { PlusClick(1); }
    void btnM10Click() { MinusClick(8); }
    void btnM1Click() { MinusClick(7); }
    void btnM01Click() { MinusClick(6); }
    void btnM001Click() { MinusClick(5); }
    void btnM0001Click() { MinusClick(4); }
    void btnM00001Click() { MinusClick(3); }
    void btnM000001Click() { MinusClick(2); }
    void btnM0000001Click() { MinusClick(1); }
    void btnCLRClick();
    void btnMaxValClick();

    // Cells and buttons by position (index 0 unused, 1 = 1 Hz digit).
    QLineEdit* Cell(int position) const { return cells_[position]; }
    QToolButton* PlusButton(int position) const { return plus_[position]; }
    QToolButton* MinusButton(int position) const { return minus_[position]; }

    QLineEdit *ed10, *ed1, *ed01, *ed001, *ed0001, *ed00001, *ed000001, *ed0000001;
    QToolButton *btnP10, *btnP1, *btnP01, *btnP001, *btnP0001, *btnP00001, *btnP000001, *btnP0000001;
    QToolButton *btnM10, *btnM1, *btnM01, *btnM001, *btnM0001, *btnM00001, *btnM000001, *btnM0000001;
    QToolButton *btnCLR, *btnMaxVal;
    QLabel* lbTecka;

private:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    int PositionOf(const QLineEdit* cell) const;
    void CreateControls();
    void ConnectButtons();
    void FollowParent();
    void FillParent();
    void ShowHighCells(bool show);
    void ShowUnits();
    void SetHints();
    // The digit of a position as the cells show it.
    std::int32_t DigitAt(int position) const;
    // Replaces the digit of one position and redraws the cells.
    void SetDigit(int position, std::int32_t digit);
    void DrawCells();

    // The frame's value; the cells only draw it.
    std::int32_t value_ = 0;

    std::array<QLineEdit*, 9> cells_{};
    std::array<QToolButton*, 9> plus_{};
    std::array<QToolButton*, 9> minus_{};
    // Unit captions under the digit groups: MHz, kHz, Hz; steps for amplitudes.
    QLabel *lbUnitMHz = nullptr, *lbUnitkHz = nullptr, *lbUnitHz = nullptr, *lbUnitSteps = nullptr;
};
