#pragma once

#include "core/routines/TDataPacketField.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QXmlStreamWriter>

class QIODevice;
class TStatement;

// Writes a data packet: a self-describing XML file of columns and rows that another database, or a
// person with a text editor, can read without knowing where it came from. Rows are streamed, so a
// table of any size passes through without being held in memory.
//
// Usage: Begin(fields), AddRow(values)..., Finish(). Every method throws EDataPacketError, naming the
// field, when a value does not fit its field's type or the device cannot be written.
class TDataPacketWriter
{
public:
    explicit TDataPacketWriter(QIODevice& device, const QString& name = {});

    void Begin(const QVector<TDataPacketField>& fields);
    // One value per field, in field order; an invalid QVariant is NULL.
    void AddRow(const QVector<QVariant>& values);
    void Finish();
    qint64 RowCount() const { return m_rows; }

    // Runs the statement (its parameters already bound) and writes its whole result; returns the rows.
    static qint64 WriteResult(TStatement& statement, QIODevice& device, const QString& name = {});
    static QByteArray ToBytes(const QVector<TDataPacketField>& fields, const QVector<QVector<QVariant>>& rows,
                              const QString& name = {});

private:
    void CheckDevice();

    QXmlStreamWriter m_xml;
    QString m_name;
    QVector<TDataPacketField> m_fields;
    QStringList m_attributes;
    qint64 m_rows = 0;
    enum class TStage { Created, Rows, Finished } m_stage = TStage::Created;
};
