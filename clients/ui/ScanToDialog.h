#pragma once

#include "clients/Documents.h"

#include <QDialog>

class QRadioButton;

// "Scan Document To:": where a scan goes, a file (the default) or the database.
class TdlgScanTo : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgScanTo(QWidget* parent = nullptr);

    TScanTarget Target() const;

private:
    QRadioButton* m_file;
    QRadioButton* m_database;
};
