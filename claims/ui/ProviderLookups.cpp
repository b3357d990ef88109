/*
 * Helpers for the setup screens. One wraps the default card editor factory so that named fields
 * get drop-downs, filled by a query when the editor is made. The other passes each dataset state
 * change on to the host window's navigator.
 */
#include "claims/ui/ProviderLookups.h"

#include "core/data/TDataset.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/ui/CVBasicForm.h"

TCardEditorFactory LookupEditorFactory(TConnection& db, const TLookupStatements& statements)
{
    const TCardEditorFactory plain = DefaultCardEditorFactory();
    // The connection is captured by reference, so it must outlive the factory; the statements and
    // the default factory are captured by copy. Field names are matched upper-cased, so the keys
    // must be upper case. Each lookup opens its own transaction, and each row adds one
    // value-and-text pair.
    return [&db, statements, plain](const TCardRow& row, TDataset& dataset, QWidget* parent) {
        const auto sql = statements.constFind(row.FieldName.toUpper());
        if (sql == statements.constEnd())
            return plain(row, dataset, parent);
        TCardRow lookup = row;
        lookup.Kind = TCardEditorKind::Lookup;
        TTransaction tr(db);
        TStatement st(tr, *sql);
        st.Execute();
        while (st.Next())
            lookup.LookupItems << qMakePair(st.Value(0).toString(), st.Value(1).toString());
        return plain(lookup, dataset, parent);
    };
}

void FollowEditState(TfrmCVBasicForm& form, TDataset& dataset)
{
    QObject::connect(&dataset, &TDataset::StateChanged, &form, [&form] {
        if (form.Host())
            form.Host()->NavigatorChanged();
    });
}
