#pragma once

#include <QDialog>

class QCheckBox;

// The start-up reminder of pending claims worth lodging today: the question whether to prepare a batch
// now, and the box that stops the reminder for good.
class TdlgBatchPending : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgBatchPending(const QString& text, QWidget* parent = nullptr);
    bool NeverAgain() const;
    void SetNeverAgain(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* m_neverAgain = nullptr;
};
