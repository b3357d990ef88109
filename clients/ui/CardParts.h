#pragma once

#include "widgets/TRecordCard.h"

#include <QList>
#include <QPair>
#include <QString>

class TDataGrid;
class TDataset;

// Pieces the client screens' record cards and lists share.
namespace CardParts {

// A card row; the code lists of lookups are given where a row has one.
TCardRow Row(const char* field, const char* caption, TCardEditorKind kind = TCardEditorKind::Text,
             const QList<QPair<QString, QString>>& items = {});

// Blobs (a picture, a note's rich text) are read in the card, not as a column of the list: the column stays
// hidden however often the list's model is rebuilt.
void HideListColumn(TDataGrid* list, TDataset& dataset, const QString& field);

} // namespace CardParts
