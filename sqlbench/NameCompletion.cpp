/*
 * Offers names and keywords while SQL is typed, in a list view laid over the editor's window. Text
 * changes, cursor moves, keys and finished name reads all lead to Update, Accept or Close. Update
 * finds the word at the cursor, fills the model and calls Place; Accept puts the chosen row in
 * place of that word. FPlace holds the word last looked up, and FActive says that it is still
 * being completed, which can be so while the list is hidden.
 */
#include "NameCompletion.h"

#include "SqlTokens.h"

#include <QAbstractListModel>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Both the tallest list Place shows before it has to scroll and the step of Page Up and Page Down.
constexpr int VisibleRows = 10;

QColor KindColour(TCompletionItem::TKind kind)
{
    switch (kind) {
    case TCompletionItem::TKind::Keyword: return QColor(0x00, 0x33, 0x99);
    case TCompletionItem::TKind::Column: return QColor(0x40, 0x40, 0x40);
    default: return QColor(0x00, 0x00, 0x00);
    }
}

// Measured in pixels with the popup's own font, since Place sizes the list from it.
int WidestText(const QFontMetrics& metrics, const std::vector<TCompletionItem>& items)
{
    int widest = 0;
    for (const TCompletionItem& item : items)
        widest = std::max(widest, metrics.horizontalAdvance(item.Text));
    return widest;
}

QString KindName(TCompletionItem::TKind kind)
{
    switch (kind) {
    case TCompletionItem::TKind::Column: return QStringLiteral("column");
    case TCompletionItem::TKind::Table: return QStringLiteral("table");
    case TCompletionItem::TKind::View: return QStringLiteral("view");
    case TCompletionItem::TKind::Procedure: return QStringLiteral("procedure");
    case TCompletionItem::TKind::Keyword: break;
    }
    return QStringLiteral("keyword");
}

} // namespace

// The list's rows: each item's text, coloured by its kind, the kind as its tip.
class TCompletionModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset drops the view's current row, so Update selects row 0 again after each call.
    void SetItems(std::vector<TCompletionItem> items)
    {
        beginResetModel();
        FItems = std::move(items);
        endResetModel();
    }
    const std::vector<TCompletionItem>& Items() const { return FItems; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: an item has no children, so a valid parent has no rows.
        return parent.isValid() ? 0 : static_cast<int>(FItems.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const TCompletionItem& item = FItems.at(static_cast<std::size_t>(index.row()));
        switch (role) {
        case Qt::DisplayRole: return item.Text;
        case Qt::ForegroundRole: return KindColour(item.Kind);
        case Qt::ToolTipRole: return KindName(item.Kind);
        default: return {};
        }
    }

private:
    std::vector<TCompletionItem> FItems;
};

// The popup is a child of the editor's window, not of the editor, so it can reach past the
// editor's edges. It takes no focus, so keys keep going to the editor and reach the list through
// the event filter.
TNameCompletion::TNameCompletion(QPlainTextEdit& editor, QObject* parent)
    : QObject(parent), FEditor(editor), FNames(this), FModel(new TCompletionModel(this)),
      FPopup(new QListView(editor.window()))
{
    FPopup->hide();
    FPopup->setModel(FModel);
    FPopup->setFocusPolicy(Qt::NoFocus);
    FPopup->setUniformItemSizes(true);
    FPopup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPopup->setFont(editor.font());
    connect(FPopup, &QListView::clicked, this, [this](const QModelIndex& index) {
        FPopup->setCurrentIndex(index);
        Accept();
    });
    connect(FEditor.document(), &QTextDocument::contentsChange, this, &TNameCompletion::TextChanged);
    connect(&FEditor, &QPlainTextEdit::cursorPositionChanged, this, &TNameCompletion::CursorMoved);
    FNames.OnRead = [this](const QString& alias) { NamesRead(alias); };
    FEditor.installEventFilter(this);
}

void TNameCompletion::SetAlias(const QString& alias)
{
    FAlias = alias;
    FNames.Names(alias);
}

// A failed read is tried again after a run on that alias, whatever the run did. Otherwise one
// CREATE, ALTER, RECREATE or DROP among the statements is enough.
void TNameCompletion::RunEnded(const QString& alias, const std::vector<TScriptStatement>& statements)
{
    if (FNames.ReadFailed(alias) || std::any_of(statements.begin(), statements.end(), ChangesCatalogue))
        FNames.Reread(alias);
}

QStringList TNameCompletion::Offered() const
{
    QStringList texts;
    if (FPopup->isVisible())
        for (const TCompletionItem& item : FModel->Items())
            texts.push_back(item.Text);
    return texts;
}

void TNameCompletion::Update(bool forced)
{
    const int cursor = FEditor.textCursor().position();
    const std::optional<TCompletionPlace> place = CompletionPlaceAt(FEditor.toPlainText(), cursor);
    // Without `forced` an empty word closes the list, except after a name and a dot, where the
    // columns can be offered before a letter is typed. Where there is no place to complete, even
    // Ctrl+Space closes it.
    if (!place || (!forced && place->Prefix.isEmpty() && !place->Qualified)) {
        Close();
        return;
    }
    FPlace = *place;
    FActive = true;
    std::vector<TCompletionItem> items = CompletionItems(FNames.Names(FAlias), FPlace);
    // A single item equal to the typed word has nothing to add, so it is not shown unless asked
    // for: "select" typed in full with SELECT as the sole match hides the list.
    const bool typedInFull = items.size() == 1 && items[0].Text.compare(FPlace.Prefix, Qt::CaseInsensitive) == 0;
    if (items.empty() || (typedInFull && !forced)) {
        // Hides without Close, so FActive stays set: NamesRead can still fill the list when the
        // names arrive, and erasing a character looks again.
        FPopup->hide();
        return;
    }
    FModel->SetItems(std::move(items));
    FPopup->setCurrentIndex(FModel->index(0));
    Place();
}

// Under the word (above it where the window has no room below), inside the window.
void TNameCompletion::Place()
{
    // The editor may have been put into another window since the constructor ran. setParent hides
    // the popup; the show at the end brings it back.
    QWidget* window = FEditor.window();
    if (FPopup->parentWidget() != window)
        FPopup->setParent(window);
    QTextCursor start = FEditor.textCursor();
    start.setPosition(FPlace.Start);
    const QRect word = FEditor.cursorRect(start);
    const int rows = FModel->rowCount();
    const int rowHeight = std::max(FPopup->sizeHintForRow(0), 1);
    // With 25 rows of 18 pixels and a frame of 1 this gives 18 * 10 + 2 = 182; the other rows are
    // reached by scrolling.
    const int height = rowHeight * std::min(rows, VisibleRows) + 2 * FPopup->frameWidth();
    // At least 220 pixels, but not wider than the window: a widest text of 100 gives 220, one of
    // 300 gives 340.
    const int width = std::min(window->width(), std::max(220, WidestText(FPopup->fontMetrics(), FModel->Items()) + 40));
    QPoint at = FEditor.viewport()->mapTo(window, word.bottomLeft() + QPoint(0, 2));
    if (at.y() + height > window->height())
        at.setY(std::max(0, FEditor.viewport()->mapTo(window, word.topLeft()).y() - height - 2));
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - width)));
    FPopup->setGeometry(at.x(), at.y(), width, height);
    FPopup->show();
    FPopup->raise();
}

// Replaces the text from the word's start to the cursor; what follows the cursor stays. With no
// valid row it just closes.
void TNameCompletion::Accept()
{
    const QModelIndex chosen = FPopup->currentIndex();
    if (chosen.isValid()) {
        QTextCursor cursor = FEditor.textCursor();
        const int end = cursor.position();
        cursor.setPosition(FPlace.Start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // insertText makes the document report a change at once; the flag keeps TextChanged from
        // taking it for typing.
        FInserting = true;
        cursor.insertText(chosen.data().toString());
        FInserting = false;
        FEditor.setTextCursor(cursor);
    }
    Close();
}

void TNameCompletion::Close()
{
    FActive = false;
    FPopup->hide();
}

void TNameCompletion::TextChanged(int position, int removed, int added)
{
    // A change of colours is reported with equal counts, for example 40 removed and 40 added.
    if (FInserting || removed == added)
        return; // our own insertion, or only the colours changed
    const QString text = FEditor.toPlainText();
    // One name character or a dot opens or narrows the list. Erasing one character updates it only
    // while a word is being completed; a paste, a space or a larger deletion closes it.
    const bool typed = removed == 0 && added == 1 && position < text.size() &&
                       (IsNameChar(text[position]) || text[position] == QLatin1Char('.'));
    const bool erased = removed == 1 && added == 0 && FActive;
    if (typed || erased)
        Update(false);
    else
        Close();
}

void TNameCompletion::CursorMoved()
{
    if (!FActive)
        return;
    const int cursor = FEditor.textCursor().position();
    // The cursor must stay at the end of the prefix: with Start 7 and a prefix of 3 characters
    // that is position 10, and another position ends the completion.
    if (cursor != FPlace.Start + FPlace.Prefix.size())
        Close();
}

void TNameCompletion::NamesRead(const QString& alias)
{
    // Names of an alias that is no longer the current one must not change the list.
    if (alias == FAlias && FActive)
        Update(false);
}

// Returns true when the key is used up, so the editor does not see it as well.
bool TNameCompletion::HandleKey(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Space && key.modifiers() == Qt::ControlModifier) {
        Update(true);
        return true;
    }
    // The keypad's Enter and arrows carry KeypadModifier and are let through; with Shift, Ctrl or
    // Alt held the key stays the editor's.
    if (!FPopup->isVisible() || (key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)))
        return false;
    const int rows = FModel->rowCount();
    const int row = FPopup->currentIndex().row();
    const auto choose = [this](int chosen) { FPopup->setCurrentIndex(FModel->index(chosen)); };
    switch (key.key()) {
    // Wraps round: with 5 rows, Up from row 0 gives (0 + 4) % 5 = 4. A visible list has at least
    // one row, because Update hides it for no items, so the division is by 1 or more.
    case Qt::Key_Up: choose((row + rows - 1) % rows); return true;
    case Qt::Key_Down: choose((row + 1) % rows); return true;
    case Qt::Key_PageUp: choose(std::max(row - VisibleRows, 0)); return true;
    case Qt::Key_PageDown: choose(std::min(row + VisibleRows, rows - 1)); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: Accept(); return true;
    case Qt::Key_Escape: Close(); return true;
    default: return false;
    }
}

bool TNameCompletion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &FEditor) {
        // Accepting the override makes Qt send Escape as an ordinary key press instead of firing a
        // shortcut; HandleKey then closes the list.
        if (event->type() == QEvent::ShortcutOverride && FPopup->isVisible() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept(); // Escape closes the list before it cancels a run
            return true;
        }
        if (event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent*>(event)))
            return true;
        // A press on the list must not close it before its click arrives and Accept runs.
        if (event->type() == QEvent::FocusOut && !FPopup->underMouse())
            Close();
    }
    return QObject::eventFilter(watched, event);
}

bool ChangesCatalogue(const TScriptStatement& statement)
{
    static const std::u16string verbs[] = {u"CREATE", u"ALTER", u"RECREATE", u"DROP"};
    const std::u16string first = sqlscan::FirstWord(Utf16View(statement.Text));
    return statement.Kind == TScriptStatement::TKind::Sql && std::find(std::begin(verbs), std::end(verbs), first) != std::end(verbs);
}
