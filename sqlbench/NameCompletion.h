#pragma once
// Completion of names and keywords in an SQL editor: while a word is typed
// (or after a name and a dot, or on Ctrl+Space) a list under the cursor
// offers the tables, views, procedures and columns of the current alias and
// the SQL keywords that start with it. Up and Down choose, Return or Tab
// puts the choice in place of the word, Escape closes the list.

#include "CompletionList.h"
#include "CompletionNames.h"
#include "SqlScript.h"

#include <QListView>
#include <QPlainTextEdit>

#include <vector>

class TNameCompletion : public QObject {
public:
    TNameCompletion(QPlainTextEdit& editor, QObject* parent = nullptr);

    // The alias whose names are offered; they are read when first needed.
    void SetAlias(const QString& alias);
    // After a run on the alias: its names are read again when a statement
    // changed the catalogue, or when they could not be read before.
    void RunEnded(const QString& alias, const std::vector<TScriptStatement>& statements);

    // Offers the list for the word at the cursor, as Ctrl+Space does.
    void OfferAtCursor() { Update(true); }

    QListView* Popup() const { return FPopup; }
    // The texts the list offers now (none while it is closed).
    QStringList Offered() const;
    TCompletionNames& Names() { return FNames; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The list for the word at the cursor; `forced` shows it even for no word.
    void Update(bool forced);
    void TextChanged(int position, int removed, int added);
    void CursorMoved();
    void NamesRead(const QString& alias);
    void Place();
    void Accept();
    void Close();
    bool HandleKey(const class QKeyEvent& key);

    QPlainTextEdit& FEditor;
    TCompletionNames FNames;
    class TCompletionModel* FModel;
    QListView* FPopup;
    QString FAlias;
    TCompletionPlace FPlace;
    bool FActive = false;    // a word is being completed (the list may wait for the names)
    bool FInserting = false; // the editor's text is changed by Accept
};

// Whether a statement changes the names a database holds (CREATE, ALTER,
// RECREATE or DROP of anything).
bool ChangesCatalogue(const TScriptStatement& statement);
