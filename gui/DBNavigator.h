#pragma once
// The data navigator: a row of buttons that move through, edit and refresh
// the data set of a data source. Each button is enabled only when its action
// makes sense in the data set's current state, and shows a hint.

#include "DataSource.h"

#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>

namespace gui {

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

class TDBNavigator : public QWidget {
    Q_OBJECT

public:
    static constexpr int ButtonCount = 10;

    explicit TDBNavigator(QWidget* parent = nullptr);

    // The data source must outlive the binding; nullptr unbinds.
    void SetDataSource(TDataSource* dataSource);
    TDataSource* DataSource() const { return dataSource_; }

    QToolButton* Button(TNavigateBtn button) const { return buttons_[static_cast<int>(button)]; }

    // Delete asks "Delete record?" first (through the library's dialogs) unless turned off.
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool confirm) { confirmDelete_ = confirm; }

    // Runs before every button's action; returning false drops the action
    // (and its Click). Views use it to hand over text still being typed.
    using TBeforeAction = std::function<bool(TNavigateBtn)>;
    void SetBeforeAction(TBeforeAction beforeAction) { beforeAction_ = std::move(beforeAction); }

    // Carries out a button's action, then emits Click. An error of the action
    // propagates and Click is not emitted. A pressed button does the same,
    // with the error shown in the error box.
    void BtnClick(TNavigateBtn button);

    // Enables the buttons by the data set's state; runs on every change of it.
    void UpdateButtons();

signals:
    // After the action of the button pressed was carried out.
    void Click(TNavigateBtn button);

private:
    void Perform(TNavigateBtn button, TDataSet& dataSet);
    static void Refresh(TDataSet& dataSet);

    TDataSource* dataSource_ = nullptr;
    TSubscription subscription_;
    std::array<QToolButton*, ButtonCount> buttons_{};
    bool confirmDelete_ = true;
    TBeforeAction beforeAction_;
};

} // namespace gui
