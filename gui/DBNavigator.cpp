/*
 * Turns button presses into calls on the data set of the bound data source, and greys out the
 * buttons that do not apply. A press runs BtnClick, which asks the before-action hook, lets
 * Perform do the work, recomputes the buttons and emits Click. Between presses the subscription to
 * the data source calls UpdateButtons on its events, so the buttons also follow changes made
 * elsewhere.
 */
#include "DBNavigator.h"

#include "ErrorBox.h"
#include "ktDialogs.h"

#include <QHBoxLayout>

namespace gui {

namespace {

struct TButtonLook {
    const char* Glyph;
    const char* Hint;
};

// In the order of TNavigateBtn.
constexpr std::array<TButtonLook, TDBNavigator::ButtonCount> ButtonLooks{{
    {"|\u25C0", "First record"},
    {"\u25C0", "Prior record"},
    {"\u25B6", "Next record"},
    {"\u25B6|", "Last record"},
    {"+", "Insert record"},
    {"\u2212", "Delete record"},
    {"\u25B2", "Edit record"},
    {"\u2714", "Post edit"},
    {"\u2716", "Cancel edit"},
    {"\u21BB", "Refresh data"},
}};

// A new row not yet posted counts as editing too, so Post and Cancel are enabled for it.
bool Editing(const TDataSet& dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

} // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index = 0; index < ButtonCount; ++index) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(ButtonLooks[index].Glyph));
        button->setToolTip(QString::fromUtf8(ButtonLooks[index].Hint));
        button->setMinimumWidth(25);
        const auto which = static_cast<TNavigateBtn>(index);
        // The button's value is captured by copy. Guarded takes the error that BtnClick rethrows
        // to the error box, so it does not escape into Qt's signal delivery.
        connect(button, &QToolButton::clicked, this, Guarded([this, which] { BtnClick(which); }));
        layout->addWidget(button);
        buttons_[index] = button;
    }
    UpdateButtons();
}

void TDBNavigator::SetDataSource(TDataSource* dataSource)
{
    // The old subscription ends before the pointer changes, so events of the former source no
    // longer reach this navigator.
    subscription_.Reset();
    dataSource_ = dataSource;
    if (dataSource_)
        subscription_ = dataSource_->Subscribe([this](const TDataEventInfo&) { UpdateButtons(); });
    UpdateButtons();
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    // An unset hook lets the action through. A refusal still refreshes the buttons, since the hook
    // may itself have changed the data set.
    if (beforeAction_ && !beforeAction_(button)) {
        UpdateButtons();
        return;
    }
    TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    // Without an open data set the action is skipped, yet Click is still emitted below.
    if (dataSet && dataSet->Active()) {
        try {
            Perform(button, *dataSet);
        } catch (...) {
            // A failed action can leave the state changed, as when Refresh has closed the data set
            // and Open then throws, so the buttons are recomputed before the error goes on.
            UpdateButtons();
            throw;
        }
    }
    UpdateButtons();
    emit Click(button);
}

void TDBNavigator::Perform(TNavigateBtn button, TDataSet& dataSet)
{
    switch (button) {
    case TNavigateBtn::nbFirst:
        dataSet.First();
        break;
    case TNavigateBtn::nbPrior:
        dataSet.Prior();
        break;
    case TNavigateBtn::nbNext:
        dataSet.Next();
        break;
    case TNavigateBtn::nbLast:
        dataSet.Last();
        break;
    case TNavigateBtn::nbInsert:
        dataSet.Insert();
        break;
    case TNavigateBtn::nbDelete:
        // With confirmation off the dialog is not opened. An answer other than OK keeps the row,
        // but Perform returns normally and BtnClick still emits Click.
        if (!confirmDelete_ ||
            ktDialogs().MessageBox("Delete record?", "", TktMsgButtons::OKCancel, TktMsgIcon::Question) ==
                TktModalResult::OK)
            dataSet.Delete();
        break;
    case TNavigateBtn::nbEdit:
        dataSet.Edit();
        break;
    case TNavigateBtn::nbPost:
        dataSet.Post();
        break;
    case TNavigateBtn::nbCancel:
        dataSet.Cancel();
        break;
    case TNavigateBtn::nbRefresh:
        Refresh(dataSet);
        break;
    }
}

// Reads the data set again and goes back to the row it stood on.
void TDBNavigator::Refresh(TDataSet& dataSet)
{
    // A zero-based index, read before Close gives up the position. For 0 or a negative value no
    // move is made and the position Open gives stands.
    const int row = dataSet.CurrentRow();
    dataSet.Close();
    dataSet.Open();
    if (row > 0)
        dataSet.MoveTo(row);
}

void TDBNavigator::UpdateButtons()
{
    TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    const bool active = dataSet && dataSet->Active();
    const bool editing = active && Editing(*dataSet);
    const bool canModify = active && dataSet->CanModify();
    const bool up = active && dataSet->CurrentRow() > 0;
    // On row 99 of 100 read so far, 99 < 99 is false, so Next and Last stay enabled only while
    // AllFetched() is false and more rows may come.
    const bool down = active && !dataSet->Eof() &&
                      (dataSet->CurrentRow() < dataSet->RecordCount() - 1 || !dataSet->AllFetched());
    const bool hasRows = active && dataSet->RecordCount() > 0;

    Button(TNavigateBtn::nbFirst)->setEnabled(up);
    Button(TNavigateBtn::nbPrior)->setEnabled(up);
    Button(TNavigateBtn::nbNext)->setEnabled(down);
    Button(TNavigateBtn::nbLast)->setEnabled(down);
    Button(TNavigateBtn::nbInsert)->setEnabled(canModify);
    Button(TNavigateBtn::nbDelete)->setEnabled(canModify && hasRows);
    Button(TNavigateBtn::nbEdit)->setEnabled(canModify && !editing);
    Button(TNavigateBtn::nbPost)->setEnabled(canModify && editing);
    Button(TNavigateBtn::nbCancel)->setEnabled(canModify && editing);
    // Refresh closes the data set, so it is off while a row is being edited.
    Button(TNavigateBtn::nbRefresh)->setEnabled(active && !editing);
}

} // namespace gui
