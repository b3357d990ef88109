#pragma once

#include "core/data/TFieldLink.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TDataset;
class TRichTextEdit;

// Binds one editor to one field of a dataset. A screen makes one link per editor; the link is a child
// of the editor and goes with it:
//
//   new TLineEditLink(ui->edFamily, dm.Clients, "FAMILY_NAME");
//   new TLookupComboLink(ui->cbPractitioner, dm.Clients, "PRACTITIONER"); // a lookup field
//
// The editor shows the current row's value, is read-only where the field cannot be typed into, puts
// the dataset into edit when the user starts to change it, and writes through the field when the user
// is done (leaves the editor, presses Enter, ticks the box, picks an entry) or when the row is posted.
// A refused value shows its message and the editor shows the field's value again.
class TDataLink : public QObject
{
    Q_OBJECT
public:
    TFieldLink& Link() { return m_link; }
    // Writes what the user changed and has not written yet; false when it was refused.
    bool Commit();

protected:
    TDataLink(QWidget* editor, TDataset& dataset, const QString& fieldName);
    // Shows the field's value in the editor.
    virtual void Show() = 0;
    virtual void ApplyReadOnly(bool readOnly) = 0;
    // What the editor holds, as the field takes it.
    virtual QVariant EditorValue() const = 0;
    // For the editor's signals: the user changed the editor.
    void UserChanged();
    void Refresh();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Showing() const { return m_showing; }

    TFieldLink m_link;
    QPointer<QWidget> m_editor;

private:
    bool m_pending = false;
    bool m_showing = false;
};

// Text, numbers, money and dates typed as text ("now" and "today" for dates).
class TLineEditLink : public TDataLink
{
    Q_OBJECT
public:
    TLineEditLink(QLineEdit* editor, TDataset& dataset, const QString& fieldName);

protected:
    void Show() override;
    void ApplyReadOnly(bool readOnly) override;
    QVariant EditorValue() const override;

private:
    QLineEdit* Editor() const;
};

// A date picked or typed in a date edit; an empty date shows blank.
class TDateEditLink : public TDataLink
{
    Q_OBJECT
public:
    TDateEditLink(QDateEdit* editor, TDataset& dataset, const QString& fieldName);

protected:
    void Show() override;
    void ApplyReadOnly(bool readOnly) override;
    QVariant EditorValue() const override;

private:
    QDateEdit* Editor() const;
};

// A "T"/"F" field as a tick box.
class TCheckBoxLink : public TDataLink
{
    Q_OBJECT
public:
    TCheckBoxLink(QCheckBox* editor, TDataset& dataset, const QString& fieldName);

protected:
    void Show() override;
    void ApplyReadOnly(bool readOnly) override;
    QVariant EditorValue() const override;

private:
    QCheckBox* Editor() const;
};

// A lookup field (TDataset::AddLookupField) as a list of its texts; picking one sets the key. The
// list offers the rows the lookup dataset shows (its pick filter applies) and the current value.
class TLookupComboLink : public TDataLink
{
    Q_OBJECT
public:
    TLookupComboLink(QComboBox* editor, TDataset& dataset, const QString& lookupField);

protected:
    void Show() override;
    void ApplyReadOnly(bool readOnly) override;
    QVariant EditorValue() const override;

private:
    QComboBox* Editor() const;
};

// A text blob as plain text.
class TMemoLink : public TDataLink
{
    Q_OBJECT
public:
    TMemoLink(QPlainTextEdit* editor, TDataset& dataset, const QString& fieldName);

protected:
    void Show() override;
    void ApplyReadOnly(bool readOnly) override;
    QVariant EditorValue() const override;

private:
    QPlainTextEdit* Editor() const;
};

// A text blob holding RTF (or the plain text of older rows) in the rich-text editor. The editor has its
// editing look while the dataset is in edit; typing into it puts the dataset into edit.
class TRichTextLink : public TDataLink
{
    Q_OBJECT
public:
    TRichTextLink(TRichTextEdit* editor, TDataset& dataset, const QString& fieldName);

    // What the stored text held that the editor cannot keep (comments, embedded objects), gathered since the
    // row's edit began. The text written to its field and shown again from there no longer knows it, so a
    // rule before the post asks from this.
    QStringList LostContent() const;
    // The user agreed to lose it.
    void ForgetLostContent();

protected:
    void Show() override;
    void ApplyReadOnly(bool readOnly) override;
    QVariant EditorValue() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TRichTextEdit* Editor() const;
    void TakeLostContent();

    QStringList m_lost;
};
