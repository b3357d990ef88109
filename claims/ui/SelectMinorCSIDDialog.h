#pragma once

#include <QDialog>

class QComboBox;
class TDataset;

// Which Minor CSID a batch is prepared for, when the practice lodges under several.
class TdlgSelectMinorCSID : public QDialog
{
    Q_OBJECT
public:
    // `csids` is the Minor CSID list (MINOR_CSID, DESCRIPTION); it is opened when it is not.
    explicit TdlgSelectMinorCSID(TDataset& csids, QWidget* parent = nullptr);

    QString MinorCsid() const;
    void SetMinorCsid(const QString& csid);
    QComboBox* LookupBox() const { return m_lookup; }

private:
    QComboBox* m_lookup = nullptr;
};
