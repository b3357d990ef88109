#pragma once

#include "widgets/TRecordCard.h"

#include <QHash>

class TConnection;
class TDataset;
class TfrmCVBasicForm;

// A card row's code list read when its editor is made: a statement giving the value and the text shown.
// The statements are the screens' own fixed texts.
using TLookupStatements = QHash<QString, QString>;

// The card's usual editors, except that the fields named get a drop-down of their code list.
TCardEditorFactory LookupEditorFactory(TConnection& db, const TLookupStatements& statements);

// The main window's Post and Cancel follow the dataset's state while the card edits it.
void FollowEditState(TfrmCVBasicForm& form, TDataset& dataset);
